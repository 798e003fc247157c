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
#include "store/DataModule.h"

namespace kubrio::test {

struct LabPages : KitLinkRig {
  // `hooks` gets the page changes and the edit lock; the rest is the caller's.
  LabPages(const link::Timing& t, labs::LabShellHooks hooks)
      : KitLinkRig(t), db(std::filesystem::path(dir.path().toStdString())) {
    hooks.changeTabLabFiles = [this] { stack->setCurrentWidget(screen->labFilesPage()); };
    hooks.showLabEventsPage = [this] { stack->setCurrentWidget(screen->labEventsPage()); };
    hooks.startEditLock = [this] { loop.startLock(); };
    screen = std::make_unique<labs::LabScreen>(session, endpoint, timing, hooks);
    screen->attachDatabase(&db);
    stack = new QStackedWidget(&window);
    stack->addWidget(screen->labFilesPage());
    stack->addWidget(screen->labEventsPage());
    auto* col = new QVBoxLayout(&window);
    col->addWidget(stack);
    window.resize(480, 900);
    window.show();
  }
  ~LabPages() { close(); }

  // The loop stops before the screen goes, so no tick reaches a player that is gone.
  void close() {
    loop.setLinkState(link::LinkState::Down);
    screen.reset();
  }

  std::filesystem::path dbFile() const { return db.dMdatabasePath(); }

  QTemporaryDir dir;
  store::DataModule db;
  QWidget window;
  QStackedWidget* stack = nullptr;
  std::unique_ptr<labs::LabScreen> screen;
};

}  // namespace kubrio::test
