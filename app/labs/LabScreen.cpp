/*
 * Runs the lab screens: a list of lab files, and a page that edits, plays and deletes the events
 * of the file opened from it. Opening an activity sets the lab type in the session, opening a file
 * sets its id there, and the later queries read both back. List rows carry no ids, so a row is
 * found again by its position in the same select. Buzzer and LED labs play through the LabPlayer,
 * driven by ticks, while programmed-car labs run on a worker whose reports are queued back to the
 * UI thread.
 */
#include "labs/LabScreen.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QVBoxLayout>
#include <exception>
#include <numeric>

#include "labs/LabFileDrop.h"
#include "labs/LabScreenImpl.h"
#include "link/FrameSender.h"
#include "store/LabStore.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/TableHelpers.h"
#include "widgets/MessageBox.h"

namespace kubrio::labs {

namespace sc = store::schema;

namespace {
std::string dec(int v) { return std::to_string(v); }

// Holds a list's repaints while it is refilled, whatever happens in between.
struct UpdatesPaused {
  QWidget* w;
  explicit UpdatesPaused(QWidget* widget) : w(widget) { w->setUpdatesEnabled(false); }
  // Turns updates on without looking at their earlier state, so of two nested pauses on one widget
  // the inner one would already end the hold.
  ~UpdatesPaused() { w->setUpdatesEnabled(true); }
  UpdatesPaused(const UpdatesPaused&) = delete;
  UpdatesPaused& operator=(const UpdatesPaused&) = delete;
};

// One programmed-car step as its event row holds it.
ProgrammedCarStep stepFromRow(const store::TableCursor& row) {
  ProgrammedCarStep s;
  s.id = static_cast<uint8_t>(row.asInteger(sc::kEvtOrder));
  s.mov = static_cast<uint16_t>(row.asInteger(sc::kPgCarMov));
  s.vel = static_cast<uint16_t>(row.asInteger(sc::kPgCarVel));
  s.curve = static_cast<uint16_t>(row.asInteger(sc::kPgCarCurve));
  s.time = static_cast<uint8_t>(row.asInteger(sc::kPgCarTime));
  return s;
}

// The row widget shows the number; the list's own item text stays for screen readers only,
// else it shows through the row as a second, shifted number.
class RowWidgetDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Has to follow the base call, which fills the text in from the model again for every row
    // painted.
    option->text.clear();
  }
};

QPushButton* addButton(const char* name) {
  // A large "+" at the left of the text.
  auto* b = named(new QPushButton(QStringLiteral("+  Adicionar")), name);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  b->setFont(f);
  // Without its own name the button would be read out with the "+" that is only there for the eye.
  b->setAccessibleName(QStringLiteral("Adicionar"));
  return b;
}
}  // namespace

void showLabMessage(const LabShellHooks& hooks, const QString& text) {
  if (hooks.showMessage)
    hooks.showMessage(text);
  else
    widgets::showMessage(nullptr, text);
}

LabScreen::Impl::Impl(LabScreen* q_, link::KitSession& s, link::KitEndpoint& e,
                      const link::Timing& t, LabShellHooks h)
    : q(q_), session(s), endpoint(e), timing(t), hooks(std::move(h)) {
  progRun = std::make_unique<ProgrammedCarRun>(session, endpoint, timing);
  // One start of the timer gives one timeout: after timing.lock it sets UnlockChanges again and
  // then stays quiet until it is restarted.
  ownLock.setSingleShot(true);
  ownLock.setInterval(timing.lock);
  QObject::connect(&ownLock, &QTimer::timeout, q, [this] { session.UnlockChanges = true; });
  buildFilesPage();
  buildEventsPage();
}

bool LabScreen::Impl::needDatabase() {
  // Ready means the module and both query objects. A module attached before its database existed
  // has no queries yet, so it falls through to the retry below, which creates whichever is
  // missing.
  if (db && db->ready() && dQry_ && dQryAux_) return true;
  if (!db) {
    showLabMessage(hooks, QString::fromUtf8(kNoDatabaseText));
    return false;
  }
  // Another program may have held the file, or the user mended it: each visit tries again.
  bool ready = false;
  guarded([&] {
    // The throw skips the lines below, so ready stays false and the caller gives up its action.
    if (!db->retry()) throw store::StoreError(db->startupError());
    if (!dQry_) dQry_ = db->getFDQuery();
    if (!dQryAux_) dQryAux_ = db->getFDQuery();
    ready = true;
  });
  // The version check that was missed may have rebuilt the file.
  if (const std::string notice = db->takeNotice(); !notice.empty())
    showLabMessage(hooks, QString::fromStdString(notice));
  return ready;
}

