#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "link/Timing.h"

class QWidget;

namespace kubrio::link {
class KitSession;
class KitEndpoint;
}  // namespace kubrio::link

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

// What the lab pages need from the main screen frame; bound by the shell.
struct LabShellHooks {
  std::function<void(const QString&)> showMessage;  // modal message box
  std::function<void()> changeTabMenu;              // slide to the menu page
  std::function<void()> changeTabLabFiles;          // slide to TabLabFiles
  std::function<void()> showLabEventsPage;          // TabLabEvents, direct
  std::function<void()> leaveActivity;              // "Sair"
  std::function<void()> prepareBarsForLabEvents;    // showMenuPad(false,false), top bar only
  std::function<void()> newCarForLab;               // fresh car controller in manual mode
  std::function<void()> startEditLock;              // UnlockChanges false, true after the lock
  // True when the kit link is up; otherwise shows "Conecte-se em seu Kubrio primeiro!" (modal)
  // and answers false.
  std::function<bool()> kitLinkGuard;
  // File dialogs for export and import; tests answer them. An empty answer means cancelled.
  std::function<QString(const QString& suggested)> ChooseExportPath;
  std::function<QStringList()> ChooseImportPaths;
};

// The labs' side of the main screen: TabLabFiles and TabLabEvents with their lists, the event
// editor, the lab player that the control loop ticks (published as session.Labs) and the
// programmed-car run. Handlers keep their names (openLabActivity, deleteEvent, ...).
class LabScreen : public QObject {
  Q_OBJECT
 public:
  LabScreen(link::KitSession& session, link::KitEndpoint& endpoint, const link::Timing& timing,
            LabShellHooks hooks, QObject* parent = nullptr);
  ~LabScreen() override;

  QWidget* labFilesPage();   // content of TabLabFiles
  QWidget* labEventsPage();  // content of TabLabEvents

  // The data module exists only after the main screen; formShow hands it over. While its
  // database is not ready (held by another program, damaged) the pages try it again each time
  // they are used, and say why they cannot open.
  void attachDatabase(store::DataModule* db);

  void openLabActivity(int labType);  // KitContext 5..7
  void setLabFileNaming(bool on);
  // Delete key on the main window: deletes the armed event when allowed, then disarms.
  // Returns true when the key was used.
  bool deleteKeyPressed();
  // leaveActivity for the buzzer and LED labs: Exit of the lab player.
  void exitLabs();
  // A programmed-car run or a single step is going on.
  bool busy() const;
  // Leaving the lab, the background or the link going: a programmed-car run in progress ends
  // with its stop packet, and its worker is joined before this returns.
  void endProgCarRun();

  // Imports `.kubrio-lab` files one by one, each on its own, then tells how it went.
  void importLabFiles(const QStringList& paths);
  // `.kubrio-lab` files dropped on `window` are imported.
  void acceptLabFileDrops(QWidget* window);
  // The database was replaced under the pages: the lists are read again.
  void reloadLists();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kubrio::labs
