// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabEventsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "labs/EventEditor.h"
#include "labs/EventListModel.h"
#include "labs/EventListView.h"
#include "labs/LabFilesPage.h"
#include "labs/LabPlayer.h"
#include "labs/LabWidgets.h"
#include "labs/PathPanel.h"
#include "labs/PlayProgress.h"
#include "labs/PoolTask.h"
#include "labs/UndoBanner.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"
#include "widgets/LinkIndicator.h"

namespace kubrio::labs {

namespace {

// The casts keep just the low bits, so `order` and `time` must lie within 0 to 255 and the other
// three within 0 to 65535: a time of 256 would become 0.
ProgrammedCarStep stepOf(store::RowId event, int order, int move, int speed, int curve, int time) {
  ProgrammedCarStep s;
  s.event = event;
  s.order = static_cast<uint8_t>(order);
  s.move = static_cast<uint16_t>(move);
  s.speed = static_cast<uint16_t>(speed);
  s.curve = static_cast<uint16_t>(curve);
  s.time = static_cast<uint8_t>(time);
  return s;
}

}  // namespace

LabEventsPage::LabEventsPage(link::KitSession& session, link::KitEndpoint& endpoint,
                             const link::Timing& timing, QWidget* parent)
    : QWidget(parent),
      session_(session),
      timing_(timing),
      database_([this](const QString& text) { emit messageRequested(text); }) {
  setObjectName(QStringLiteral("LabEventsPage"));
  progRun_ = std::make_unique<ProgrammedCarRun>(session_, endpoint, timing_);
  // Creates the list, the path panel and the progress display that the connections below use, so
  // it must come before them.
  buildPage();
  connect(&loadWatcher_, &QFutureWatcherBase::finished, this, &LabEventsPage::onEventsLoaded);
  // Queued, because the car run's callbacks emit these signals from its worker, while the widgets
  // may be touched only on the window's thread.
  connect(
      this, &LabEventsPage::carStepStarted, this,
      [this](qint64 event) { progress_->carStepStarted(static_cast<store::RowId>(event)); },
      Qt::QueuedConnection);
  connect(this, &LabEventsPage::carRunEnded, this, &LabEventsPage::onCarRunEnded,
          Qt::QueuedConnection);
  // The path preview follows the selected step and the run, its step found by the event's id.
  connect(events_->selectionModel(), &QItemSelectionModel::currentRowChanged, path_,
          [this](const QModelIndex& current) { path_->setSelectedStep(current.row()); });
  // Needed beside currentRowChanged, which stays silent when the row clicked is already the
  // current one.
  connect(events_, &QAbstractItemView::clicked, path_,
          [this](const QModelIndex& index) { path_->setSelectedStep(index.row()); });
  // The row is looked up when the signal arrives, not when it was sent, since rows may have moved
  // in between.
  connect(
      this, &LabEventsPage::carStepStarted, path_,
      [this](qint64 event) {
        path_->carStepStarted(model_->rowOf(static_cast<store::RowId>(event)));
      },
      Qt::QueuedConnection);
  connect(this, &LabEventsPage::carRunEnded, path_, &PathPanel::carRunEnded, Qt::QueuedConnection);
  connect(path_, &PathPanel::messageRequested, this, &LabEventsPage::messageRequested);
  // An idle player until a lab is opened.
  player_ = makePlayer();
  // The session holds a plain pointer to a player this page owns. Whoever replaces or destroys the
  // player must update it, as startActivity and the destructor do.
  session_.labTarget = player_.get();
}

// The worker goes first, while the page its callbacks emit from is still whole. Then a load still
// in the pool is waited for. The session's target is cleared only if it is still this page's
// player, so a target set by someone else stays.
LabEventsPage::~LabEventsPage() {
  progRun_.reset();  // interrupts a step and joins the worker
  loadWatcher_.waitForFinished();
  if (session_.labTarget == player_.get()) session_.labTarget = nullptr;
}

// The player is given `kind_` as it is now, so a change of lab needs a new player. Its callbacks
// capture the page, which owns the player and must outlive it.
std::unique_ptr<LabPlayer> LabEventsPage::makePlayer() {
  auto player = std::make_unique<LabPlayer>(
      session_, kind_, [this] { return loadEventsToPlay(); }, [this](bool s) { onPlayChanged(s); },
      [this](bool s) { onLoopChanged(s); });
  player->setOnSent([this] { progress_->refresh(); });
  return player;
}

void LabEventsPage::buildPage() {
  auto* col = new QVBoxLayout(this);
  editor_ = new EventEditor(database_, timing_);
  col->addWidget(editor_);
  connect(editor_, &EventEditor::eventEdited, this, &LabEventsPage::onEventEdited);

  playButtons_ = named(new QWidget, "GPLPlayEvts");
  auto* grid = new QGridLayout(playButtons_);
  playOnce_ =
      new RectButton(QStringLiteral("RctLabPlayOnce"), QStringLiteral("LbLabPlayOnce"), tr("PLAY"));
  playLoop_ = new RectButton(QStringLiteral("RctLabPlayLoop"), QStringLiteral("LbLabPlayLoop"),
                             tr("LOOP OFF"));
  leave_ = new RectButton(QStringLiteral("RctLabOut"), QStringLiteral("LbLabOut"), tr("Sair"));
  grid->addWidget(playOnce_, 0, 0);
  grid->addWidget(playLoop_, 0, 1);
  grid->addWidget(leave_, 0, 2);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(playButtons_);
  auto* timeRow = new QHBoxLayout;
  duration_ = named(new QLabel, "LbLabDuration");
  timeRow->addWidget(duration_, 1);
  auto* sending = named(new QProgressBar, "PbLabSending");
  sending->setAccessibleName(tr("Enviando eventos"));
  sending->setTextVisible(false);
  // Its place is kept while hidden: the list below never moves during a play.
  QSizePolicy keep = sending->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  sending->setSizePolicy(keep);
  timeRow->addWidget(sending, 1);
  col->addLayout(timeRow);
  eventUndo_ = new UndoBanner;
  col->addWidget(eventUndo_);
  auto* undoKey = new QShortcut(QKeySequence::Undo, this);
  // Undo works while the focus is on this page or one of its children, so other pages keep their
  // own undo key.
  undoKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(undoKey, &QShortcut::activated, eventUndo_, &UndoBanner::undoLast);

  eventsArea_ = named(new QWidget, "LytEvents");
  auto* ev = new QVBoxLayout(eventsArea_);
  model_ = new EventListModel(this);
  events_ = named(new EventListView, "LVEvents");
  events_->setAccessibleName(tr("Eventos"));
  events_->setModel(model_);
  addEvent_ = addButton("BtEvtAdd");
  // Takes the model, the list, the duration label and the sending bar, so it can be made only
  // after those four.
  progress_ = new PlayProgress(model_, events_, duration_, sending, this);
  path_ = new PathPanel(timing_);
  path_->hide();
  // The path above the steps in the portrait window, beside them in a wide one; the student can
  // give either more room.
  pathSplit_ = named(new QSplitter(Qt::Vertical), "SplitPathEvents");
  pathSplit_->setChildrenCollapsible(false);
  pathSplit_->addWidget(path_);
  pathSplit_->addWidget(events_);
  pathSplit_->setStretchFactor(0, 1);
  pathSplit_->setStretchFactor(1, 1);
  path_->setMinimumSize(160, 160);  // the splitter would leave a panel shown late no room
  ev->addWidget(pathSplit_, 1);
  ev->addWidget(addEvent_);
  col->addWidget(eventsArea_, 1);

  connect(playOnce_, &QAbstractButton::clicked, this, &LabEventsPage::onPlayOnceClicked);
  // Reads `player_` at the click instead of capturing it: startActivity replaces the player, and a
  // captured pointer would dangle.
  connect(playLoop_, &QAbstractButton::clicked, this, [this] {
    if (player_) player_->playLoop();
  });
  connect(leave_, &QAbstractButton::clicked, this, &LabEventsPage::leaveRequested);
  connect(addEvent_, &QPushButton::clicked, this, &LabEventsPage::onAddEventClicked);
  connect(events_, &QAbstractItemView::clicked, this, &LabEventsPage::onEventClicked);
  // The keyboard's way to open an event. With a mouse, both signals may come for one event, which
  // merely loads it again.
  connect(events_, &QAbstractItemView::activated, this, &LabEventsPage::onEventClicked);
  connect(events_, &EventListView::playClicked, this,
          [this](const QModelIndex& index) { playEvent(model_->idAt(index.row())); });
  // The id is read at once and the index not kept, because the row number may mean another event
  // by the time the queued call runs.
  connect(events_, &EventListView::deleteClicked, this, [this](const QModelIndex& index) {
    const store::RowId id = model_->idAt(index.row());
    // Queued: the view is still in its mouse handler, and the rows change with the deletion.
    QMetaObject::invokeMethod(
        this, [this, id] { deleteEvent(id); }, Qt::QueuedConnection);
  });
}

void LabEventsPage::follow(LabFilesPage& files) {
  connect(&files, &LabFilesPage::activityOpened, this, &LabEventsPage::startActivity);
  connect(&files, &LabFilesPage::fileOpened, this,
          [this](qint64 id) { openFile(static_cast<store::RowId>(id)); });
  // The Delete key waits for a new click once any file went.
  connect(&files, &LabFilesPage::fileDeleted, this, [this] { armedEvent_ = 0; });
}

// Switches the page to a lab of this kind. The order matters: the progress display lets go of the
// old player and the session points to the new one before the assignment to `player_` destroys the
// old.
void LabEventsPage::startActivity(int kind) {
  kind_ = kind;
  editor_->setKind(kind);
  auto player = makePlayer();
  progress_->stopped();  // it follows the player that goes now
  session_.labTarget = player.get();
  player_ = std::move(player);
}

void LabEventsPage::openFile(store::RowId fileId) {
  // The Delete key never reaches into another file.
  if (fileId != fileId_) armedEvent_ = 0;
  fileId_ = fileId;
  // Tells onEventsLoaded that this load belongs to an opening, so that it leaves PLAY as
  // preparePage set it. The load's result arrives through the event loop, after preparePage has
  // run.
  opening_ = true;
  loadEvents();
  preparePage();
  emit eventsPageRequested();
}

void LabEventsPage::preparePage() {
  emit barsForEventsRequested();
  leave_->setFill(kGreen);
  playLoop_->setFill(kGreen);
  playLoop_->setLabel(tr("LOOP OFF"));
  // No LOOP in the programmed car's lab: PLAY there starts a ProgrammedCarRun instead of the
  // player.
  playLoop_->setEnabled(session_.activity != link::KBRIO_LABPROG);
  playOnce_->setFill(kGreen);
  playOnce_->setLabel(tr("PLAY"));
  playOnce_->setEnabled(true);
  editor_->hidePanels();
}

// Does nothing before a database is attached or a file has been opened; file id 0 stands for none.
void LabEventsPage::reloadEvents() {
  if (!database_.attached() || fileId_ == 0) return;
  loadEvents();
}

// `loading_` is also read by refillEvents, onAddEventClicked and deleteKeyPressed, since a queued
// call or a key can arrive although the widgets are disabled.
void LabEventsPage::setLoading(bool on) {
  loading_ = on;
  // No edit while the list is filled: it would act on rows about to change.
  eventsArea_->setEnabled(!on);
  editor_->setEnabled(!on);
}

// Reads the file's events in the pool and hands them to onEventsLoaded. When a second load starts
// before the first is done, the watcher follows the new future, so the older result is not shown.
void LabEventsPage::loadEvents() {
  if (!database_.ensureReady()) return;
  setLoading(true);
  // The store and the file id are captured by value: the task does not touch the page, and opening
  // another file meanwhile does not change what it reads.
  loadWatcher_.setFuture(runInPool([store = database_.store(), file = fileId_] {
    LoadedEvents loaded;
    try {
      loaded.events = store.eventsOfFile(file);
    } catch (const std::exception& e) {
      // The error travels back as text, to be shown on the window's thread by onEventsLoaded.
      loaded.error = QString::fromUtf8(e.what());
    }
    return loaded;
  }));
}

void LabEventsPage::onEventsLoaded() {
  LoadedEvents loaded = loadWatcher_.result();
  // Before the error check, so a failed load does not leave the list and the editor disabled.
  setLoading(false);
  if (!loaded.error.isEmpty()) {
    emit messageRequested(loaded.error);
    return;
  }
  const std::vector<store::LabEvent>& events = loaded.events;
  // The editor starts with the file's first event, or with none when the file is empty.
  editor_->load(events.empty() ? std::nullopt : std::optional<store::LabEvent>(events.front()));
  // After an open PLAY stays as the page was prepared; a reload follows the events.
  const bool playEnabled = playOnce_->isEnabled();
  showEvents(events);
  // showEvents has just set PLAY by whether there are events, which would disable it for an empty
  // file being opened; this puts the prepared state back.
  if (opening_) playOnce_->setEnabled(playEnabled);
  opening_ = false;
  refreshRunningTime(events);
}

void LabEventsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  orientPathSplit();
}

