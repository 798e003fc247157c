#include "firmware/UFormFirmware.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "firmware/FirmwareCatalogue.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "widgets/ULoading.h"
#include "widgets/UiThread.h"

namespace kubrio::firmware {
namespace {

constexpr int kWidth = 404;
constexpr int kHeight = 594;
constexpr int kMemoMaxLines = 10000;  // a module printing for hours must not fill the memory

const QString kPlaceholder = QStringLiteral("Seleciona a Com");

QString AsMemoLine(QString text) {
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  text.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return text;
}

}  // namespace

TFrmFirmware::TFrmFirmware(TFrmFirmwareNeeds needs, QWidget* parent)
    : QDialog(parent), FNeeds(std::move(needs)) {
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
  FormCreate();
}

TStoredFirmware TFrmFirmware::ReadStoredFirmware(store::TDMdatabase& database, int model) {
  namespace schema = store::schema;
  std::unique_ptr<store::TFDQuery> query = database.getFDQuery();
  TStoredFirmware row;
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

void TFrmFirmware::FormCreate() {
  setObjectName(QStringLiteral("FrmFirmware"));
  setWindowTitle(QStringLiteral("Atualizador de firmware"));
  setModal(true);
  resize(kWidth, kHeight);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo->setMaximumBlockCount(kMemoMaxLines);
  Memo->setAccessibleName(QStringLiteral("Console"));
  Memo->viewport()->installEventFilter(this);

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

  grid->addWidget(BtCheckUpdate, 0, 0);
  grid->addWidget(CbUART, 0, 1);
  grid->addWidget(BtRecord, 1, 0);
  grid->addWidget(LytUART, 1, 1);
  grid->addWidget(BtFlashErase, 2, 0);

  PbDownload = new QProgressBar(this);
  PbDownload->setObjectName(QStringLiteral("PbDownload"));
  PbDownload->setAccessibleName(QStringLiteral("Download"));
  PbDownload->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(Memo, 1);
  column->addWidget(PbDownload);
  column->addWidget(GPLButtons);

  connect(BtCheckUpdate, &QPushButton::clicked, this, &TFrmFirmware::BtCheckUpdateClick);
  connect(BtRecord, &QPushButton::clicked, this, &TFrmFirmware::BtRecordClick);
  connect(BtUART, &QToolButton::clicked, this, &TFrmFirmware::BtUARTClick);
  connect(BtFlashErase, &QPushButton::clicked, this, &TFrmFirmware::BtFlashEraseClick);

  FCPDrv = new TSerialConsole(this);
  connect(FCPDrv, &TSerialConsole::DataReceived, this, &TFrmFirmware::CommReceiveData);
  connect(FCPDrv, &TSerialConsole::ConnectionLost, this, [this] {
    SetUartButton(false);
    UpdateMemo(QStringLiteral("UART Desconectada"));
  });
  SetUartButton(false);

  FEsptool = new TEsptoolRunner(this);
  connect(FEsptool, &TEsptoolRunner::Output, this, &TFrmFirmware::UpdateMemo);
  connect(FEsptool, &TEsptoolRunner::StartFailed, this, [this](int code, const QString& text) {
    EsptoolEnded({QStringLiteral("Erro: %1 - %2").arg(code).arg(text)});
  });
  connect(FEsptool, &TEsptoolRunner::Finished, this, [this](int status, bool crashed) {
    EsptoolEnded(status == 0 && !crashed ? QStringList{FSuccessText}
                                         : FailureLines(status, crashed, FEsptool->ErrorLines()));
  });

  CbUART->addItem(kPlaceholder);
  CreateUpdater();
}

void TFrmFirmware::CreateUpdater() {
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
          if (total > 0) bar->setValue(static_cast<int>(received * 100 / total));
          bar->setFormat(file + QStringLiteral(" %p%"));
          bar->show();
        },
        Qt::QueuedConnection);
  };
  hooks.Finished = [bar = PbDownload] {
    QMetaObject::invokeMethod(bar, [bar] { bar->hide(); }, Qt::QueuedConnection);
  };
  FUpdater = std::make_unique<TFirmwareUpdater>(*FNeeds.Database, *FNeeds.Rest, std::move(hooks));
}

void TFrmFirmware::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFrmFirmware::FormShow() {
  ClearMemo();
  try {
    CheckUpdates();
  } catch (const std::exception&) {  // the check reports through the memo; nothing to add here
  }
  LoadSerialPorts();
  FComState = TComState::csNone;
}

bool TFrmFirmware::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    MemoDblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmFirmware::UpdateMemo(const QString& text) {
  widgets::RunOnUiThread([&] { Memo->appendPlainText(AsMemoLine(text)); });
}

void TFrmFirmware::ClearMemo() {
  widgets::RunOnUiThread([&] { Memo->clear(); });
}

void TFrmFirmware::MemoDblClick() { Memo->clear(); }

QStringList TFrmFirmware::MemoLines() const {
  QStringList lines;
  if (Memo->document()->isEmpty()) return lines;
  for (QTextBlock b = Memo->document()->begin(); b.isValid(); b = b.next()) {
    lines << b.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
  }
  return lines;
}