bool LabScreen::Impl::kitLinkGuard() {
  // A hook replaces the whole check, message included; the session's own link state counts only
  // when no hook is set.
  if (hooks.kitLinkGuard) return hooks.kitLinkGuard();
  if (session.linkUp()) return true;
  showLabMessage(hooks, QString::fromUtf8(kNoLinkText));
  return false;
}

void LabScreen::Impl::buildFilesPage() {
  filesPage = named(new QWidget, "LabFilesPage");
  auto* col = new QVBoxLayout(filesPage);

  LayoutLabFile = named(new QWidget, "LayoutLabFile");
  auto* naming = new QVBoxLayout(LayoutLabFile);
  TxtLabFiles = named(new QLabel(QStringLiteral("ARQUIVOS")), "TxtLabFiles");
  TxtLabFiles->setAlignment(Qt::AlignCenter);
  EdLabFileName = named(new QLineEdit, "EdLabFileName");
  EdLabFileName->setPlaceholderText(QStringLiteral("Nome do arquivo"));
  EdLabFileName->setAccessibleName(QStringLiteral("Nome do arquivo"));
  BtLabFileSave = named(new QPushButton(QStringLiteral("Salvar")), "BtLabFileSave");
  naming->addWidget(TxtLabFiles);
  naming->addWidget(EdLabFileName);
  naming->addWidget(BtLabFileSave);
  col->addWidget(LayoutLabFile);

  LayoutLabFilesNav = named(new QWidget, "LayoutLabFilesNav");
  auto* nav = new QVBoxLayout(LayoutLabFilesNav);
  LVLabFiles = named(new QListWidget, "LVLabFiles");
  LVLabFiles->setAccessibleName(QStringLiteral("Arquivos"));
  // Rows sized for a finger and readable from a school desk, each with its lab's picture.
  QFont filesFont = LVLabFiles->font();
  filesFont.setPointSizeF(filesFont.pointSizeF() * 1.3);
  LVLabFiles->setFont(filesFont);
  LVLabFiles->setIconSize(QSize(40, 40));
  LVLabFiles->setSpacing(3);
  // A long name ends in "…" instead of pushing a scroll bar under the list.
  LVLabFiles->setTextElideMode(Qt::ElideRight);
  LVLabFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The desktop's delete gesture: a context menu (also reached with the menu key).
  LVLabFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* del = new QAction(QStringLiteral("Excluir"), LVLabFiles);
  del->setObjectName(QStringLiteral("ActLabFileDelete"));
  LVLabFiles->addAction(del);
  BtAddLabFile = addButton("BtAddLabFile");
  nav->addWidget(LVLabFiles, 1);
  nav->addWidget(BtAddLabFile);
  buildTransferControls(LayoutLabFilesNav);
  // The time is a multiple of the lock time, so it scales with the Timing handed in instead of
  // being fixed here.
  fileUndo = new UndoBanner(timing.lock * 60);
  nav->addWidget(fileUndo);
  col->addWidget(LayoutLabFilesNav, 1);

  QObject::connect(BtAddLabFile, &QPushButton::clicked, q, [this] { btAddLabFileClick(); });
  QObject::connect(BtLabFileSave, &QPushButton::clicked, q, [this] { btLabFileSaveClick(); });
  QObject::connect(EdLabFileName, &QLineEdit::returnPressed, q, [this] { btLabFileSaveClick(); });
  // Takes the row from the item when the signal arrives, as rows move up after a deletion. The
  // itemActivated connection adds the keyboard to the mouse click.
  auto open = [this](QListWidgetItem* item) { lvLabFilesItemClickEx(LVLabFiles->row(item)); };
  QObject::connect(LVLabFiles, &QListWidget::itemClicked, q, open);
  QObject::connect(LVLabFiles, &QListWidget::itemActivated, q, open);
  QObject::connect(del, &QAction::triggered, q, [this] {
    const int row = LVLabFiles->currentRow();
    // The action can be triggered with no current row, which Qt reports as -1.
    if (row < 0) return;
    delete LVLabFiles->takeItem(row);  // the list removes the item, then the row goes
    lvLabFilesDeleteItem(row);
  });
  LayoutLabFile->hide();
}