// Qt may hold back resize events while the page is hidden, so the split is set again on showing.
void LabEventsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  orientPathSplit();
}

// By the window's shape: a portrait window has the path above the steps.
void LabEventsPage::orientPathSplit() {
  const QSize size = window()->size();
  // A window of 800 by 1200 gets the path on top, one of 1200 by 800 gets it at the side; a square
  // one counts as portrait.
  pathSplit_->setOrientation(size.width() > size.height() ? Qt::Horizontal : Qt::Vertical);
}

void LabEventsPage::hideEvent(QHideEvent* event) {
  // The page left (not the window minimised): its deletions stand.
  if (!event->spontaneous()) eventUndo_->clear();
  QWidget::hideEvent(event);
}

void LabEventsPage::showEvents(const std::vector<store::LabEvent>& events) {
  playOnce_->setEnabled(!events.empty());
  // In place: the rows that stay keep their place, their selection and the scroll position.
  model_->updateEvents(events);
}

// Reads the list again after an event was added, deleted or restored. Unlike loadEvents it reads
// at once, so the rows are up to date when it returns, unless a load was already under way. On an
// error the user is told and the old rows stay.
void LabEventsPage::refillEvents() {
  if (loading_) {
    loadEvents();  // the list being filled is read again
    return;
  }
  std::vector<store::LabEvent> events;
  if (!database_.guarded([&] { events = database_.store().eventsOfFile(fileId_); })) return;
  showEvents(events);
  refreshRunningTime(events);
}

