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
#include "store/UKubDataBase.h"
#include "widgets/MessageBox.h"

namespace kubrio::labs {

namespace sc = store::schema;

namespace {
std::string Dec(int v) { return std::to_string(v); }

// Holds a list's repaints while it is refilled, whatever happens in between.
struct UpdatesPaused {
  QWidget* w;
  explicit UpdatesPaused(QWidget* widget) : w(widget) { w->setUpdatesEnabled(false); }
  ~UpdatesPaused() { w->setUpdatesEnabled(true); }
  UpdatesPaused(const UpdatesPaused&) = delete;
  UpdatesPaused& operator=(const UpdatesPaused&) = delete;
};

// One programmed-car step as its event row holds it.
TProgCarStep StepFromRow(const store::TFDQuery& row) {
  TProgCarStep s;
  s.id = static_cast<uint8_t>(row.AsInteger(sc::kEvtOrder));
  s.mov = static_cast<uint16_t>(row.AsInteger(sc::kPgCarMov));
  s.vel = static_cast<uint16_t>(row.AsInteger(sc::kPgCarVel));
  s.curve = static_cast<uint16_t>(row.AsInteger(sc::kPgCarCurve));
  s.time = static_cast<uint8_t>(row.AsInteger(sc::kPgCarTime));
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
    option->text.clear();
  }
};

QPushButton* AddButton(const char* name) {
  // A large "+" at the left of the text.
  auto* b = Named(new QPushButton(QStringLiteral("+  Adicionar")), name);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  b->setFont(f);
  b->setAccessibleName(QStringLiteral("Adicionar"));
  return b;
}
}  // namespace

void ShowLabMessage(const LabShellHooks& hooks, const QString& text) {
  if (hooks.ShowMessage)
    hooks.ShowMessage(text);
  else
    widgets::ShowMessage(nullptr, text);
}

LabScreen::Impl::Impl(LabScreen* q_, link::KitSession& s, link::KitEndpoint& e,
                      const link::Timing& t, LabShellHooks h)
    : q(q_), session(s), endpoint(e), timing(t), hooks(std::move(h)) {
  progRun = std::make_unique<TProgCarRun>(session, endpoint, timing);
  ownLock.setSingleShot(true);
  ownLock.setInterval(timing.lock);
  QObject::connect(&ownLock, &QTimer::timeout, q, [this] { session.UnlockChanges = true; });
  BuildFilesPage();
  BuildEventsPage();
}

bool LabScreen::Impl::NeedDatabase() {
  if (db && db->Ready() && FDQry && FDQryAux) return true;
  if (!db) {
    ShowLabMessage(hooks, QString::fromUtf8(kNoDatabaseText));
    return false;
  }
  // Another program may have held the file, or the user mended it: each visit tries again.
  bool ready = false;
  Guarded([&] {
    if (!db->Retry()) throw store::TStoreError(db->StartupError());
    if (!FDQry) FDQry = db->getFDQuery();
    if (!FDQryAux) FDQryAux = db->getFDQuery();
    ready = true;
  });
  // The version check that was missed may have rebuilt the file.
  if (const std::string notice = db->TakeNotice(); !notice.empty())
    ShowLabMessage(hooks, QString::fromStdString(notice));
  return ready;
}

bool LabScreen::Impl::KitLinkGuard() {
  if (hooks.KitLinkGuard) return hooks.KitLinkGuard();
  if (session.SendCmd) return true;
  ShowLabMessage(hooks, QString::fromUtf8(kNoLinkText));
  return false;
}