void LabScreen::Impl::buildEventsPage() {
  eventsPage = named(new QWidget, "LabEventsPage");
  auto* col = new QVBoxLayout(eventsPage);
  LytEvtBuzSettings = buildBuzPanel();
  LytEvtLedSettings = buildLedPanel();
  LytEvtProGCarSettings = buildProgCarPanel();
  col->addWidget(LytEvtBuzSettings);
  col->addWidget(LytEvtLedSettings);
  col->addWidget(LytEvtProGCarSettings);
  LytEvtBuzSettings->hide();
  LytEvtLedSettings->hide();

  GPLPlayEvts = named(new QWidget, "GPLPlayEvts");
  auto* grid = new QGridLayout(GPLPlayEvts);
  RctLabPlayOnce = new RectButton(QStringLiteral("RctLabPlayOnce"), QStringLiteral("LbLabPlayOnce"),
                                  QStringLiteral("PLAY"));
  RctLabPlayLoop = new RectButton(QStringLiteral("RctLabPlayLoop"), QStringLiteral("LbLabPlayLoop"),
                                  QStringLiteral("LOOP OFF"));
  RctLabOut = new RectButton(QStringLiteral("RctLabOut"), QStringLiteral("LbLabOut"),
                             QStringLiteral("Sair"));
  grid->addWidget(RctLabPlayOnce, 0, 0);
  grid->addWidget(RctLabPlayLoop, 0, 1);
  grid->addWidget(RctLabOut, 0, 2);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(GPLPlayEvts);
  BtLabStop = named(new QPushButton(QStringLiteral("STOP")), "BtLabStop");
  BtLabStop->setAccessibleDescription(QStringLiteral("Parar o carro"));
  BtLabStop->hide();
  col->addWidget(BtLabStop);
  LbLabDuration = named(new QLabel, "LbLabDuration");
  col->addWidget(LbLabDuration);
  eventUndo = new UndoBanner(timing.lock * 60);
  col->addWidget(eventUndo);

  LytEvents = named(new QWidget, "LytEvents");
  auto* ev = new QVBoxLayout(LytEvents);
  LVEvents = named(new QListWidget, "LVEvents");
  LVEvents->setAccessibleName(QStringLiteral("Eventos"));
  // Lets the view measure one row and use that size for all, which keeps long files quick to lay
  // out. It holds only as long as the event rows share one height.
  LVEvents->setUniformItemSizes(true);
  LVEvents->setItemDelegate(new RowWidgetDelegate(LVEvents));
  BtEvtAdd = addButton("BtEvtAdd");
  // Takes the list and the duration label as they are now, so both must have been created above.
  progress = new PlayProgress(LVEvents, LbLabDuration, q);
  ev->addWidget(LVEvents, 1);
  ev->addWidget(BtEvtAdd);
  col->addWidget(LytEvents, 1);

  QObject::connect(RctLabPlayOnce, &QAbstractButton::clicked, q, [this] { rctLabPlayOnceClick(); });
  QObject::connect(RctLabPlayLoop, &QAbstractButton::clicked, q, [this] { rctLabPlayLoopClick(); });
  QObject::connect(RctLabOut, &QAbstractButton::clicked, q, [this] {
    if (hooks.leaveActivity) hooks.leaveActivity();
  });
  QObject::connect(BtEvtAdd, &QPushButton::clicked, q, [this] { btEvtAddClick(); });
  QObject::connect(BtLabStop, &QPushButton::clicked, q, [this] { progRun->requestStop(); });
  // The order matters to the user: the row is loaded into the editor first, then the panel for
  // this lab type is shown, and last it is enabled, which lifts the lock that deleteEvent() leaves
  // on it.
  auto click = [this](QListWidgetItem* item) {
    lvEventsItemClickEx(LVEvents->row(item));
    lvEventsItemClick();
    lvEventsClick();
  };
  QObject::connect(LVEvents, &QListWidget::itemClicked, q, click);
  QObject::connect(LVEvents, &QListWidget::itemActivated, q, click);
}

void LabScreen::Impl::openLabActivity(int labType) {
  if (!needDatabase()) return;
  // Set before anything else because the list, the event loader and the play button all choose
  // their branch by the session's lab type.
  session.LabType = static_cast<link::KitContext>(labType);
  session.moduloAtivo = session.LabType;
  setLabFileNaming(false);
  auto player = std::make_unique<LabPlayer>(
      session.uiSender(), [this](uint32_t& t) { sendAllLabEvents(t); },
      [this](bool s) { updateBtLabPlay(s); }, [this](bool s) { updateBtLabPlayLoop(s); });
  progress->stopped();  // it follows the player that goes now
  // The session is pointed at the new player first; the move on the next line destroys the old
  // one, and the session must not hold its address by then.
  session.Labs = player.get();
  Labs = std::move(player);
  if (labType == link::KBRIO_LABPROG && hooks.newCarForLab) hooks.newCarForLab();
  fillLabFilesList(labType);
  if (hooks.changeTabLabFiles) hooks.changeTabLabFiles();
}