// Gives the progress display and the path preview the same events, so both describe one state of
// the file. It must follow each change to the events, or a play would be measured against old
// times.
void LabEventsPage::refreshRunningTime(const std::vector<store::LabEvent>& events) {
  progress_->setLab(RunningTime(kind_, events, timing_));
  path_->showLab(kind_, events);
}

void LabEventsPage::onEventClicked(const QModelIndex& index) {
  const store::RowId id = model_->idAt(index.row());
  // Arms the Delete key for this event. It is disarmed by its first use, by opening another file,
  // or by the deletion of any file.
  armedEvent_ = id;
  if (database_.ensureReady()) {
    // Stays empty if the read fails, and the editor is then loaded with no event instead of
    // keeping the previous one.
    std::optional<store::LabEvent> event;
    database_.guarded([&] { event = database_.store().event(id); });
    editor_->load(event);
  }
  editor_->showPanel();
  editor_->setPanelEnabled(true);
}

// The changed row takes its new summary straight from the signal, but the running time is built
// from the whole list, which is read again.
void LabEventsPage::onEventEdited(const store::LabEvent& event) {
  model_->setDetail(event.id, event.detail);
  database_.guarded([&] { refreshRunningTime(database_.store().eventsOfFile(fileId_)); });
}

void LabEventsPage::onAddEventClicked() {
  if (loading_ || !database_.ensureReady()) return;
  // Resetting the editor, inserting and retargeting share one guard: whatever throws is told to
  // the user, and the list and panel are then left alone.
  const bool created = database_.guarded([&] {
    const store::LabEvent added = database_.store().addEvent(fileId_, editor_->resetForNewEvent());
    // An id of 0 or less means that no row was created. Throwing turns this into the same message
    // path as a database error.
    if (added.id <= 0) throw std::runtime_error(LabDatabase::tr(kCannotCreateText).toStdString());
    editor_->setTarget(added);
  });
  if (!created) return;
  refillEvents();
  editor_->showPanel();
  // The panel shows the new event but is locked; clicking an event in the list or playing one
  // unlocks it.
  editor_->setPanelEnabled(false);
}