void LabScreen::Impl::BuildFilesPage() {
  filesPage = Named(new QWidget, "LabFilesPage");
  auto* col = new QVBoxLayout(filesPage);

  LayoutLabFile = Named(new QWidget, "LayoutLabFile");
  auto* naming = new QVBoxLayout(LayoutLabFile);
  TxtLabFiles = Named(new QLabel(QStringLiteral("ARQUIVOS")), "TxtLabFiles");
  TxtLabFiles->setAlignment(Qt::AlignCenter);
  EdLabFileName = Named(new QLineEdit, "EdLabFileName");
  EdLabFileName->setPlaceholderText(QStringLiteral("Nome do arquivo"));
  EdLabFileName->setAccessibleName(QStringLiteral("Nome do arquivo"));
  BtLabFileSave = Named(new QPushButton(QStringLiteral("Salvar")), "BtLabFileSave");
  naming->addWidget(TxtLabFiles);
  naming->addWidget(EdLabFileName);
  naming->addWidget(BtLabFileSave);
  col->addWidget(LayoutLabFile);

  LayoutLabFilesNav = Named(new QWidget, "LayoutLabFilesNav");
  auto* nav = new QVBoxLayout(LayoutLabFilesNav);
  LVLabFiles = Named(new QListWidget, "LVLabFiles");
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
  BtAddLabFile = AddButton("BtAddLabFile");
  nav->addWidget(LVLabFiles, 1);
  nav->addWidget(BtAddLabFile);
  BuildTransferControls(LayoutLabFilesNav);
  fileUndo = new UndoBanner(timing.lock * 60);
  nav->addWidget(fileUndo);
  col->addWidget(LayoutLabFilesNav, 1);

  QObject::connect(BtAddLabFile, &QPushButton::clicked, q, [this] { BtAddLabFileClick(); });
  QObject::connect(BtLabFileSave, &QPushButton::clicked, q, [this] { BtLabFileSaveClick(); });
  QObject::connect(EdLabFileName, &QLineEdit::returnPressed, q, [this] { BtLabFileSaveClick(); });
  auto open = [this](QListWidgetItem* item) { LVLabFilesItemClickEx(LVLabFiles->row(item)); };
  QObject::connect(LVLabFiles, &QListWidget::itemClicked, q, open);
  QObject::connect(LVLabFiles, &QListWidget::itemActivated, q, open);
  QObject::connect(del, &QAction::triggered, q, [this] {
    const int row = LVLabFiles->currentRow();
    if (row < 0) return;
    delete LVLabFiles->takeItem(row);  // the list removes the item, then the row goes
    LVLabFilesDeleteItem(row);
  });
  LayoutLabFile->hide();
}

void LabScreen::Impl::BuildEventsPage() {
  eventsPage = Named(new QWidget, "LabEventsPage");
  auto* col = new QVBoxLayout(eventsPage);
  LytEvtBuzSettings = BuildBuzPanel();
  LytEvtLedSettings = BuildLedPanel();
  LytEvtProGCarSettings = BuildProgCarPanel();
  col->addWidget(LytEvtBuzSettings);
  col->addWidget(LytEvtLedSettings);
  col->addWidget(LytEvtProGCarSettings);
  LytEvtBuzSettings->hide();
  LytEvtLedSettings->hide();

  GPLPlayEvts = Named(new QWidget, "GPLPlayEvts");
  auto* grid = new QGridLayout(GPLPlayEvts);
  RctLabPlayOnce = new TRectButton(QStringLiteral("RctLabPlayOnce"),
                                   QStringLiteral("LbLabPlayOnce"), QStringLiteral("PLAY"));
  RctLabPlayLoop = new TRectButton(QStringLiteral("RctLabPlayLoop"),
                                   QStringLiteral("LbLabPlayLoop"), QStringLiteral("LOOP OFF"));
  RctLabOut = new TRectButton(QStringLiteral("RctLabOut"), QStringLiteral("LbLabOut"),
                              QStringLiteral("Sair"));
  grid->addWidget(RctLabPlayOnce, 0, 0);
  grid->addWidget(RctLabPlayLoop, 0, 1);
  grid->addWidget(RctLabOut, 0, 2);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  col->addWidget(GPLPlayEvts);
  BtLabStop = Named(new QPushButton(QStringLiteral("STOP")), "BtLabStop");
  BtLabStop->setAccessibleDescription(QStringLiteral("Parar o carro"));
  BtLabStop->hide();
  col->addWidget(BtLabStop);
  LbLabDuration = Named(new QLabel, "LbLabDuration");
  col->addWidget(LbLabDuration);
  eventUndo = new UndoBanner(timing.lock * 60);
  col->addWidget(eventUndo);

  LytEvents = Named(new QWidget, "LytEvents");
  auto* ev = new QVBoxLayout(LytEvents);
  LVEvents = Named(new QListWidget, "LVEvents");
  LVEvents->setAccessibleName(QStringLiteral("Eventos"));
  LVEvents->setUniformItemSizes(true);
  LVEvents->setItemDelegate(new RowWidgetDelegate(LVEvents));
  BtEvtAdd = AddButton("BtEvtAdd");
  progress = new PlayProgress(LVEvents, LbLabDuration, q);
  ev->addWidget(LVEvents, 1);
  ev->addWidget(BtEvtAdd);
  col->addWidget(LytEvents, 1);

  QObject::connect(RctLabPlayOnce, &QAbstractButton::clicked, q, [this] { RctLabPlayOnceClick(); });
  QObject::connect(RctLabPlayLoop, &QAbstractButton::clicked, q, [this] { RctLabPlayLoopClick(); });
  QObject::connect(RctLabOut, &QAbstractButton::clicked, q, [this] {
    if (hooks.LeaveActivity) hooks.LeaveActivity();
  });
  QObject::connect(BtEvtAdd, &QPushButton::clicked, q, [this] { BtEvtAddClick(); });
  QObject::connect(BtLabStop, &QPushButton::clicked, q, [this] { progRun->RequestStop(); });
  auto click = [this](QListWidgetItem* item) {
    LVEventsItemClickEx(LVEvents->row(item));
    LVEventsItemClick();
    LVEventsClick();
  };
  QObject::connect(LVEvents, &QListWidget::itemClicked, q, click);
  QObject::connect(LVEvents, &QListWidget::itemActivated, q, click);
}

