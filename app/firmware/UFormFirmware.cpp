/*
 * Runs the firmware window: a serial console, the catalogue check, and writing or erasing a
 * module's flash through esptool. The console and esptool take turns on the port: StartFlash
 * closes FCPDrv and notes its path in FReleasedPort, and EsptoolEnded takes the port back. A job
 * moves FFlashState from Idle to Preparing while FProbe asks for the tool's version, then to
 * Running in RunFlash; once past the handover, it ends through EsptoolEnded. FPortCheck polls
 * device files while a connection, a job or a pending reconnect needs it. Messages go through
 * UpdateMemo, which feeds both the console and the open log.
 */
#include "firmware/UFormFirmware.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstring>
#include <optional>

#include "firmware/ConsoleView.h"
#include "firmware/EsptoolProbe.h"
#include "firmware/FlashPanel.h"
#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "widgets/ULoading.h"
#include "widgets/UiThread.h"

namespace kubrio::firmware {
namespace {

constexpr int kWidth = 404;
constexpr int kHeight = 594;

// This text is row 0 of the port list and also means "no port chosen": ChosenPort turns it into an
// empty string.
const QString kPlaceholder = QStringLiteral("Seleciona a Com");

// The port list's second column: what the system says about the device and why it may fail.
QString PortNote(const PortInfo& port, bool busy) {
  // Joining a list leaves no stray separators: a "USB Serial" device in use gives "USB Serial · em
  // uso por outro programa", and a port with nothing to say gives an empty note.
  QStringList parts;
  if (!port.description.isEmpty()) parts << port.description;
  if (!port.mayOpen) parts << QStringLiteral("sem permissão");
  if (busy) parts << QStringLiteral("em uso por outro programa");
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

TFrmFirmware::TFrmFirmware(TFrmFirmwareNeeds needs, QWidget* parent)
    : QDialog(parent), FNeeds(std::move(needs)) {
  // The database only fills what the caller left empty, so values passed in win. The reader keeps
  // the raw pointer, so the database must live as long as the form can call it.
  if (FNeeds.Database != nullptr) {
    store::TDMdatabase* database = FNeeds.Database;
    if (FNeeds.WorkDir.isEmpty()) {
      FNeeds.WorkDir = QString::fromStdString(database->WorkDir().string());
    }
    if (!FNeeds.ReadStoredFirmware) {
      FNeeds.ReadStoredFirmware = [database](int model) {
        return ReadStoredFirmware(*database, model);
      };
    }
  }
  // Comes after the block above because WorkDir may have been filled there. A WorkDir of "/data"
  // gives "/data/Logs"; without one LogDir stays empty and ConnectConsole opens no log.
  if (FNeeds.LogDir.isEmpty() && !FNeeds.WorkDir.isEmpty()) {
    FNeeds.LogDir = QDir(FNeeds.WorkDir).filePath(QStringLiteral("Logs"));
  }
  FormCreate();
}

TStoredFirmware TFrmFirmware::ReadStoredFirmware(store::TDMdatabase& database, int model) {
  namespace schema = store::schema;
  std::unique_ptr<store::TFDQuery> query = database.getFDQuery();
  TStoredFirmware row;
  // The columns are read only when a row matched. Otherwise the caller gets Match with no data,
  // and BtRecordClick tells the user to fetch the firmware first.
  row.Match = store::SelectWhereInt(*query, schema::kTabFirmwares, schema::kModel, model);
  if (row.Match > 0) {
    row.Data = query->AsQString(schema::kData);
    row.filepath = query->AsQString(schema::kFilepath);
  }
  query->Close();
  return row;
}

TFrmFirmware::~TFrmFirmware() {
  // A running check calls back into the memo; it must end while the widgets still exist.
  FUpdater.reset();
}

// The order matters: BuildControls creates the widgets that the later steps use. CreateUpdater in
// particular copies widget pointers into its hooks, and would copy nulls if it ran first.
void TFrmFirmware::FormCreate() {
  setObjectName(QStringLiteral("FrmFirmware"));
  setWindowTitle(QStringLiteral("Atualizador de firmware"));
  setModal(true);
  resize(kWidth, kHeight);
  BuildControls();

  FCPDrv = new TSerialConsole(this);
  connect(FCPDrv, &TSerialConsole::DataReceived, this, &TFrmFirmware::CommReceiveData);
  connect(FCPDrv, &TSerialConsole::ConnectionLost, this,
          [this] { CableRemoved(FCPDrv->PortPath()); });
  SetUartButton(false);

  PortWatcher::Lister lister;
  if (FNeeds.ListPorts) {
    // A supplied lister knows only paths, so the other PortInfo fields get fixed values. When none
    // is supplied, the empty function is passed on to PortWatcher.
    lister = [list = FNeeds.ListPorts] {
      QList<PortInfo> ports;
      for (const QString& path : list()) ports.append({path, {}, true});
      return ports;
    };
  }
  FWatcher = new PortWatcher(std::move(lister), FNeeds.PortPollInterval, this);
  connect(FWatcher, &PortWatcher::portsChanged, this, &TFrmFirmware::FillPortList);
  FPortCheck.setInterval(FNeeds.PortPollInterval);
  connect(&FPortCheck, &QTimer::timeout, this, &TFrmFirmware::CheckPorts);

  FEsptool = new TEsptoolRunner(this);
  connect(FEsptool, &TEsptoolRunner::Output, this, &TFrmFirmware::EsptoolLine);
  // A process that could not start ends the job here; one that ran ends it in the Finished handler
  // below.
  connect(FEsptool, &TEsptoolRunner::StartFailed, this, [this](int code, const QString& text) {
    EsptoolEnded({QStringLiteral("Erro: %1 - %2").arg(code).arg(text)});
  });
  connect(FEsptool, &TEsptoolRunner::Finished, this, [this](int status, bool crashed) {
    QStringList outcome;
    // Cancellation is tested first, because a process that was stopped may also report a crash or
    // a non-zero status and would then be shown as a failure.
    if (FEsptool->Cancelled()) {
      outcome = {QStringLiteral("Cancelado."), QString::fromUtf8(kMayNeedNewFlash)};
    } else if (status == 0 && !crashed) {
      outcome = {FJob.SuccessText};
    } else {
      outcome = FailureLines(status, crashed, FEsptool->ErrorLines());
      if (crashed) outcome << QString::fromUtf8(kMayNeedNewFlash);
    }
    EsptoolEnded(outcome);
  });
  FProbe = new EsptoolProbe(this);
  connect(FProbe, &EsptoolProbe::known, this, &TFrmFirmware::RunFlash);
  connect(FProbe, &EsptoolProbe::unknown, this, [this](const QString& reason) {
    // An answer that arrives after the user cancelled is dropped; otherwise the job would be ended
    // a second time.
    if (FFlashState != FlashState::Preparing) return;
    EsptoolEnded({QStringLiteral("Não foi possível saber a versão do esptool: ") + reason});
  });

  // FillPortList clears from row 1 on and counts on the placeholder being in row 0.
  FPortModel->appendRow(new QStandardItem(kPlaceholder));
  CreateUpdater();
}

void TFrmFirmware::BuildControls() {
  FConsole = new ConsoleView(this);
  FConsole->setSender(
      [this](const QByteArray& bytes, const QString& typed) { return SendLine(bytes, typed); });
  connect(FConsole, &ConsoleView::message, this, &TFrmFirmware::UpdateMemo);

  auto* statusRow = new QWidget(this);
  statusRow->setObjectName(QStringLiteral("LytCatalogueStatus"));
  auto* statusLayout = new QHBoxLayout(statusRow);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  LbCatalogueStatus = new QLabel(QStringLiteral("Catálogo ainda não consultado."), statusRow);
  LbCatalogueStatus->setObjectName(QStringLiteral("LbCatalogueStatus"));
  LbCatalogueStatus->setWordWrap(true);
  LbCatalogueStatus->setAccessibleName(QStringLiteral("Situação do catálogo"));
  BtStatusSettings = new QPushButton(QStringLiteral("Configurar"), statusRow);
  BtStatusSettings->setObjectName(QStringLiteral("BtStatusSettings"));
  BtStatusSettings->hide();
  statusLayout->addWidget(LbCatalogueStatus, 1);
  statusLayout->addWidget(BtStatusSettings);

  FFlash = new FlashPanel(this);
  connect(FFlash, &FlashPanel::cancelRequested, this, &TFrmFirmware::CancelFlash);

  GPLButtons = new QWidget(this);
  GPLButtons->setObjectName(QStringLiteral("GPLButtons"));
  GPLButtons->setFixedHeight(150);
  auto* grid = new QGridLayout(GPLButtons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  for (int row = 0; row < 3; ++row) grid->setRowStretch(row, 1);

  BtCheckUpdate = new QPushButton(QStringLiteral("Buscar atualizações"), GPLButtons);
  BtCheckUpdate->setObjectName(QStringLiteral("BtCheckUpdate"));
  CbUART = new QComboBox(GPLButtons);
  CbUART->setObjectName(QStringLiteral("CbUART"));
  CbUART->setAccessibleName(QStringLiteral("Porta serial"));
  CbUART->setEditable(true);  // virtual ports and network adapters are typed as device paths
  // Without this, Enter would add the typed path to FPortModel as a row of its own.
  CbUART->setInsertPolicy(QComboBox::NoInsert);
  // Column 0 holds the path, which is what the combo box shows and returns as text; column 1 holds
  // the note. The tree view is there because the standard popup list shows a single column.
  FPortModel = new QStandardItemModel(0, 2, CbUART);
  auto* portView = new QTreeView(CbUART);
  portView->setHeaderHidden(true);
  portView->setRootIsDecorated(false);
  portView->setAllColumnsShowFocus(true);
  CbUART->setModel(FPortModel);
  CbUART->setView(portView);
  portView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  BtRecord = new QPushButton(QStringLiteral("Gravar firmware"), GPLButtons);
  BtRecord->setObjectName(QStringLiteral("BtRecord"));
  LytUART = new QWidget(GPLButtons);
  LytUART->setObjectName(QStringLiteral("LytUART"));
  auto* uartRow = new QHBoxLayout(LytUART);
  uartRow->setContentsMargins(0, 0, 0, 0);
  uartRow->addStretch(1);
  BtUART = new QToolButton(LytUART);
  BtUART->setObjectName(QStringLiteral("BtUART"));
  BtUART->setFixedWidth(60);
  uartRow->addWidget(BtUART);
  BtFlashErase = new QPushButton(QStringLiteral("Limpar flash"), GPLButtons);
  BtFlashErase->setObjectName(QStringLiteral("BtFlashErase"));
  BtSettings = new QPushButton(QStringLiteral("Configurações"), GPLButtons);
  BtSettings->setObjectName(QStringLiteral("BtFwSettings"));

  grid->addWidget(BtCheckUpdate, 0, 0);
  grid->addWidget(CbUART, 0, 1);
  grid->addWidget(BtRecord, 1, 0);
  grid->addWidget(LytUART, 1, 1);
  grid->addWidget(BtFlashErase, 2, 0);
  grid->addWidget(BtSettings, 2, 1);

  PbDownload = new QProgressBar(this);
  PbDownload->setObjectName(QStringLiteral("PbDownload"));
  PbDownload->setAccessibleName(QStringLiteral("Download"));
  PbDownload->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(FConsole, 1);
  column->addWidget(statusRow);
  column->addWidget(FFlash);
  column->addWidget(PbDownload);
  column->addWidget(GPLButtons);

  connect(BtCheckUpdate, &QPushButton::clicked, this, &TFrmFirmware::BtCheckUpdateClick);
  connect(BtRecord, &QPushButton::clicked, this, &TFrmFirmware::BtRecordClick);
  connect(BtUART, &QToolButton::clicked, this, &TFrmFirmware::BtUARTClick);
  connect(BtFlashErase, &QPushButton::clicked, this, &TFrmFirmware::BtFlashEraseClick);
  connect(BtSettings, &QPushButton::clicked, this, &TFrmFirmware::BtSettingsClick);
  connect(BtStatusSettings, &QPushButton::clicked, this, &TFrmFirmware::BtSettingsClick);
  // Enter in the port field connects to what was typed.
  connect(CbUART->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    // Enter never disconnects: on an open connection BtUARTClick would act as the stop button.
    if (!FCPDrv->Connected()) BtUARTClick();
  });
  // Enter in the send line or the port field acts there, never on a button of the window.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  connect(CbUART, &QComboBox::currentIndexChanged, this,
          [this](int index) { CbUART->setToolTip(FPortModel->index(index, 1).data().toString()); });
}

void TFrmFirmware::CreateUpdater() {
  // Without a database or a REST client FUpdater stays null, which CheckUpdates and
  // CatalogueCheckRunning both allow for.
  if (FNeeds.Database == nullptr || FNeeds.Rest == nullptr) return;
  TFirmwareHooks hooks;
  hooks.UpdateMemo = [this](const QString& line) { UpdateMemo(line); };
  hooks.ClearMemo = [this] { ClearMemo(); };
  // Queued to the widgets themselves: a call still in flight when the window goes is dropped.
  hooks.SetRecordEnabled = [record = BtRecord](bool enabled) {
    QMetaObject::invokeMethod(
        record, [record, enabled] { record->setEnabled(enabled); }, Qt::QueuedConnection);
  };
  hooks.ShowBusy = [this](const QString& text) { widgets::TLoading::Show(this, text); };
  hooks.HideBusy = [] { widgets::TLoading::Hide(); };
  hooks.IsKubrioConnection = FNeeds.IsKubrioConnection;
  hooks.IsConnectedToInternet = FNeeds.IsConnectedToInternet;
  hooks.DownloadProgress = [bar = PbDownload](const QString& file, qint64 received, qint64 total) {
    QMetaObject::invokeMethod(
        bar,
        [bar, file, received, total] {
          // Percent keeps the values inside int for large files; no total means busy.
          bar->setRange(0, total > 0 ? 100 : 0);
          // Multiplying first keeps the integer division useful: 3,000,000 of 12,000,000 bytes
          // gives 25, while received / total would stay 0 until the end.
          if (total > 0) bar->setValue(static_cast<int>(received * 100 / total));
          bar->setFormat(file + QStringLiteral(" %p%"));
          bar->show();
        },
        Qt::QueuedConnection);
  };
  hooks.Finished = [bar = PbDownload] {
    QMetaObject::invokeMethod(bar, [bar] { bar->hide(); }, Qt::QueuedConnection);
  };
  hooks.Outcome = [label = LbCatalogueStatus, this](const CheckOutcome& outcome) {
    QMetaObject::invokeMethod(
        label, [this, outcome] { ShowOutcome(outcome); }, Qt::QueuedConnection);
  };
  FUpdater = std::make_unique<TFirmwareUpdater>(*FNeeds.Database, *FNeeds.Rest, std::move(hooks));
}

void TFrmFirmware::ShowOutcome(const CheckOutcome& outcome) {
  LbCatalogueStatus->setText(QTime::currentTime().toString(QStringLiteral("HH:mm ")) +
                             CheckOutcomeText(outcome));
  // The settings shortcut appears only for an outcome that the settings can cure.
  BtStatusSettings->setVisible(outcome.kind == CheckOutcome::Kind::NotConfigured);
}

// open() returns at once, so what follows a save hangs on the saved signal. The dialog deletes
// itself on closing, whether it was saved or cancelled.
void TFrmFirmware::BtSettingsClick() {
  auto* dialog = new SettingsDialog(FNeeds.WorkDir, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SettingsDialog::saved, this, [this] {
    // The visible shortcut means the last check lacked its settings. In other cases the status
    // line still tells a real outcome and is left as it is.
    if (BtStatusSettings->isVisible()) {
      LbCatalogueStatus->setText(
          QStringLiteral("Configurações salvas: clique em Buscar atualizações."));
      BtStatusSettings->hide();
    }
  });
  dialog->open();
}

void TFrmFirmware::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // They must not clear the console or start another catalogue check.
  if (!event->spontaneous()) FormShow();
}

void TFrmFirmware::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) FWatcher->stop();
}