void LabEventsPage::deleteEvent(store::RowId eventId) {
  if (!database_.ensureReady()) return;
  std::optional<store::LabEvent> removed;
  // The deletion and the renumbering land together or not at all.
  database_.guarded([&] { removed = database_.store().deleteEvent(eventId); });
  // Also when nothing was removed, so the list shows what the store holds after a failure too.
  refillEvents();
  if (!removed) return;
  // The editor's target is now the deleted row: edits made in the panel would be lost without
  // a word. It waits, locked, until the user picks an event again.
  editor_->dropTarget();
  events_->clearSelection();
  editor_->setPanelEnabled(false);
  // The banner keeps its own copy of the deleted event, because `removed` is gone when the user
  // presses undo. Restoring needs a refill, as the row has already left the list.
  eventUndo_->offer(tr("Evento excluído"), [this, event = *removed] {
    database_.guarded([&] { database_.store().restoreEvent(event); });
    refillEvents();
  });
}

// Returns true only when the key was used to delete, so the caller can pass it on otherwise.
bool LabEventsPage::deleteKeyPressed() {
  if (armedEvent_ == 0 || loading_) return false;
  if (!isVisible()) return false;
  // While the focus is in a field that takes typing, Delete belongs to that field. Without any
  // focus the casts give null and the key goes to the event.
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
      (qobject_cast<QComboBox*>(focus) && static_cast<QComboBox*>(focus)->isEditable()))
    return false;
  // Disarmed before deleting, so pressing or holding the key again cannot remove another event
  // until one is clicked.
  const store::RowId armed = std::exchange(armedEvent_, 0);
  deleteEvent(armed);
  return true;
}

