// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lab files and events pages on the kit link rig, in one stack as the main window hosts them,
// with a real database file in a temporary folder. No gtest here: the lab benchmark uses it too.

#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "fixtures/KitLinkRig.h"
#include "labs/LabEventsPage.h"
#include "labs/LabFilesPage.h"
#include "store/DataModule.h"

namespace kubrio::test {

struct LabPages : KitLinkRig {
  explicit LabPages(const link::Timing& t)
      : KitLinkRig(t), db(std::filesystem::path(dir.path().toStdString())) {
    filesPage = new labs::LabFilesPage(session, timing);
    eventsPage = new labs::LabEventsPage(session, endpoint, timing);
    eventsPage->follow(*filesPage);
    filesPage->attachDatabase(&db);
    eventsPage->attachDatabase(&db);
    stack = new QStackedWidget(&window);
    stack->addWidget(filesPage);
    stack->addWidget(eventsPage);
    QObject::connect(filesPage, &labs::LabFilesPage::filesPageRequested, stack,
                     [this] { stack->setCurrentWidget(filesPage); });
    QObject::connect(eventsPage, &labs::LabEventsPage::eventsPageRequested, stack,
                     [this] { stack->setCurrentWidget(eventsPage); });
    auto* col = new QVBoxLayout(&window);
    col->addWidget(stack);
    window.resize(480, 900);
    window.show();
  }
  ~LabPages() { close(); }

  // The loop stops before the pages go, so no tick reaches a player that is gone.
  void close() {
    loop.setLinkState(link::LinkState::Down);
    delete eventsPage.data();
    delete filesPage.data();
  }

  std::filesystem::path dbFile() const { return db.databasePath(); }

  QTemporaryDir dir;
  store::DataModule db;
  QWidget window;
  QStackedWidget* stack = nullptr;
  QPointer<labs::LabFilesPage> filesPage;
  QPointer<labs::LabEventsPage> eventsPage;
};

}  // namespace kubrio::test