void LabScreen::Impl::OpenLabActivity(int labType) {
  if (!NeedDatabase()) return;
  session.LabType = static_cast<link::enKBrioContext>(labType);
  session.moduloAtivo = session.LabType;
  SetLabFileNaming(false);
  auto player = std::make_unique<TLabs>(
      session.UiSender(), [this](uint32_t& t) { SendAllLabEvents(t); },
      [this](bool s) { UpdateBtLabPlay(s); }, [this](bool s) { UpdateBtLabPlayLoop(s); });
  progress->stopped();  // it follows the player that goes now
  session.Labs = player.get();
  Labs = std::move(player);
  if (labType == link::KBRIO_LABPROG && hooks.NewCarForLab) hooks.NewCarForLab();
  FillLabFilesList(labType);
  if (hooks.ChangeTabLabFiles) hooks.ChangeTabLabFiles();
}

void LabScreen::Impl::SetLabFileNaming(bool on) {
  // Hiding the name editor with the focus in it would hand the keys to the Back button.
  const bool focusInEditor = LayoutLabFile->isAncestorOf(LayoutLabFile->window()->focusWidget());
  LayoutLabFile->setVisible(on);
  LayoutLabFilesNav->setEnabled(!on);
  session.IsMngLabFile = on;
  if (!on && focusInEditor) LVLabFiles->setFocus(Qt::OtherFocusReason);
}

void LabScreen::Impl::FillLabFilesList(int labType) {
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabLabFiles, sc::kTipo, Dec(labType));
    const QIcon icon(labType == link::KBRIO_LABPROG ? QStringLiteral(":/icons/Prog.svg")
                                                    : QStringLiteral(":/icons/Board.svg"));
    UpdatesPaused paused(LVLabFiles);
    LVLabFiles->clear();
    for (FDQry->First(); !FDQry->Eof(); FDQry->Next()) {
      auto* item = new QListWidgetItem(icon, FDQry->AsQString(sc::kNome));
      item->setToolTip(item->text());  // the whole name where the row cuts it
      LVLabFiles->addItem(item);
    }
  });
}

void LabScreen::Impl::BtAddLabFileClick() {
  EdLabFileName->clear();
  SetLabFileNaming(true);
  EdLabFileName->setFocus();
}

void LabScreen::Impl::BtLabFileSaveClick() {
  if (!NeedDatabase()) return;
  bool created = false;
  Guarded([&] {
    QueryCloser c{*FDQry};
    session.vIDLabFile =
        store::InsertRow(*FDQry, sc::kTabLabFiles, sc::kTipo, Dec(session.LabType));
    if (session.vIDLabFile <= 0) {
      ShowLabMessage(hooks, QString::fromUtf8(kCannotCreateText));
      if (hooks.ChangeTabMenu) hooks.ChangeTabMenu();
      return;
    }
    FDQry->SetField(sc::kNome, EdLabFileName->text().toStdString());
    FDQry->Post();
    created = true;
  });
  if (!created) return;
  FillLabFilesList(session.LabType);
  SetLabFileNaming(false);
}