std::vector<store::LabEvent> LabEventsPage::loadEventsToPlay() {
  // Asks only whether a database is attached: ensureReady could show its message right here,
  // inside the player's tick. An error likewise gives an empty list, with the message queued.
  if (!database_.attached()) return {};
  try {
    return database_.store().eventsOfFile(fileId_);
  } catch (const std::exception& e) {
    // Told after this tick: a modal box inside the tick would let the loop tick again.
    const QString text = QString::fromUtf8(e.what());
    QMetaObject::invokeMethod(
        this, [this, text] { emit messageRequested(text); }, Qt::QueuedConnection);
  }
  return {};
}

// The player's callback at the start and end of a play. PLAY becomes STOP, and LOOP is locked
// until the play is over.
void LabEventsPage::onPlayChanged(bool playing) {
  playOnce_->setFill(playing ? kRed : kGreen);
  playOnce_->setLabel(playing ? tr("STOP") : tr("PLAY"));
  playLoop_->setEnabled(!playing);
  editor_->setPlaying(playing);
  if (player_) player_->setLabMode(playing);
  if (!playing) {
    progress_->stopped();
  } else if (player_ && player_->playingOneEvent()) {
    // Uses the id and time that playEvent stored just before starting the player; a play of the
    // whole list takes the rows as listed now and the lab's full running time.
    progress_->followPlayer(player_.get(), {singleEvent_}, singleTime_);
  } else {
    progress_->followPlayer(player_.get(), listedEvents(), progress_->lab());
  }
}

void LabEventsPage::onLoopChanged(bool looping) {
  playLoop_->setFill(looping ? kRed : kGreen);
  playLoop_->setLabel(looping ? tr("LOOP ON") : tr("LOOP OFF"));
}

bool LabEventsPage::kitLinkGuard() {
  if (session_.linkUp()) return true;
  emit messageRequested(widgets::LinkIndicator::kNoLinkText);
  return false;
}

void LabEventsPage::onPlayOnceClicked() {
  // PLAY turned STOP: stopping needs no link.
  if (progRun_->busy()) {
    progRun_->requestStop();
    return;
  }
  // The player's playOnce serves both ways: called while a play is on, it is the STOP; from the
  // stopped state, further down, it starts the play.
  if (player_ && player_->mode() != MLAB_MODE_STOP) {
    player_->playOnce();
    return;
  }
  if (!kitLinkGuard()) return;
  if (kind_ == link::KBRIO_LABPROG) {
    if (!database_.ensureReady()) return;
    // The source captures copies of the store and the file id, not the page, so reading the steps
    // does not depend on what the page shows by then.
    startProgCarRun(
        [store = database_.store(), file = fileId_] {
          std::vector<ProgrammedCarStep> steps;
          for (const store::CarStep& s : store.carStepsOfFile(file))
            steps.push_back(stepOf(s.eventId, s.order, s.move, s.speed, s.curve, s.time));
          return steps;
        },
        listedEvents(), progress_->lab());
  } else if (player_) {
    player_->playOnce();
  }
}