void TFrmFirmware::FormShow() {
  // Cleared before the check starts, so that the lines the check writes stay on screen.
  ClearMemo();
  try {
    CheckUpdates();
  } catch (const std::exception&) {  // the check reports through the memo; nothing to add here
  }
  LoadSerialPorts();
  FWatcher->start();
  FComState = TComState::csNone;
}

void TFrmFirmware::UpdateMemo(const QString& text) {
  // The lambda holds `text` by reference, so it has to finish before this call returns. This lets
  // other threads report through UpdateMemo.
  widgets::RunOnUiThread([&] {
    const QDateTime now = QDateTime::currentDateTime();
    FConsole->appendLine(text, now);
    // The failure goes straight to the console, because calling UpdateMemo again would try to
    // write to the same log.
    if (FLog.isOpen() && !FLog.write(now, text)) {
      FConsole->appendLine(QStringLiteral("Não foi possível gravar o log %1: %2. O console segue "
                                          "sem log.")
                               .arg(QDir::toNativeSeparators(FLog.filePath()), FLog.errorText()));
    }
  });
}

void TFrmFirmware::ClearMemo() {
  widgets::RunOnUiThread([&] { FConsole->clear(); });
}

void TFrmFirmware::MemoDblClick() { FConsole->clear(); }

QStringList TFrmFirmware::MemoLines() const { return FConsole->lines(); }