void LabScreen::Impl::setLabFileNaming(bool on) {
  // Hiding the name editor with the focus in it would hand the keys to the Back button.
  const bool focusInEditor = LayoutLabFile->isAncestorOf(LayoutLabFile->window()->focusWidget());
  LayoutLabFile->setVisible(on);
  LayoutLabFilesNav->setEnabled(!on);
  session.IsMngLabFile = on;
  // Comes after the navigation area is enabled again, since Qt ignores setFocus on a disabled
  // widget.
  if (!on && focusInEditor) LVLabFiles->setFocus(Qt::OtherFocusReason);
}

// Rows are added in the order of the select and nothing else is stored on them. Opening a file
// repeats this select and counts to the row, so sorting or filtering only the list would open the
// wrong file.
void LabScreen::Impl::fillLabFilesList(int labType) {
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabLabFiles, sc::kTipo, dec(labType));
    const QIcon icon(labType == link::KBRIO_LABPROG ? QStringLiteral(":/icons/Prog.svg")
                                                    : QStringLiteral(":/icons/Board.svg"));
    UpdatesPaused paused(LVLabFiles);
    // The select has already run at this point; had it thrown, the rows shown before would still
    // be there.
    LVLabFiles->clear();
    for (dQry_->first(); !dQry_->eof(); dQry_->next()) {
      auto* item = new QListWidgetItem(icon, dQry_->asQString(sc::kNome));
      item->setToolTip(item->text());  // the whole name where the row cuts it
      LVLabFiles->addItem(item);
    }
  });
}

void LabScreen::Impl::btAddLabFileClick() {
  EdLabFileName->clear();
  setLabFileNaming(true);
  EdLabFileName->setFocus();
}

void LabScreen::Impl::btLabFileSaveClick() {
  if (!needDatabase()) return;
  bool created = false;
  guarded([&] {
    QueryCloser c{*dQry_};
    session.vIDLabFile =
        store::insertRow(*dQry_, sc::kTabLabFiles, sc::kTipo, dec(session.LabType));
    // An id of 0 or less means no row was made. The return leaves only the lambda, so created
    // stays false and the code after the block stops there.
    if (session.vIDLabFile <= 0) {
      showLabMessage(hooks, QString::fromUtf8(kCannotCreateText));
      if (hooks.changeTabMenu) hooks.changeTabMenu();
      return;
    }
    dQry_->setField(sc::kNome, EdLabFileName->text().toStdString());
    dQry_->post();
    created = true;
  });
  // On failure the name editor is not closed here, so the typed name is still in it for another
  // try.
  if (!created) return;
  fillLabFilesList(session.LabType);
  setLabFileNaming(false);
}

void LabScreen::Impl::lvLabFilesItemClickEx(int index) {
  if (!needDatabase()) return;
  bool opened = false;
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabLabFiles, sc::kTipo, dec(session.LabType));
    // List rows count from 0 and records from 1, so row 2 is record 3. When there is no such
    // record, opened stays false and the page does not change.
    if (!dQry_->moveTo(index + 1)) return;
    const int id = static_cast<int>(dQry_->asInteger(sc::kID));
    // The Delete key never reaches into another file.
    if (id != session.vIDLabFile) LVMngr.action = LVACT_NONE;
    session.vIDLabFile = id;
    opened = true;
  });
  if (!opened) return;
  // fillEventsList() runs its own select on dQry_, so it has to wait until the block above is done
  // with that query. The page is shown last, once rows, editor and buttons are set.
  fillEventsList();
  loadEventEditor(0);
  prepareLabEventsPage();
  if (hooks.showLabEventsPage) hooks.showLabEventsPage();
}

void LabScreen::Impl::lvLabFilesDeleteItem(int index) {
  if (!needDatabase()) return;
  std::optional<store::LabFile> removed;
  guarded([&] {
    const std::optional<store::LabFile> file = fileAt(index);
    if (!file) return;
    const int id = static_cast<int>(file->id);
    session.vIDLabFile = id;
    // If the armed Delete key points at an event of this file, it is disarmed together with the
    // file.
    if (LVMngr.IDLabFile == id) LVMngr.action = LVACT_NONE;
    store::deleteWhere(*dQry_, sc::kTabLabFiles, sc::kID, dec(id));
    // Set only after the delete has gone through, so a delete that throws offers no undo.
    removed = file;
  });
  if (!removed) return;
  // Its events stay in the table, so the file's row alone brings the whole lab back.
  fileUndo->offer(QStringLiteral("Arquivo excluído"), [this, file = *removed] {
    // The closure holds its own copy of the row, because the local one is long gone when the user
    // clicks.
    guarded([&] { store::LabStore(*db).restoreFile(file, {}); });
    // Reads the lab type at the time of the click: after a change of activity the list on screen
    // is refreshed, not the one the file was deleted from.
    fillLabFilesList(session.LabType);
  });
}