void LabScreen::Impl::LVLabFilesItemClickEx(int index) {
  if (!NeedDatabase()) return;
  bool opened = false;
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabLabFiles, sc::kTipo, Dec(session.LabType));
    if (!FDQry->MoveTo(index + 1)) return;
    const int id = static_cast<int>(FDQry->AsInteger(sc::kID));
    // The Delete key never reaches into another file.
    if (id != session.vIDLabFile) LVMngr.action = LVACT_NONE;
    session.vIDLabFile = id;
    opened = true;
  });
  if (!opened) return;
  FillEventsList();
  LoadEventEditor(0);
  PrepareLabEventsPage();
  if (hooks.ShowLabEventsPage) hooks.ShowLabEventsPage();
}

void LabScreen::Impl::LVLabFilesDeleteItem(int index) {
  if (!NeedDatabase()) return;
  std::optional<store::LabFile> removed;
  Guarded([&] {
    const std::optional<store::LabFile> file = FileAt(index);
    if (!file) return;
    const int id = static_cast<int>(file->id);
    session.vIDLabFile = id;
    if (LVMngr.IDLabFile == id) LVMngr.action = LVACT_NONE;
    store::DeleteWhere(*FDQry, sc::kTabLabFiles, sc::kID, Dec(id));
    removed = file;
  });
  if (!removed) return;
  // Its events stay in the table, so the file's row alone brings the whole lab back.
  fileUndo->offer(QStringLiteral("Arquivo excluído"), [this, file = *removed] {
    Guarded([&] { store::LabStore(*db).restoreFile(file, {}); });
    FillLabFilesList(session.LabType);
  });
}

void LabScreen::Impl::PrepareLabEventsPage() {
  if (hooks.PrepareBarsForLabEvents) hooks.PrepareBarsForLabEvents();
  RctLabOut->SetFill(kGreen);
  RctLabPlayLoop->SetFill(kGreen);
  RctLabPlayLoop->SetLabel(QStringLiteral("LOOP OFF"));
  RctLabPlayLoop->setEnabled(session.moduloAtivo != link::KBRIO_LABPROG);
  RctLabPlayOnce->SetFill(kGreen);
  RctLabPlayOnce->SetLabel(QStringLiteral("PLAY"));
  RctLabPlayOnce->setEnabled(true);
  SetLabFileNaming(false);
  LytEvtBuzSettings->hide();
  LytEvtLedSettings->hide();
  LytEvtProGCarSettings->hide();
}

void LabScreen::Impl::FillEventsList() {
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, Dec(session.vIDLabFile));
    RctLabPlayOnce->setEnabled(FDQry->RecordCount() > 0);
    UpdatesPaused paused(LVEvents);
    // Rows are brought in line in place: dropping a thousand row widgets to rebuild them
    // after one deletion would hold the window for seconds.
    while (LVEvents->count() > FDQry->RecordCount())
      delete LVEvents->takeItem(LVEvents->count() - 1);
    int row = 0;
    for (FDQry->First(); !FDQry->Eof(); FDQry->Next(), ++row) {
      const QString order = QString::number(FDQry->AsInteger(sc::kEvtOrder));
      const QString detail = FDQry->AsQString(sc::kDetail);
      if (QListWidgetItem* old = LVEvents->item(row)) {
        old->setText(order);
        old->setData(Qt::AccessibleDescriptionRole, detail);
        if (auto* w = qobject_cast<TEventRow*>(LVEvents->itemWidget(old))) {
          w->SetOrder(order);
          w->SetDetail(detail);
        }
        continue;
      }
      auto* item = new QListWidgetItem(order);
      item->setData(Qt::AccessibleDescriptionRole, detail);
      LVEvents->addItem(item);
      auto* w = new TEventRow(order, detail);
      item->setSizeHint(w->sizeHint());
      LVEvents->setItemWidget(item, w);
      QObject::connect(w, &TEventRow::PlayClicked, q,
                       [this, item] { LVEventsButtonClick(LVEvents->row(item)); });
      QObject::connect(w, &TEventRow::DeleteClicked, q, [this, item] {
        const int r = LVEvents->row(item);
        // Queued: the row's own button may go with the refill.
        QMetaObject::invokeMethod(
            q, [this, r] { DeleteEvent(r); }, Qt::QueuedConnection);
      });
    }
  });
  RefreshRunningTime();
}