// Starts the list over: the ports already known appear at once and the choice returns to the
// placeholder. refresh() comes last, so a change it reports is merged by FillPortList into the
// reset list.
void TFrmFirmware::LoadSerialPorts() {
  FPortModel->removeRows(0, FPortModel->rowCount());
  FPortModel->appendRow(new QStandardItem(kPlaceholder));
  FillPortList(FWatcher->ports());
  CbUART->setCurrentIndex(0);
  FWatcher->refresh();
}

void TFrmFirmware::FillPortList(const QList<PortInfo>& ports) {
  // Keeps what the user chose or is typing; the rows change under it.
  const QString kept = CbUART->currentText();
  // While the user is typing, no row is selected even if the text matches one, since selecting
  // would replace the edit in progress.
  const bool typing = CbUART->lineEdit()->hasFocus() && CbUART->lineEdit()->isModified();
  // Rebuilding the rows would fire currentIndexChanged several times. As the signal is blocked,
  // the tooltip is set by hand at the end.
  const QSignalBlocker block(CbUART);
  FPortModel->removeRows(1, FPortModel->rowCount() - 1);
  for (const PortInfo& port : ports) {
    auto* path = new QStandardItem(port.path);
    auto* note = new QStandardItem(PortNote(port, FBusyPorts.contains(port.path)));
    path->setToolTip(note->text());
    FPortModel->appendRow({path, note});
  }
  // Three cases: a port that is still listed is selected again; a typed or vanished path stays as
  // free text with index -1; an empty text or the placeholder goes back to row 0.
  const int found = CbUART->findText(kept, Qt::MatchExactly);
  if (found >= 0 && !typing) {
    CbUART->setCurrentIndex(found);
  } else if (kept != kPlaceholder && !kept.isEmpty()) {
    CbUART->setCurrentIndex(-1);
    CbUART->setEditText(kept);
  } else {
    CbUART->setCurrentIndex(0);
  }
  // Free text has index -1, which is raised to 0. The placeholder row has no note, so the tooltip
  // becomes empty.
  CbUART->setToolTip(FPortModel->index(std::max(CbUART->currentIndex(), 0), 1).data().toString());
}

