#pragma once

// The lab files and events pages on the kit link rig, in one stack as the main screen hosts them,
// with a real database file in a temporary folder. No gtest here: the lab benchmark uses it too.

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "fixtures/KitLinkRig.h"
#include "labs/LabScreen.h"
#include "store/UFormDatabase.h"

namespace kubrio::test {

struct LabPages : KitLinkRig {
  // `hooks` gets the page changes and the edit lock; the rest is the caller's.
  LabPages(const link::Timing& t, labs::LabShellHooks hooks)
      : KitLinkRig(t), db(std::filesystem::path(dir.path().toStdString())) {
    hooks.ChangeTabLabFiles = [this] { stack->setCurrentWidget(screen->LabFilesPage()); };
    hooks.ShowLabEventsPage = [this] { stack->setCurrentWidget(screen->LabEventsPage()); };
    hooks.StartEditLock = [this] { loop.StartLock(); };
    screen = std::make_unique<labs::LabScreen>(session, endpoint, timing, hooks);
    screen->AttachDatabase(&db);
    stack = new QStackedWidget(&window);
    stack->addWidget(screen->LabFilesPage());
    stack->addWidget(screen->LabEventsPage());
    auto* col = new QVBoxLayout(&window);
    col->addWidget(stack);
    window.resize(480, 900);
    window.show();
  }
  ~LabPages() { Close(); }

  // The loop stops before the screen goes, so no tick reaches a player that is gone.
  void Close() {
    loop.SetControlLoop(false);
    screen.reset();
  }

  std::filesystem::path DbFile() const { return db.DMdatabasePath(); }

  QTemporaryDir dir;
  store::TDMdatabase db;
  QWidget window;
  QStackedWidget* stack = nullptr;
  std::unique_ptr<labs::LabScreen> screen;
};

}  // namespace kubrio::test