void LabScreen::Impl::RefreshRunningTime() {
  if (!db) return;
  Guarded([&] {
    store::LabStore labs(*db);
    progress->setLab(RunningTime(session.LabType, labs.eventsOfFile(session.vIDLabFile), timing));
  });
}

void LabScreen::Impl::LVEventsItemClickEx(int index) {
  LVMngr.LV = LVEvents;
  LVMngr.ItemIndex = index;
  LVMngr.action = LVACT_DEL;
  LVMngr.IDLabFile = session.vIDLabFile;
  LoadEventEditor(index);
}

void LabScreen::Impl::LVEventsItemClick() { ShowPanelOf(session.LabType); }

void LabScreen::Impl::LVEventsClick() {
  if (QWidget* p = PanelOf(session.LabType)) p->setEnabled(true);
}

void LabScreen::Impl::DeleteEvent(int index) {
  if (!NeedDatabase()) return;
  bool deleted = false;
  std::optional<store::LabEvent> removed;
  Guarded([&] {
    int id = 0;
    {
      QueryCloser c{*FDQry};
      store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, Dec(session.vIDLabFile));
      if (!FDQry->MoveTo(index + 1)) return;  // the position is gone: nothing to delete
      id = static_cast<int>(FDQry->AsInteger(sc::kID));
    }
    session.vIDEvent = id;
    removed = store::LabStore(*db).event(id);
    // The deletion and the renumbering land together or not at all.
    auto txn = db->beginTransaction();
    store::DeleteWhere(*FDQry, sc::kTabEventos, sc::kID, Dec(id));
    RenumberEvents();
    txn.commit();
    deleted = true;
  });
  FillEventsList();
  if (!deleted) return;
  // The editor's target is now the deleted row: edits made in the panel would be lost without
  // a word. It waits, locked, until the user picks an event again.
  session.EvtItemIndex = -1;
  LVEvents->clearSelection();
  if (QWidget* p = PanelOf(session.LabType)) p->setEnabled(false);
  if (!removed) return;
  eventUndo->offer(QStringLiteral("Evento excluído"), [this, event = *removed] {
    Guarded([&] { store::LabStore(*db).restoreEvent(event); });
    FillEventsList();
  });
}

void LabScreen::Impl::RenumberEvents() {
  QueryCloser c{*FDQry};
  store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, Dec(session.vIDLabFile));
  int n = 1;
  for (FDQry->First(); !FDQry->Eof(); FDQry->Next(), ++n) {
    if (FDQry->AsInteger(sc::kEvtOrder) == n) continue;  // already right: no write
    FDQry->Edit();
    FDQry->SetField(sc::kEvtOrder, std::int64_t{n});
    FDQry->Post();
  }
}

bool LabScreen::Impl::DeleteKeyPressed() {
  if (LVMngr.action != LVACT_DEL) return false;
  if (!eventsPage || !eventsPage->isVisible()) return false;
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
      (qobject_cast<QComboBox*>(focus) && static_cast<QComboBox*>(focus)->isEditable()))
    return false;
  if (LVMngr.IDLabFile != session.vIDLabFile) {
    LVMngr.action = LVACT_NONE;
    return false;
  }
  LVMngr.action = LVACT_NONE;
  DeleteEvent(LVMngr.ItemIndex);
  return true;
}