void LabScreen::Impl::prepareLabEventsPage() {
  if (hooks.prepareBarsForLabEvents) hooks.prepareBarsForLabEvents();
  RctLabOut->setFill(kGreen);
  RctLabPlayLoop->setFill(kGreen);
  RctLabPlayLoop->setLabel(QStringLiteral("LOOP OFF"));
  // Looping belongs to the LabPlayer. A programmed-car lab is played by progRun, which has no
  // loop, so the switch is locked for it.
  RctLabPlayLoop->setEnabled(session.moduloAtivo != link::KBRIO_LABPROG);
  RctLabPlayOnce->setFill(kGreen);
  RctLabPlayOnce->setLabel(QStringLiteral("PLAY"));
  RctLabPlayOnce->setEnabled(true);
  setLabFileNaming(false);
  // All three panels start hidden; the one for this lab type appears when an event is clicked.
  LytEvtBuzSettings->hide();
  LytEvtLedSettings->hide();
  LytEvtProGCarSettings->hide();
}

// Matches the list to the table by position. With 5 rows shown and 3 records, the last two rows
// are dropped and rows 0 to 2 get new texts; with 7 records, rows 0 to 4 are rewritten and rows 5
// and 6 are added.
void LabScreen::Impl::fillEventsList() {
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, dec(session.vIDLabFile));
    RctLabPlayOnce->setEnabled(dQry_->recordCount() > 0);
    UpdatesPaused paused(LVEvents);
    // Rows are brought in line in place: dropping a thousand row widgets to rebuild them
    // after one deletion would hold the window for seconds.
    while (LVEvents->count() > dQry_->recordCount())
      delete LVEvents->takeItem(LVEvents->count() - 1);
    int row = 0;
    for (dQry_->first(); !dQry_->eof(); dQry_->next(), ++row) {
      const QString order = QString::number(dQry_->asInteger(sc::kEvtOrder));
      const QString detail = dQry_->asQString(sc::kDetail);
      if (QListWidgetItem* old = LVEvents->item(row)) {
        old->setText(order);
        old->setData(Qt::AccessibleDescriptionRole, detail);
        if (auto* w = qobject_cast<EventRow*>(LVEvents->itemWidget(old))) {
          w->setOrder(order);
          w->setDetail(detail);
        }
        continue;
      }
      auto* item = new QListWidgetItem(order);
      item->setData(Qt::AccessibleDescriptionRole, detail);
      LVEvents->addItem(item);
      auto* w = new EventRow(order, detail);
      // setItemWidget does not size the row, so the item has to take over the widget's hint.
      item->setSizeHint(w->sizeHint());
      LVEvents->setItemWidget(item, w);
      QObject::connect(w, &EventRow::playClicked, q,
                       [this, item] { lvEventsButtonClick(LVEvents->row(item)); });
      QObject::connect(w, &EventRow::deleteClicked, q, [this, item] {
        // The position is looked up at the click, because rows above may have gone since the
        // button was connected, and it is passed on as a number, since the item itself may not
        // outlive the queue.
        const int r = LVEvents->row(item);
        // Queued: the row's own button may go with the refill.
        QMetaObject::invokeMethod(
            q, [this, r] { deleteEvent(r); }, Qt::QueuedConnection);
      });
    }
  });
  refreshRunningTime();
}

// Reads the events from the store again, as the rows on screen hold only the order and the detail
// text, not the durations.
void LabScreen::Impl::refreshRunningTime() {
  if (!db) return;
  guarded([&] {
    store::LabStore labs(*db);
    progress->setLab(RunningTime(session.LabType, labs.eventsOfFile(session.vIDLabFile), timing));
  });
}

// Besides loading the editor, this arms the Delete key for the row. The file id is kept with it so
// that deleteKeyPressed() can tell when another file has been opened since.
void LabScreen::Impl::lvEventsItemClickEx(int index) {
  LVMngr.LV = LVEvents;
  LVMngr.ItemIndex = index;
  LVMngr.action = LVACT_DEL;
  LVMngr.IDLabFile = session.vIDLabFile;
  loadEventEditor(index);
}

void LabScreen::Impl::lvEventsItemClick() { showPanelOf(session.LabType); }

void LabScreen::Impl::lvEventsClick() {
  // panelOf() may answer null, in which case there is nothing to unlock.
  if (QWidget* p = panelOf(session.LabType)) p->setEnabled(true);
}