void TFrmFirmware::LoadSerialPorts() {
  const QStringList ports = FNeeds.ListPorts ? FNeeds.ListPorts() : TSerialConsole::SystemPorts();
  CbUART->clear();
  CbUART->addItem(kPlaceholder);
  CbUART->addItems(ports);
  CbUART->setCurrentIndex(0);
}

bool TFrmFirmware::PortChosen() const { return CbUART->currentIndex() > 0; }

void TFrmFirmware::SetUartButton(bool connected) {
  BtUART->setProperty("StyleLookup", connected ? QStringLiteral("stoptoolbutton")
                                               : QStringLiteral("playtoolbutton"));
  BtUART->setIcon(style()->standardIcon(connected ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  BtUART->setAccessibleName(connected ? QStringLiteral("Desconectar UART")
                                      : QStringLiteral("Conectar UART"));
  BtUART->setToolTip(BtUART->accessibleName());
}

void TFrmFirmware::BtUARTClick() {
  if (FEsptool->Running()) return;  // the port belongs to esptool until it ends
  if (!PortChosen() || FCPDrv->Connected()) {
    FCPDrv->Disconnect();
    SetUartButton(false);
    UpdateMemo(QStringLiteral("UART Desconectada"));
    return;
  }
  ConnectConsole(CbUART->currentText());
}

void TFrmFirmware::ConnectConsole(const QString& path) {
  if (FCPDrv->Connect(path)) {
    UpdateMemo(QStringLiteral("Conectado na ") + path);
    SetUartButton(true);
  } else {
    UpdateMemo(QStringLiteral("Não foi possível conectar na ") + path);
    SetUartButton(false);
  }
}

void TFrmFirmware::CommReceiveData(const QByteArray& chunk) {
  if (FComState != TComState::csNone) return;
  UpdateMemo(QStringLiteral("raw: ") + QString::fromLatin1(chunk));
}

bool TFrmFirmware::IsInternetAvailable() const {
  return FNeeds.IsKubrioConnection && FNeeds.IsConnectedToInternet &&
         !FNeeds.IsKubrioConnection() && FNeeds.IsConnectedToInternet();
}

void TFrmFirmware::BtCheckUpdateClick() { CheckUpdates(); }

void TFrmFirmware::CheckUpdates() {
  if (FUpdater) FUpdater->CheckUpdates();
}

void TFrmFirmware::BtFlashEraseClick() {
  FComState = TComState::csFmwUpdt;
  if (!PortChosen()) {
    UpdateMemo(QStringLiteral("Selecione a COM que está conectada no módulo Kubrio"));
    return;
  }
  UpdateMemo(QStringLiteral("Limpando a flash. Aguarde ..."));
  RunEsptool(EraseArguments(CbUART->currentText()), EraseWorkingDir(FNeeds.WorkDir),
             QStringLiteral("Concluído com sucesso."));
}

void TFrmFirmware::BtRecordClick() {
  FComState = TComState::csFmwUpdt;
  if (!PortChosen()) {
    UpdateMemo(QStringLiteral("Selecione a COM que está conectada no módulo Kubrio"));
    return;
  }
  TStoredFirmware row;
  try {
    if (FNeeds.ReadStoredFirmware) row = FNeeds.ReadStoredFirmware(kKitBoardModel);
  } catch (const std::exception& e) {  // the database's own text, e.g. no database at all
    UpdateMemo(QString::fromUtf8(e.what()));
    return;
  }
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
  RunEsptool(WriteArguments(CbUART->currentText(), row.filepath), WriteWorkingDir(FNeeds.WorkDir),
             QStringLiteral("Gravação concluída"));
}

void TFrmFirmware::RunEsptool(const QStringList& arguments, const QString& workingDir,
                              const QString& successText) {
  if (FEsptool->Running()) {
    UpdateMemo(QStringLiteral("Aguarde: o esptool ainda está em execução."));
    return;
  }
  TEsptoolCommand command;
  try {
    const QString configured = FNeeds.EsptoolPath ? FNeeds.EsptoolPath() : ConfiguredEsptoolPath();
    command = FindEsptool(FNeeds.WorkDir, configured);
  } catch (const TEsptoolNotFound& e) {
    UpdateMemo(QString::fromStdString(e.what()));
    return;
  }
  // esptool needs the port to itself.
  if (FCPDrv->Connected()) {
    FReleasedPort = FCPDrv->PortPath();
    FCPDrv->Disconnect();
    SetUartButton(false);
    UpdateMemo(QStringLiteral("Porta %1 liberada para o esptool").arg(FReleasedPort));
  }
  FSuccessText = successText;
  SetSerialControlsEnabled(false);
  FEsptool->Start(command, arguments, workingDir);
}

void TFrmFirmware::SetSerialControlsEnabled(bool enabled) {
  CbUART->setEnabled(enabled);
  BtUART->setEnabled(enabled);
}

void TFrmFirmware::EsptoolEnded(const QStringList& outcome) {
  for (const QString& line : outcome) UpdateMemo(line);
  SetSerialControlsEnabled(true);
  // The module restarts after esptool; what it prints now is worth seeing.
  FComState = TComState::csNone;
  const QString port = std::exchange(FReleasedPort, QString());
  if (!port.isEmpty() && !FCPDrv->Connected()) ConnectConsole(port);
}

}  // namespace kubrio::firmware