void LabScreen::Impl::SendAllLabEvents(uint32_t& tEvt) {
  tEvt = 0;
  if (!FDQry) return;
  try {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, Dec(session.vIDLabFile));
    for (FDQry->First(); !FDQry->Eof() && session.SendCmd; FDQry->Next()) {
      LoadLabEvent(*FDQry);
      link::SendFrame(session.UiSender(), link::CMD_LAB, link::LAB_SUB_EVENT,
                      session.event.ToBytes(), 7);
      tEvt += session.event.time;
    }
  } catch (const std::exception& e) {
    // Told after this tick: a modal box inside the tick would let the loop tick again.
    const QString text = QString::fromUtf8(e.what());
    QMetaObject::invokeMethod(
        q, [this, text] { ShowLabMessage(hooks, text); }, Qt::QueuedConnection);
  }
}

void LabScreen::Impl::UpdateBtLabPlay(bool state) {
  RctLabPlayOnce->SetFill(state ? kRed : kGreen);
  RctLabPlayOnce->SetLabel(state ? QStringLiteral("STOP") : QStringLiteral("PLAY"));
  RctLabPlayLoop->setEnabled(!state);
  CBLedColor->setEnabled(!state);
  SBLedFreq->setEnabled(!state);
  SBLedTime->setEnabled(!state);
  if (Labs) Labs->SetLabMode(state);
  if (state)
    progress->followPlayer(Labs.get());
  else
    progress->stopped();
}

void LabScreen::Impl::UpdateBtLabPlayLoop(bool state) {
  RctLabPlayLoop->SetFill(state ? kRed : kGreen);
  RctLabPlayLoop->SetLabel(state ? QStringLiteral("LOOP ON") : QStringLiteral("LOOP OFF"));
}

void LabScreen::Impl::RctLabPlayOnceClick() {
  if (!KitLinkGuard()) return;
  if (session.LabType == link::KBRIO_LABPROG) {
    if (!NeedDatabase()) return;
    const int file = session.vIDLabFile;
    store::TDMdatabase* module = db;
    std::vector<int> rows(static_cast<std::size_t>(LVEvents->count()));
    std::iota(rows.begin(), rows.end(), 0);
    StartProgCarRun(
        [module, file] {
      // The worker's own query object: the connection lock is taken per statement.
      auto query = module->getFDQuery();
      QueryCloser c{*query};
      store::SelectWhere(*query, sc::kTabEventos, sc::kIDArquivo, Dec(file));
      std::vector<TProgCarStep> steps;
      for (query->First(); !query->Eof(); query->Next()) steps.push_back(StepFromRow(*query));
      return steps;
        },
        std::move(rows), progress->lab());
  } else if (Labs) {
    Labs->PlayOnce();
  }
}

void LabScreen::Impl::RctLabPlayLoopClick() {
  if (Labs) Labs->PlayLoop();
}

void LabScreen::Impl::LVEventsButtonClick(int index) {
  if (!KitLinkGuard()) return;
  if (!NeedDatabase()) return;
  if (QWidget* p = PanelOf(session.LabType)) p->setEnabled(true);
  bool loaded = false;
  Guarded([&] {
    QueryCloser c{*FDQry};
    store::SelectWhere(*FDQry, sc::kTabEventos, sc::kIDArquivo, Dec(session.vIDLabFile));
    if (!FDQry->MoveTo(index + 1)) return;
    playRow = index;
    LoadLabEvent(*FDQry);
    loaded = true;
  });
  if (loaded && session.LabType != link::KBRIO_LABPROG && Labs) Labs->PlayEvent(session.event);
}

void LabScreen::Impl::LoadLabEvent(const store::TFDQuery& row) {
  session.event.id = static_cast<uint8_t>(row.AsInteger(sc::kEvtOrder));
  if (session.LabType == link::KBRIO_LABBUZZER) {
    session.event.device = 2;
    session.event.frequency = TLabs::CalcBuzFreq(static_cast<int>(row.AsInteger(sc::kBuzFreq)));
    session.event.time = static_cast<uint16_t>(row.AsInteger(sc::kBuzTime));
  } else if (session.LabType == link::KBRIO_LABLED) {
    session.event.device = TLabs::LedSelect(static_cast<int>(row.AsInteger(sc::kLedColor)));
    session.event.frequency = static_cast<uint16_t>(row.AsInteger(sc::kLedFreq));
    session.event.time = static_cast<uint16_t>(row.AsInteger(sc::kLedTime));
  } else if (session.LabType == link::KBRIO_LABPROG && !session.FlagPlayAll) {
    const TProgCarStep s = StepFromRow(row);
    // The single step runs on the worker too, so the window keeps running for its duration.
    store::LabEvent one;
    one.carTime = s.time;
    StartProgCarRun([s] { return std::vector<TProgCarStep>{s}; }, {playRow},
                    RunningTime(link::KBRIO_LABPROG, {one}, timing));
  }
}