void LabScreen::Impl::deleteEvent(int index) {
  if (!needDatabase()) return;
  bool deleted = false;
  std::optional<store::LabEvent> removed;
  guarded([&] {
    // The inner block ends the select on dQry_ before the same query object is used to delete and
    // renumber.
    int id = 0;
    {
      QueryCloser c{*dQry_};
      store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, dec(session.vIDLabFile));
      if (!dQry_->moveTo(index + 1)) return;  // the position is gone: nothing to delete
      id = static_cast<int>(dQry_->asInteger(sc::kID));
    }
    session.vIDEvent = id;
    // Copied before the row is deleted: this copy is all that the undo has to restore from.
    removed = store::LabStore(*db).event(id);
    // The deletion and the renumbering land together or not at all.
    auto txn = db->beginTransaction();
    store::deleteWhere(*dQry_, sc::kTabEventos, sc::kID, dec(id));
    renumberEvents();
    txn.commit();
    deleted = true;
  });
  // Runs after a failure too, so that the list shows what the table really holds.
  fillEventsList();
  if (!deleted) return;
  // The editor's target is now the deleted row: edits made in the panel would be lost without
  // a word. It waits, locked, until the user picks an event again.
  session.EvtItemIndex = -1;
  LVEvents->clearSelection();
  if (QWidget* p = panelOf(session.LabType)) p->setEnabled(false);
  if (!removed) return;
  eventUndo->offer(QStringLiteral("Evento excluído"), [this, event = *removed] {
    guarded([&] { store::LabStore(*db).restoreEvent(event); });
    // Refills for the file open at the time of the click, which need not be the one the event went
    // back to.
    fillEventsList();
  });
}

// Closes the gap a deletion leaves. With orders 1, 2, 3, 4 and the second event gone, 1, 3, 4
// remain: the first is skipped, 3 is written as 2 and 4 as 3. The caller holds the transaction, so
// a throw in the middle undoes the deletion as well.
void LabScreen::Impl::renumberEvents() {
  QueryCloser c{*dQry_};
  store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, dec(session.vIDLabFile));
  int n = 1;
  for (dQry_->first(); !dQry_->eof(); dQry_->next(), ++n) {
    if (dQry_->asInteger(sc::kEvtOrder) == n) continue;  // already right: no write
    dQry_->edit();
    dQry_->setField(sc::kEvtOrder, std::int64_t{n});
    dQry_->post();
  }
}

// Returns true only when the key was used to delete an event. Clicking an event arms it, and it
// works once per click.
bool LabScreen::Impl::deleteKeyPressed() {
  if (LVMngr.action != LVACT_DEL) return false;
  if (!eventsPage || !eventsPage->isVisible()) return false;
  // In a text field, a spin box or an editable combo box, Delete belongs to the text being typed.
  // With no focus widget the casts give null and the key still reaches the list.
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
      (qobject_cast<QComboBox*>(focus) && static_cast<QComboBox*>(focus)->isEditable()))
    return false;
  if (LVMngr.IDLabFile != session.vIDLabFile) {
    LVMngr.action = LVACT_NONE;
    return false;
  }
  // Disarmed before the deletion, so a held key that repeats does not go on to the row that moves
  // up.
  LVMngr.action = LVACT_NONE;
  deleteEvent(LVMngr.ItemIndex);
  return true;
}

void LabScreen::Impl::sendAllLabEvents(uint32_t& tEvt) {
  // Cleared first, so without a query the player sees a length of 0 and ends the pass at once.
  tEvt = 0;
  if (!dQry_) return;
  try {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, dec(session.vIDLabFile));
    // The link is checked before each event. If it drops, sending stops there and the total covers
    // only what was sent.
    for (dQry_->first(); !dQry_->eof() && session.linkUp(); dQry_->next()) {
      loadLabEvent(*dQry_);
      link::sendFrame(session.uiSender(), link::CMD_LAB, link::LAB_SUB_EVENT,
                      session.event.toBytes(), 7);
      // Events of 500 and 250 give a total of 750, the time after which the player ends a single
      // pass.
      tEvt += session.event.time;
    }
  } catch (const std::exception& e) {
    // Told after this tick: a modal box inside the tick would let the loop tick again.
    const QString text = QString::fromUtf8(e.what());
    // The text is copied into a QString because the exception is gone by the time the queued call
    // runs.
    QMetaObject::invokeMethod(
        q, [this, text] { showLabMessage(hooks, text); }, Qt::QueuedConnection);
  }
}

