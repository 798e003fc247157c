// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFutureWatcher>
#include <QWidget>
#include <memory>
#include <vector>

#include "labs/LabDatabase.h"
#include "labs/ProgrammedCarRun.h"
#include "labs/RunningTime.h"
#include "link/Frame.h"
#include "link/Timing.h"
#include "store/LabStore.h"

class QLabel;
class QModelIndex;
class QPushButton;
class QSplitter;

namespace kubrio::link {
class KitSession;
class KitEndpoint;
}  // namespace kubrio::link

namespace kubrio::store {
class DataModule;
}

namespace kubrio::labs {

class EventEditor;
class EventListModel;
class EventListView;
class LabFilesPage;
class LabPlayer;
class PathPanel;
class PlayProgress;
class RectButton;
class UndoBanner;

// TabLabEvents: the events of the open lab file with their editor, PLAY, LOOP and "Sair", the
// running time, and the lab player that the control loop ticks (published as session.labTarget).
// The events of a file are read on a worker and listed through EventListModel, drawn by
// EventListView, so a long lab never holds the window; until they are listed the page takes no
// edits. Rows are found by event id, never by position.
class LabEventsPage : public QWidget {
  Q_OBJECT
 public:
  LabEventsPage(link::KitSession& session, link::KitEndpoint& endpoint, const link::Timing& timing,
                QWidget* parent = nullptr);
  ~LabEventsPage() override;

  void attachDatabase(store::DataModule* module) { database_.attach(module); }

  // Follows the files page: the activity it opens, the file it opens, the files it deletes.
  void follow(LabFilesPage& files);
  // A lab activity (KitContext 5..7) was opened: a fresh player for it.
  void startActivity(int kind);
  // Shows the events of this file.
  void openFile(store::RowId fileId);
  // The events of the open file are still being read or listed.
  bool loading() const { return loading_; }
  // The database was replaced under the page: the list is read again.
  void reloadEvents();

  // Delete key on the main window: deletes the armed event when allowed, then disarms.
  // Returns true when the key was used.
  bool deleteKeyPressed();
  // Leaving a buzzer or LED lab: the player's exit.
  void exitPlayer();
  // A programmed-car run or a single step is going on.
  bool busy() const;
  // Leaving the lab, the background or the link going: a programmed-car run in progress ends
  // with its stop packet, and its worker is joined before this returns.
  void endProgCarRun();

  EventEditor* editor() const { return editor_; }

 signals:
  void messageRequested(const QString& text);
  void eventsPageRequested();
  void barsForEventsRequested();
  void leaveRequested();
  // The programmed-car run's worker reports through these; they reach the page queued. Signals,
  // not queued lambdas: Qt copies their arguments itself, so no data of the worker's is handed
  // across outside ThreadSanitizer's sight.
  void carStepStarted(qint64 event, QPrivateSignal);
  void carRunEnded(const QString& error, QPrivateSignal);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildPage();
  void preparePage();
  void setLoading(bool on);
  // Reads the open file's events on a worker; the list follows when they come.
  void loadEvents();
  void onEventsLoaded();
  // Brings the list in line with `events` in place.
  void showEvents(const std::vector<store::LabEvent>& events);
  void orientPathSplit();
  void refillEvents();
  // The listed events' ids, in their order: what a play of the whole lab lights.
  std::vector<store::RowId> listedEvents() const;
  void onEventClicked(const QModelIndex& index);
  void onEventEdited(const store::LabEvent& event);
  void onAddEventClicked();
  void deleteEvent(store::RowId eventId);
  void playEvent(store::RowId eventId);
  void onPlayOnceClicked();
  void onPlayChanged(bool playing);
  void onLoopChanged(bool looping);
  // The open file's events for the player; a read error is told, and nothing is played.
  std::vector<store::LabEvent> loadEventsToPlay();
  void startProgCarRun(ProgrammedCarRun::StepSource source, std::vector<store::RowId> played,
                       RunningTime time);
  void onCarRunEnded(const QString& error);
  void setLabControlsEnabled(bool enabled);
  bool kitLinkGuard();
  void refreshRunningTime(const std::vector<store::LabEvent>& events);
  std::unique_ptr<LabPlayer> makePlayer();

  link::KitSession& session_;
  link::Timing timing_;
  LabDatabase database_;
  int kind_ = 0;
  store::RowId fileId_ = 0;
  std::unique_ptr<LabPlayer> player_;
  std::unique_ptr<ProgrammedCarRun> progRun_;
  // The event the Delete key deletes; always one of the open file's (opening another disarms).
  store::RowId armedEvent_ = 0;

  struct LoadedEvents {
    std::vector<store::LabEvent> events;
    QString error;
  };
  bool loading_ = false;
  QFutureWatcher<LoadedEvents> loadWatcher_;
  bool opening_ = false;  // the load in flight opens a file

  EventEditor* editor_ = nullptr;
  QWidget* playButtons_ = nullptr;
  RectButton* playOnce_ = nullptr;
  RectButton* playLoop_ = nullptr;
  RectButton* leave_ = nullptr;
  QWidget* eventsArea_ = nullptr;
  EventListModel* model_ = nullptr;
  EventListView* events_ = nullptr;
  QPushButton* addEvent_ = nullptr;
  QLabel* duration_ = nullptr;
  PlayProgress* progress_ = nullptr;
  // The event played on its own, and its time.
  store::RowId singleEvent_ = 0;
  RunningTime singleTime_;
  QSplitter* pathSplit_ = nullptr;  // the path preview and the list
  PathPanel* path_ = nullptr;       // the programmed car's path preview, beside the list
  // "Evento excluído — Desfazer", for every deletion made while the page is open.
  UndoBanner* eventUndo_ = nullptr;
};

}  // namespace kubrio::labs