void LabScreen::Impl::StartProgCarRun(TProgCarRun::StepSource source, std::vector<int> rows,
                                      RunningTime time) {
  session.moduloAtivo = link::KBRIO_LABPROG;
  SetLabControlsEnabled(false);
  progress->carRunStarted(std::move(rows), std::move(time));
  const bool started = progRun->Start(
      std::move(source),
      [this](const std::string& error) {
        QMetaObject::invokeMethod(
            q,
            [this, error] {
              SetLabControlsEnabled(true);
              if (!error.empty()) ShowLabMessage(hooks, QString::fromUtf8(error));
            },
            Qt::QueuedConnection);
      },
      [this](std::size_t i) {
        QMetaObject::invokeMethod(
            q, [this, i] { progress->carStepStarted(i); }, Qt::QueuedConnection);
      });
  if (!started) SetLabControlsEnabled(true);
}

void LabScreen::Impl::SetLabControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxPgCarMovimento, SpinBoxPgCarTempo,
                                                    TrackBarLabProgCarCurve, TrackBarLabProgCarVel,
                                                    RctLabPlayOnce, RctLabOut, BtEvtAdd, LVEvents})
    w->setEnabled(enabled);
  RctLabPlayOnce->SetFill(enabled ? kGreen : kRed);
  // The run's own "STOP" while it lasts.
  BtLabStop->setVisible(!enabled);
  if (enabled) progress->stopped();
}

LabScreen::LabScreen(link::KitSession& session, link::KitEndpoint& endpoint,
                     const link::Timing& timing, LabShellHooks hooks, QObject* parent)
    : QObject(parent),
      d(std::make_unique<Impl>(this, session, endpoint, timing, std::move(hooks))) {
  // An idle player until a lab is opened.
  d->Labs = std::make_unique<TLabs>(
      session.UiSender(), [this](uint32_t& t) { d->SendAllLabEvents(t); },
      [this](bool s) { d->UpdateBtLabPlay(s); }, [this](bool s) { d->UpdateBtLabPlayLoop(s); });
  session.Labs = d->Labs.get();
}

LabScreen::~LabScreen() {
  d->progRun.reset();  // interrupts a step and joins the worker
  if (d->session.Labs == d->Labs.get()) d->session.Labs = nullptr;
  delete d->filesPage.data();
  delete d->eventsPage.data();
}

QWidget* LabScreen::LabFilesPage() { return d->filesPage; }
QWidget* LabScreen::LabEventsPage() { return d->eventsPage; }

void LabScreen::AttachDatabase(store::TDMdatabase* db) {
  d->FDQry.reset();
  d->FDQryAux.reset();
  d->db = db;
  // Without a database yet the pages ask again when the user opens them.
  if (!db || !db->HasDatabase()) return;
  d->FDQry = db->getFDQuery();
  d->FDQryAux = db->getFDQuery();
}

void LabScreen::OpenLabActivity(int labType) { d->OpenLabActivity(labType); }
void LabScreen::ImportLabFiles(const QStringList& paths) { d->ImportLabFiles(paths); }
void LabScreen::AcceptLabFileDrops(QWidget* window) {
  new LabFileDrop(window, [this](const QStringList& paths) { d->ImportLabFiles(paths); });
}
void LabScreen::ReloadLists() {
  if (!d->db || !d->FDQry) return;
  d->FillLabFilesList(d->session.LabType);
  d->FillEventsList();
}
void LabScreen::SetLabFileNaming(bool on) { d->SetLabFileNaming(on); }
bool LabScreen::DeleteKeyPressed() { return d->DeleteKeyPressed(); }
void LabScreen::ExitLabs() {
  if (d->Labs) d->Labs->Exit();
}
bool LabScreen::Busy() const { return d->progRun->Busy(); }
void LabScreen::EndProgCarRun() { d->progRun->End(); }

}  // namespace kubrio::labs