// Reached both from a click and from the player's time-out, always through the player's callback.
void LabScreen::Impl::updateBtLabPlay(bool state) {
  RctLabPlayOnce->setFill(state ? kRed : kGreen);
  RctLabPlayOnce->setLabel(state ? QStringLiteral("STOP") : QStringLiteral("PLAY"));
  // The player reads its loop switch on every tick to decide whether the time-out applies, so the
  // switch is held still during play.
  RctLabPlayLoop->setEnabled(!state);
  CBLedColor->setEnabled(!state);
  SBLedFreq->setEnabled(!state);
  SBLedTime->setEnabled(!state);
  // Hands the state back to the player. After a click it already has it; after a time-out this is
  // what sets the stop mode that the next tick sends.
  if (Labs) Labs->setLabMode(state);
  if (state)
    progress->followPlayer(Labs.get());
  else
    progress->stopped();
}

void LabScreen::Impl::updateBtLabPlayLoop(bool state) {
  RctLabPlayLoop->setFill(state ? kRed : kGreen);
  RctLabPlayLoop->setLabel(state ? QStringLiteral("LOOP ON") : QStringLiteral("LOOP OFF"));
}

void LabScreen::Impl::rctLabPlayOnceClick() {
  if (!kitLinkGuard()) return;
  if (session.LabType == link::KBRIO_LABPROG) {
    if (!needDatabase()) return;
    // The worker gets copies of the file id and the module pointer, so it does not read the
    // session while the UI thread may change it.
    const int file = session.vIDLabFile;
    store::DataModule* module = db;
    std::vector<int> rows(static_cast<std::size_t>(LVEvents->count()));
    // Step i of the run belongs to list row i: three events give 0, 1, 2.
    std::iota(rows.begin(), rows.end(), 0);
    startProgCarRun(
        [module, file] {
          // The worker's own query object: the connection lock is taken per statement.
          auto query = module->getFDQuery();
          QueryCloser c{*query};
          store::selectWhere(*query, sc::kTabEventos, sc::kIDArquivo, dec(file));
          std::vector<ProgrammedCarStep> steps;
          for (query->first(); !query->eof(); query->next()) steps.push_back(stepFromRow(*query));
          return steps;
        },
        std::move(rows), progress->lab());
  } else if (Labs) {
    // The same button starts and stops, as playOnce() flips the state.
    Labs->playOnce();
  }
}

void LabScreen::Impl::rctLabPlayLoopClick() {
  if (Labs) Labs->playLoop();
}

void LabScreen::Impl::lvEventsButtonClick(int index) {
  if (!kitLinkGuard()) return;
  if (!needDatabase()) return;
  if (QWidget* p = panelOf(session.LabType)) p->setEnabled(true);
  bool loaded = false;
  guarded([&] {
    QueryCloser c{*dQry_};
    store::selectWhere(*dQry_, sc::kTabEventos, sc::kIDArquivo, dec(session.vIDLabFile));
    if (!dQry_->moveTo(index + 1)) return;
    // Must be set before loadLabEvent(), which for a programmed-car lab starts the run itself and
    // marks this row as the one playing.
    playRow = index;
    loadLabEvent(*dQry_);
    loaded = true;
  });
  // Only buzzer and LED events are left to send here; a car step has already been handed to the
  // worker by the load.
  if (loaded && session.LabType != link::KBRIO_LABPROG && Labs) Labs->playEvent(session.event);
}

void LabScreen::Impl::loadLabEvent(const store::TableCursor& row) {
  session.event.id = static_cast<uint8_t>(row.asInteger(sc::kEvtOrder));
  if (session.LabType == link::KBRIO_LABBUZZER) {
    session.event.device = 2;
    session.event.frequency = LabPlayer::calcBuzFreq(static_cast<int>(row.asInteger(sc::kBuzFreq)));
    session.event.time = static_cast<uint16_t>(row.asInteger(sc::kBuzTime));
  } else if (session.LabType == link::KBRIO_LABLED) {
    session.event.device = LabPlayer::ledSelect(static_cast<int>(row.asInteger(sc::kLedColor)));
    session.event.frequency = static_cast<uint16_t>(row.asInteger(sc::kLedFreq));
    session.event.time = static_cast<uint16_t>(row.asInteger(sc::kLedTime));
  } else if (session.LabType == link::KBRIO_LABPROG && !session.FlagPlayAll) {
    const ProgrammedCarStep s = stepFromRow(row);
    // The single step runs on the worker too, so the window keeps running for its duration.
    store::LabEvent one;
    // Only the duration is filled in, enough to time a run of one step.
    one.carTime = s.time;
    startProgCarRun([s] { return std::vector<ProgrammedCarStep>{s}; }, {playRow},
                    RunningTime(link::KBRIO_LABPROG, {one}, timing));
  }
}