// Plays a single event, on the kit's player or, in the programmed car's lab, as a run of one step.
// A request made while something is already playing is ignored without a message.
void LabEventsPage::playEvent(store::RowId eventId) {
  if (!kitLinkGuard()) return;
  if (!database_.ensureReady()) return;
  editor_->setPanelEnabled(true);
  std::optional<store::LabEvent> event;
  database_.guarded([&] { event = database_.store().event(eventId); });
  if (!event) return;
  if (kind_ == link::KBRIO_LABPROG) {
    if (session_.progCarRunning) return;
    // The single step runs on the worker too, so the window keeps running for its duration.
    const ProgrammedCarStep s = stepOf(event->id, event->order, event->carMove, event->carSpeed,
                                       event->carCurve, event->carTime);
    store::LabEvent one;
    // Takes the time from the step rather than from the event, so the time shown is that of the
    // value being sent.
    one.carTime = s.time;
    startProgCarRun([s] { return std::vector<ProgrammedCarStep>{s}; }, {eventId},
                    RunningTime(link::KBRIO_LABPROG, {one}, timing_));
  } else if (player_ && !player_->busy()) {
    // A play of this one event: the page shows it as any play.
    singleEvent_ = eventId;
    // Set before the player starts, because its play callback, onPlayChanged, reads both fields.
    singleTime_ = RunningTime(kind_, {*event}, timing_);
    player_->playEvent(*event);
  }
}

// Common start for a whole file and for a single step. The controls are locked and the progress
// display prepared before the run begins, so its first step finds both ready.
void LabEventsPage::startProgCarRun(ProgrammedCarRun::StepSource source,
                                    std::vector<store::RowId> played, RunningTime time) {
  session_.activity = link::KBRIO_LABPROG;
  setLabControlsEnabled(false);
  progress_->carRunStarted(std::move(played), std::move(time));
  // The callbacks only emit signals; the queued connections made in the constructor carry the work
  // to the window's thread.
  const bool started = progRun_->start(
      std::move(source),
      [this](const std::string& error) {
        emit carRunEnded(QString::fromStdString(error), QPrivateSignal());
      },
      [this](store::RowId event) { emit carStepStarted(event, QPrivateSignal()); });
  // A run that did not start must not leave the page locked.
  if (!started) setLabControlsEnabled(true);
}

void LabEventsPage::onCarRunEnded(const QString& error) {
  // Unlocked before the message, so a message box that waits for the user does not hold the
  // controls back.
  setLabControlsEnabled(true);
  if (!error.isEmpty()) emit messageRequested(error);
}

// PLAY is not among the widgets disabled here: it has to stay clickable as the run's STOP.
// Enabling also ends the progress display, so this one call closes a run.
void LabEventsPage::setLabControlsEnabled(bool enabled) {
  editor_->setCarControlsEnabled(enabled);
  for (QWidget* w : std::initializer_list<QWidget*>{leave_, addEvent_, events_})
    w->setEnabled(enabled);
  // PLAY turns into the run's STOP in its place, as in the buzzer and LED labs.
  playOnce_->setFill(enabled ? kGreen : kRed);
  playOnce_->setLabel(enabled ? tr("PLAY") : tr("STOP"));
  if (enabled) progress_->stopped();
}

void LabEventsPage::exitPlayer() {
  if (player_) player_->exit();
}

// A snapshot of the ids in row order, so the progress display can go by event even if rows change
// during a play.
std::vector<store::RowId> LabEventsPage::listedEvents() const {
  std::vector<store::RowId> ids(static_cast<std::size_t>(model_->rowCount()));
  for (int row = 0; row < model_->rowCount(); ++row)
    ids[static_cast<std::size_t>(row)] = model_->idAt(row);
  return ids;
}

// Speaks of the programmed car's run alone; a play on the lab player does not count.
bool LabEventsPage::busy() const { return progRun_->busy(); }
void LabEventsPage::endProgCarRun() { progRun_->end(); }

}  // namespace kubrio::labs