QString TFrmFirmware::ChosenPort() const {
  const QString text = CbUART->currentText().trimmed();
  return text == kPlaceholder ? QString() : text;
}

void TFrmFirmware::SetUartButton(bool connected) {
  BtUART->setProperty("StyleLookup", connected ? QStringLiteral("stoptoolbutton")
                                               : QStringLiteral("playtoolbutton"));
  BtUART->setIcon(style()->standardIcon(connected ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  BtUART->setAccessibleName(connected ? QStringLiteral("Desconectar UART")
                                      : QStringLiteral("Conectar UART"));
  BtUART->setToolTip(BtUART->accessibleName());
}

// With an open connection the click disconnects, whatever port is chosen now; moving from one port
// to another takes two clicks. With no port chosen it also takes the disconnect path.
void TFrmFirmware::BtUARTClick() {
  if (EsptoolRunning()) return;  // the port belongs to esptool until it ends
  const QString port = ChosenPort();
  if (port.isEmpty() || FCPDrv->Connected()) {
    DisconnectConsole(QStringLiteral("UART Desconectada"));
    return;
  }
  ConnectConsole(port);
}

// Opens the port and, once it is open, its log. On failure FReconnectPath is left alone, so
// CheckPorts can try again at its next tick. `quiet` silences the connection messages, since
// CheckPorts words its own, but a log that cannot be opened is still reported.
bool TFrmFirmware::ConnectConsole(const QString& path, bool quiet) {
  if (!FCPDrv->Connect(path)) {
    if (FCPDrv->LastProblem() == PortProblem::Busy) {
      // Marks the port as busy in the list until a later connection to it succeeds.
      FBusyPorts.insert(path);
      FillPortList(FWatcher->ports());
    }
    if (!quiet) {
      UpdateMemo(QStringLiteral("Não foi possível conectar na ") + path);
      UpdateMemo(FCPDrv->LastProblemText());
    }
    SetUartButton(false);
    return false;
  }
  FReconnectPath.clear();
  if (FBusyPorts.remove(path)) FillPortList(FWatcher->ports());
  FWatcher->watchPath(path);
  // One log per connection; the console goes on without one when it cannot be written.
  if (!FNeeds.LogDir.isEmpty()) {
    const QString problem =
        FLog.open(FNeeds.LogDir, path, QDateTime::currentDateTime(), LogLimitBytes());
    if (!problem.isEmpty()) UpdateMemo(problem + QStringLiteral(". O console segue sem log."));
  }
  // Comes after the log was opened, so the connection line is the log's as well as the console's.
  if (!quiet) UpdateMemo(QStringLiteral("Conectado na ") + path);
  SetUartButton(true);
  UpdatePortCheck();
  return true;
}

void TFrmFirmware::DisconnectConsole(const QString& line) {
  FCPDrv->Disconnect();
  // A disconnect through this path also gives up a pending reconnect; otherwise the port would
  // open again by itself.
  FReconnectPath.clear();
  SetUartButton(false);
  UpdateMemo(line);
  // Closed after UpdateMemo, so the closing line still reaches the log.
  FLog.close();
  UpdatePortCheck();
}

void TFrmFirmware::CableRemoved(const QString& path) {
  FCPDrv->Disconnect();
  SetUartButton(false);
  UpdateMemo(QStringLiteral("Cabo desconectado: a porta %1 sumiu. Ela será reconectada quando "
                            "voltar.")
                 .arg(path));
  FLog.close();
  // This sets it apart from DisconnectConsole: the remembered path makes CheckPorts reopen the
  // port when its device file returns. The flag below is reset so that each loss can report one
  // failed reopening.
  FReconnectPath = path;
  FReconnectFailSaid = false;
  UpdatePortCheck();
}

// Has to be called after a change to the connection, the reconnect path or the flash state. A
// running timer is not started again, as that would put off its next tick.
void TFrmFirmware::UpdatePortCheck() {
  const bool needed =
      FCPDrv->Connected() || !FReconnectPath.isEmpty() || FFlashState != FlashState::Idle;
  if (needed && !FPortCheck.isActive()) FPortCheck.start();
  if (!needed) FPortCheck.stop();
}

void TFrmFirmware::CheckPorts() {
  // A device file that vanished is an unplugged cable even when the port raised no error.
  if (FCPDrv->Connected()) {
    if (!QFileInfo::exists(FCPDrv->PortPath())) CableRemoved(FCPDrv->PortPath());
    return;
  }
  if (FFlashState != FlashState::Idle) {
    // Reported once per job through FFlashPortGone. The job is not ended here; that is left to
    // esptool's own exit. Returning afterwards also keeps the reconnect below from taking the port
    // during a job.
    if (!FFlashPortGone && !QFileInfo::exists(FJob.Port)) {
      FFlashPortGone = true;
      UpdateMemo(
          QStringLiteral("Cabo desconectado durante a gravação: a porta %1 sumiu.").arg(FJob.Port));
    }
    return;
  }
  if (FReconnectPath.isEmpty() || !QFileInfo::exists(FReconnectPath)) return;
  // A copy is needed: ConnectConsole takes the path by reference and clears FReconnectPath on
  // success, before the path is last used.
  const QString path = FReconnectPath;
  if (ConnectConsole(path, true)) {
    UpdateMemo(QStringLiteral("Cabo conectado de novo: reconectado na ") + path);
  } else if (!FReconnectFailSaid) {
    FReconnectFailSaid = true;  // keeps trying quietly: device permissions may come a moment later
    UpdateMemo(QStringLiteral("A porta %1 voltou, mas ainda não abriu: ").arg(path) +
               FCPDrv->LastProblemText());
  }
  UpdatePortCheck();
}

void TFrmFirmware::CommReceiveData(const QByteArray& chunk) {
  if (FComState != TComState::csNone) return;
  // Latin-1 turns every byte into one character, so binary data or a chunk cut at any point can
  // still be shown. A chunk is not necessarily a whole line.
  UpdateMemo(QStringLiteral("raw: ") + QString::fromLatin1(chunk));
}

// The result tells the console whether the line went out. The echo is written only after Send
// succeeded, so the memo shows no line as sent that was refused.
bool TFrmFirmware::SendLine(const QByteArray& bytes, const QString& typed) {
  if (!FCPDrv->Connected()) {
    UpdateMemo(QStringLiteral("Conecte a porta antes de enviar."));
    return false;
  }
  if (!FCPDrv->Send(bytes)) {
    UpdateMemo(QStringLiteral("Não foi possível enviar para ") + FCPDrv->PortPath());
    return false;
  }
  UpdateMemo(QStringLiteral("enviado: ") + typed);
  return true;
}

bool TFrmFirmware::IsInternetAvailable() const {
  // Both callbacks are tested before either is called, and a missing one counts as no internet. So
  // does a connection to the Kubrio network itself.
  return FNeeds.IsKubrioConnection && FNeeds.IsConnectedToInternet &&
         !FNeeds.IsKubrioConnection() && FNeeds.IsConnectedToInternet();
}

void TFrmFirmware::BtCheckUpdateClick() { CheckUpdates(); }

bool TFrmFirmware::CatalogueCheckRunning() const { return FUpdater && FUpdater->Running(); }

void TFrmFirmware::CheckUpdates() {
  if (FUpdater) FUpdater->CheckUpdates();
}

void TFrmFirmware::BtFlashEraseClick() {
  FComState = TComState::csFmwUpdt;
  const QString port = ChosenPort();
  if (port.isEmpty()) {
    UpdateMemo(QStringLiteral("Selecione a COM que está conectada no módulo Kubrio"));
    return;
  }
  if (EsptoolRunning()) {
    UpdateMemo(QStringLiteral("Aguarde: o esptool ainda está em execução."));
    return;
  }
  UpdateMemo(QStringLiteral("Limpando a flash. Aguarde ..."));
  // FirmwareFile stays empty, since an erase needs no image and StartFlash checks the image only
  // for a write.
  FlashJob job;
  job.Erase = true;
  job.Port = port;
  job.WorkingDir = EraseWorkingDir(FNeeds.WorkDir);
  job.SuccessText = QStringLiteral("Concluído com sucesso.");
  StartFlash(std::move(job));
}

void TFrmFirmware::BtRecordClick() {
  FComState = TComState::csFmwUpdt;
  const QString port = ChosenPort();
  if (port.isEmpty()) {
    UpdateMemo(QStringLiteral("Selecione a COM que está conectada no módulo Kubrio"));
    return;
  }
  if (EsptoolRunning()) {
    UpdateMemo(QStringLiteral("Aguarde: o esptool ainda está em execução."));
    return;
  }
  TStoredFirmware row;
  try {
    if (FNeeds.ReadStoredFirmware) row = FNeeds.ReadStoredFirmware(kKitBoardModel);
  } catch (const std::exception& e) {  // the database's own text, e.g. no database at all
    UpdateMemo(QString::fromUtf8(e.what()));
    return;
  }
  // The row must exist, its data must parse and its file name must pass the check before the memo
  // is cleared, so a refusal is added below the earlier lines and does not wipe them.
  if (row.Match <= 0) {
    UpdateMemo(QStringLiteral("Clique em buscar atualizações para baixar o firmware mais recente"));
    return;
  }
  std::optional<TNVFirmwares> entry;
  try {
    entry = TNVFirmwares::FromStoredData(row.Data);
  } catch (const std::exception&) {  // unreadable entry: the same answer as a missing one
  }
  // The stored name must stay a plain file name inside the Firmwares folder.
  if (!entry || !IsSafeFirmwareFileName(row.filepath)) {
    UpdateMemo(QStringLiteral("Erro ao carregar arquivo de firmware"));
    return;
  }
  ClearMemo();
  UpdateMemo(QStringLiteral("Firmware: ") + QString::number(entry->fmw_version));
  UpdateMemo(QStringLiteral("Data: ") + entry->fmw_date);
  UpdateMemo(QStringLiteral("Gravando firmware. Aguarde ..."));
  FlashJob job;
  job.Erase = false;
  job.Port = port;
  job.FirmwareFile = row.filepath;
  job.WorkingDir = WriteWorkingDir(FNeeds.WorkDir);
  job.SuccessText = QStringLiteral("Gravação concluída");
  StartFlash(std::move(job));
}

// Up to the handover a refusal just returns, leaving the console connected and the state Idle.
// After it, the port is released and the controls are disabled, so a failure has to go through
// EsptoolEnded to undo both.
void TFrmFirmware::StartFlash(FlashJob job) {
  // Pre-flight: everything that would only show up as an esptool failure minutes later.
  try {
    const QString configured = FNeeds.EsptoolPath ? FNeeds.EsptoolPath() : ConfiguredEsptoolPath();
    job.Command = FindEsptool(FNeeds.WorkDir, configured);
  } catch (const TEsptoolNotFound& e) {
    UpdateMemo(QString::fromStdString(e.what()));
    return;
  }
  // The code is an errno value, zero when nothing stands in the way; on Linux a program without
  // execute permission (EACCES) gives "Erro: 13 - " and the system's text.
  if (const int code = StartProblem(job.Command.Program); code != 0) {
    UpdateMemo(QStringLiteral("Erro: %1 - %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code))));
    return;
  }
  // The console's own open port is no problem: it is handed over below.
  const bool ours = FCPDrv->Connected() && FCPDrv->PortPath() == job.Port;
  if (const PortProblem problem = CheckPortDevice(job.Port);
      problem != PortProblem::None && !ours) {
    UpdateMemo(PortProblemText(problem, job.Port));
    return;
  }
  if (!job.Erase) {
    const QStringList problems = CheckFlashImage(FNeeds.WorkDir, KitFlashLayout(job.FirmwareFile));
    if (!problems.isEmpty()) {
      for (const QString& problem : problems) UpdateMemo(problem);
      return;
    }
  }
  // esptool needs the port to itself.
  if (FCPDrv->Connected()) {
    // The path is noted before disconnecting, for EsptoolEnded to reopen. It may differ from the
    // job's port: the console gives up whichever port it holds.
    FReleasedPort = FCPDrv->PortPath();
    FCPDrv->Disconnect();
    FLog.close();
    SetUartButton(false);
    UpdateMemo(QStringLiteral("Porta %1 liberada para o esptool").arg(FReleasedPort));
  }
  // The job and the state are set before the probes, because the handlers of FProbe ignore answers
  // outside Preparing and RunFlash reads FJob.
  FJob = std::move(job);
  FFlashState = FlashState::Preparing;
  FFlashPortGone = false;
  FUnknownProgressSaid = false;
  SetSerialControlsEnabled(false);
  FFlash->begin(QStringLiteral("Verificando o esptool..."));
  UpdatePortCheck();
  QString detail;
  // The trial opening has to follow the disconnect above, or the window's own connection could
  // make the port look busy.
  if (const PortProblem problem = ProbePortOpen(FJob.Port, &detail); problem != PortProblem::None) {
    EsptoolEnded({PortProblemText(problem, FJob.Port, detail)});
    return;
  }
  FProbe->start(FJob.Command);
}

void TFrmFirmware::RunFlash(const EsptoolVersion& version) {
  // A cancelled job is Idle by now, so a late version answer must not start esptool.
  if (FFlashState != FlashState::Preparing) return;
  const QStringList arguments = FJob.Erase ? EraseArguments(FJob.Port, version)
                                           : WriteArguments(FJob.Port, FJob.FirmwareFile, version);
  // The progress reader is told how many images to expect: none for an erase, otherwise the size
  // of the layout. The file name does not matter for the count, so it is left empty.
  FProgress = FlashProgress(FJob.Erase ? 0 : static_cast<int>(KitFlashLayout({}).size()));
  // Set before Start, so that a failure reported straight away can return the state to Idle
  // without being overwritten here.
  FFlashState = FlashState::Running;
  FFlash->showStep(
      {-1, QStringLiteral("esptool %1: iniciando...").arg(version.text()), false, false});
  FEsptool->Start(FJob.Command, arguments, FJob.WorkingDir);
}

// A line that is no step goes to the console only, and a step moves the bar. Progress in a known
// format stops there; in an unknown format it is also printed, after a notice given once per job.
void TFrmFirmware::EsptoolLine(const QString& line) {
  const std::optional<FlashStep> step = FProgress.read(line);
  if (step) FFlash->showStep(*step);
  if (step && step->unknownFormat && !FUnknownProgressSaid) {
    FUnknownProgressSaid = true;
    UpdateMemo(
        QStringLiteral("Progresso do esptool num formato desconhecido; ele segue aqui no "
                       "console."));
  }
  // Progress the bar shows would flood the console with a line per percent.
  if (step && step->progressLine && !step->unknownFormat) return;
  UpdateMemo(line);
}

void TFrmFirmware::CancelFlash() {
  // Nothing has been written yet, so the job can end on the spot once the probe is stopped.
  if (FFlashState == FlashState::Preparing) {
    FProbe->stop();
    EsptoolEnded({QStringLiteral("Cancelado antes de o esptool começar: nada foi gravado.")});
  } else if (FFlashState == FlashState::Running) {
    // A running esptool is only asked to stop. The job ends later through its Finished signal, and
    // the button is disabled meanwhile so the request is not repeated.
    FFlash->setCancellable(false);
    FFlash->showStep({-1, QStringLiteral("Cancelando..."), false, false});
    FEsptool->Cancel(FNeeds.CancelGrace);
  }
}

void TFrmFirmware::SetSerialControlsEnabled(bool enabled) {
  CbUART->setEnabled(enabled);
  BtUART->setEnabled(enabled);
  // The send row is looked up by object name inside the console, so a rename there has to be
  // repeated here.
  FConsole->findChild<QWidget*>(QStringLiteral("LytSend"))->setEnabled(enabled);
}

void TFrmFirmware::EsptoolEnded(const QStringList& outcome) {
  for (const QString& line : outcome) UpdateMemo(line);
  // Back to Idle before the port is reopened, so that UpdatePortCheck and CheckPorts see the
  // connection and no longer a job.
  FFlashState = FlashState::Idle;
  FFlash->finish();
  SetSerialControlsEnabled(true);
  // The module restarts after esptool; what it prints now is worth seeing.
  FComState = TComState::csNone;
  // Taking the path out of FReleasedPort means it is handed back once. It is empty when the
  // console was not connected at the start, and then no connection is made.
  const QString port = std::exchange(FReleasedPort, QString());
  if (!port.isEmpty() && !FCPDrv->Connected()) {
    if (QFileInfo::exists(port)) {
      ConnectConsole(port);
    } else {
      FReconnectPath = port;  // unplugged meanwhile: taken again when it is back
    }
  }
  // Needed even when nothing was reopened: with no connection and no pending reconnect, this stops
  // the polling that the job had started.
  UpdatePortCheck();
}

}  // namespace kubrio::firmware