void LabScreen::Impl::startProgCarRun(ProgrammedCarRun::StepSource source, std::vector<int> rows,
                                      RunningTime time) {
  session.moduloAtivo = link::KBRIO_LABPROG;
  // Locked before the start: the calls that unlock are queued, so even a run that ends at once
  // unlocks after this.
  setLabControlsEnabled(false);
  progress->carRunStarted(std::move(rows), std::move(time));
  const bool started = progRun->start(
      std::move(source),
      [this](const std::string& error) {
        // Widgets may only be touched on the UI thread, so the end of the run is queued to it.
        // With q as the context, Qt drops the call if the screen is destroyed first.
        QMetaObject::invokeMethod(
            q,
            [this, error] {
              setLabControlsEnabled(true);
              if (!error.empty()) showLabMessage(hooks, QString::fromUtf8(error));
            },
            Qt::QueuedConnection);
      },
      [this](std::size_t i) {
        QMetaObject::invokeMethod(
            q, [this, i] { progress->carStepStarted(i); }, Qt::QueuedConnection);
      });
  // The run was refused, so the controls locked above are released here.
  if (!started) setLabControlsEnabled(true);
}

// Disabling the list also disables the play and delete buttons inside its rows. BtLabStop is left
// out of the set, as it must stay usable during the run.
void LabScreen::Impl::setLabControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxPgCarMovimento, SpinBoxPgCarTempo,
                                                    TrackBarLabProgCarCurve, TrackBarLabProgCarVel,
                                                    RctLabPlayOnce, RctLabOut, BtEvtAdd, LVEvents})
    w->setEnabled(enabled);
  RctLabPlayOnce->setFill(enabled ? kGreen : kRed);
  // The run's own "STOP" while it lasts.
  BtLabStop->setVisible(!enabled);
  // Every unlock, whether after a normal end, an error or a refused start, also clears the
  // progress display.
  if (enabled) progress->stopped();
}

LabScreen::LabScreen(link::KitSession& session, link::KitEndpoint& endpoint,
                     const link::Timing& timing, LabShellHooks hooks, QObject* parent)
    : QObject(parent),
      d(std::make_unique<Impl>(this, session, endpoint, timing, std::move(hooks))) {
  // An idle player until a lab is opened.
  d->Labs = std::make_unique<LabPlayer>(
      session.uiSender(), [this](uint32_t& t) { d->sendAllLabEvents(t); },
      [this](bool s) { d->updateBtLabPlay(s); }, [this](bool s) { d->updateBtLabPlayLoop(s); });
  // The session keeps a plain pointer to a player owned here, which the destructor takes back.
  session.Labs = d->Labs.get();
}

LabScreen::~LabScreen() {
  d->progRun.reset();  // interrupts a step and joins the worker
  // Cleared only if it is still this screen's player, so that one set by somebody else is left in
  // place.
  if (d->session.Labs == d->Labs.get()) d->session.Labs = nullptr;
  // The pages go while d is still alive, since their connections call into it.
  delete d->filesPage.data();
  delete d->eventsPage.data();
}

QWidget* LabScreen::labFilesPage() { return d->filesPage; }
QWidget* LabScreen::labEventsPage() { return d->eventsPage; }

void LabScreen::attachDatabase(store::DataModule* db) {
  // The queries came from the module attached before, so they are released before the pointer to
  // it is replaced.
  d->dQry_.reset();
  d->dQryAux_.reset();
  d->db = db;
  // Without a database yet the pages ask again when the user opens them.
  if (!db || !db->hasDatabase()) return;
  d->dQry_ = db->getFDQuery();
  d->dQryAux_ = db->getFDQuery();
}

void LabScreen::openLabActivity(int labType) { d->openLabActivity(labType); }
void LabScreen::importLabFiles(const QStringList& paths) { d->importLabFiles(paths); }
void LabScreen::acceptLabFileDrops(QWidget* window) {
  new LabFileDrop(window, [this](const QStringList& paths) { d->importLabFiles(paths); });
}
// Does nothing until a query exists. Otherwise both lists are read again for the activity and file
// the session has open.
void LabScreen::reloadLists() {
  if (!d->db || !d->dQry_) return;
  d->fillLabFilesList(d->session.LabType);
  d->fillEventsList();
}
void LabScreen::setLabFileNaming(bool on) { d->setLabFileNaming(on); }
bool LabScreen::deleteKeyPressed() { return d->deleteKeyPressed(); }
// Only sets the player's mode to stop and clears its loop switch; the stop frame goes out with the
// player's next update().
void LabScreen::exitLabs() {
  if (d->Labs) d->Labs->exit();
}
// Tells about the programmed-car run only; a buzzer or LED lab being played does not count as
// busy.
bool LabScreen::busy() const { return d->progRun->busy(); }
void LabScreen::endProgCarRun() { d->progRun->end(); }

}  // namespace kubrio::labs
