#include "firmware/FirmwareWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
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
#include <optional>

#include "firmware/ConsoleView.h"
#include "firmware/Esptool.h"
#include "firmware/FlashPanel.h"
#include "firmware/FlashSession.h"
#include "firmware/NamedComboBox.h"
#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"
#include "store/DataModule.h"
#include "store/FirmwareStore.h"
#include "widgets/BusyOverlay.h"
#include "widgets/ScreenFit.h"
#include "widgets/UiThread.h"

namespace kubrio::firmware {
namespace {

constexpr int kWidth = 404;
constexpr int kHeight = 594;

QString placeholder() { return FirmwareWindow::tr("Seleciona a Com"); }

// The port list's second column: what the system says about the device and why it may fail.
QString portNote(const PortInfo& port, bool busy) {
  QStringList parts;
  if (!port.description.isEmpty()) parts << port.description;
  if (!port.mayOpen) parts << FirmwareWindow::tr("sem permissão");
  if (busy) parts << FirmwareWindow::tr("em uso por outro programa");
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

FirmwareWindow::FirmwareWindow(FirmwareWindowNeeds needs, QWidget* parent)
    : QDialog(parent), needs_(std::move(needs)) {
  if (needs_.database != nullptr && needs_.workDir.isEmpty()) {
    needs_.workDir = QString::fromStdString(needs_.database->workDir().string());
  }
  if (needs_.logDir.isEmpty() && !needs_.workDir.isEmpty()) {
    needs_.logDir = QDir(needs_.workDir).filePath(QStringLiteral("Logs"));
  }
  buildWindow();
}

FirmwareWindow::~FirmwareWindow() {
  // A running check calls back into the memo; it must end while the widgets still exist.
  updater_.reset();
}

void FirmwareWindow::buildWindow() {
  setObjectName(QStringLiteral("FrmFirmware"));
  setWindowTitle(tr("Atualizador de firmware"));
  setModal(true);
  widgets::ScreenFit::apply(this, QSize(kWidth, kHeight));
  buildControls();

  serial_ = new SerialConsole(this);
  connect(serial_, &SerialConsole::dataReceived, this, &FirmwareWindow::showReceived);
  connect(serial_, &SerialConsole::connectionLost, this,
          [this] { cableRemoved(serial_->portPath()); });
  setUartButton(false);

  PortWatcher::Lister lister;
  if (needs_.listPorts) {
    lister = [list = needs_.listPorts] {
      QList<PortInfo> ports;
      for (const QString& path : list()) ports.append({path, {}, true});
      return ports;
    };
  }
  watcher_ = new PortWatcher(std::move(lister), needs_.portPollInterval, this);
  connect(watcher_, &PortWatcher::portsChanged, this, &FirmwareWindow::fillPortList);
  portCheck_.setInterval(needs_.portPollInterval);
  connect(&portCheck_, &QTimer::timeout, this, &FirmwareWindow::checkPorts);

  flashSession_ = new FlashSession(needs_.cancelGrace, this);
  connect(flashSession_, &FlashSession::line, this, &FirmwareWindow::updateMemo);
  connect(flashSession_, &FlashSession::step, flash_, &FlashPanel::showStep);
  connect(flashSession_, &FlashSession::cancelling, flash_,
          [panel = flash_] { panel->setCancellable(false); });
  connect(flashSession_, &FlashSession::ended, this, &FirmwareWindow::esptoolEnded);
  connect(flash_, &FlashPanel::cancelRequested, flashSession_, &FlashSession::cancel);

  portModel_->appendRow(new QStandardItem(placeholder()));
  createUpdater();
}

void FirmwareWindow::buildControls() {
  console_ = new ConsoleView(this);
  console_->setSender(
      [this](const QByteArray& bytes, const QString& typed) { return sendLine(bytes, typed); });
  connect(console_, &ConsoleView::message, this, &FirmwareWindow::updateMemo);

  auto* statusRow = new QWidget(this);
  statusRow->setObjectName(QStringLiteral("LytCatalogueStatus"));
  auto* statusLayout = new QHBoxLayout(statusRow);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  LbCatalogueStatus = new QLabel(statusRow);
  LbCatalogueStatus->setObjectName(QStringLiteral("LbCatalogueStatus"));
  LbCatalogueStatus->setWordWrap(true);
  LbCatalogueStatus->setAccessibleName(tr("Situação do catálogo"));
  setCatalogueStatus(tr("Catálogo ainda não consultado."));
  BtStatusSettings = new QPushButton(tr("Configurar"), statusRow);
  BtStatusSettings->setObjectName(QStringLiteral("BtStatusSettings"));
  BtStatusSettings->hide();
  statusLayout->addWidget(LbCatalogueStatus, 1);
  statusLayout->addWidget(BtStatusSettings);

  flash_ = new FlashPanel(this);

  GPLButtons = new QWidget(this);
  GPLButtons->setObjectName(QStringLiteral("GPLButtons"));
  GPLButtons->setFixedHeight(150);
  auto* grid = new QGridLayout(GPLButtons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  for (int row = 0; row < 3; ++row) grid->setRowStretch(row, 1);

  BtCheckUpdate = new QPushButton(tr("Buscar atualizações"), GPLButtons);
  BtCheckUpdate->setObjectName(QStringLiteral("BtCheckUpdate"));
  CbUART = new NamedComboBox(GPLButtons);
  CbUART->setObjectName(QStringLiteral("CbUART"));
  CbUART->setAccessibleName(tr("Porta serial"));
  CbUART->setEditable(true);  // virtual ports and network adapters are typed as device paths
  CbUART->setInsertPolicy(QComboBox::NoInsert);
  portModel_ = new QStandardItemModel(0, 2, CbUART);
  auto* portView = new QTreeView(CbUART);
  portView->setHeaderHidden(true);
  portView->setRootIsDecorated(false);
  portView->setAllColumnsShowFocus(true);
  CbUART->setModel(portModel_);
  CbUART->setView(portView);
  portView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  BtRecord = new QPushButton(tr("Gravar firmware"), GPLButtons);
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
  BtFlashErase = new QPushButton(tr("Limpar flash"), GPLButtons);
  BtFlashErase->setObjectName(QStringLiteral("BtFlashErase"));
  BtSettings = new QPushButton(tr("Configurações"), GPLButtons);
  BtSettings->setObjectName(QStringLiteral("BtFwSettings"));

  grid->addWidget(BtCheckUpdate, 0, 0);
  grid->addWidget(CbUART, 0, 1);
  grid->addWidget(BtRecord, 1, 0);
  grid->addWidget(LytUART, 1, 1);
  grid->addWidget(BtFlashErase, 2, 0);
  grid->addWidget(BtSettings, 2, 1);

  // A path wider than the port field is shown whole here, where it may wrap.
  LbPortPath = new QLabel(this);
  LbPortPath->setObjectName(QStringLiteral("LbPortPath"));
  LbPortPath->setWordWrap(true);
  LbPortPath->setAccessibleName(tr("Porta escolhida"));
  LbPortPath->hide();

  PbDownload = new QProgressBar(this);
  PbDownload->setObjectName(QStringLiteral("PbDownload"));
  PbDownload->setAccessibleName(tr("Download"));
  PbDownload->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(console_, 1);
  column->addWidget(statusRow);
  column->addWidget(flash_);
  column->addWidget(PbDownload);
  column->addWidget(GPLButtons);
  column->addWidget(LbPortPath);

  connect(BtCheckUpdate, &QPushButton::clicked, this, &FirmwareWindow::checkUpdates);
  connect(BtRecord, &QPushButton::clicked, this, &FirmwareWindow::flashFirmware);
  connect(BtUART, &QToolButton::clicked, this, &FirmwareWindow::toggleConsole);
  connect(BtFlashErase, &QPushButton::clicked, this, &FirmwareWindow::eraseFlash);
  connect(BtSettings, &QPushButton::clicked, this, &FirmwareWindow::openSettings);
  connect(BtStatusSettings, &QPushButton::clicked, this, &FirmwareWindow::openSettings);
  // Enter in the port field connects to what was typed.
  connect(CbUART->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (!serial_->connected()) toggleConsole();
  });
  // Enter in the send line or the port field acts there, never on a button of the window.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  connect(CbUART, &QComboBox::currentIndexChanged, this,
          [this](int index) { CbUART->setToolTip(portModel_->index(index, 1).data().toString()); });
  connect(CbUART, &QComboBox::editTextChanged, this, &FirmwareWindow::showWholePortPath);
  CbUART->installEventFilter(this);
}

void FirmwareWindow::createUpdater() {
  if (needs_.database == nullptr || needs_.rest == nullptr) return;
  CheckClient& client = *this;
  updater_ = std::make_unique<FirmwareUpdater>(*needs_.database, *needs_.rest, client);
}

bool FirmwareWindow::onKitNetwork() const {
  return needs_.isKubrioConnection && needs_.isKubrioConnection();
}

// Unknown without both answers of the monitor, and then no check starts.
bool FirmwareWindow::hasInternet() const {
  return needs_.isKubrioConnection && needs_.isConnectedToInternet &&
         needs_.isConnectedToInternet();
}

// Queued to the widgets themselves: a call still in flight when the window goes is dropped.
void FirmwareWindow::recordEnabled(bool enabled) {
  QMetaObject::invokeMethod(
      BtRecord, [record = BtRecord, enabled] { record->setEnabled(enabled); },
      Qt::QueuedConnection);
}

void FirmwareWindow::busyShown(const QString& text) { widgets::BusyOverlay::show(this, text); }

void FirmwareWindow::busyHidden() { widgets::BusyOverlay::hide(); }

void FirmwareWindow::downloadProgress(const QString& fileName, qint64 received, qint64 total) {
  QMetaObject::invokeMethod(
      PbDownload,
      [bar = PbDownload, fileName, received, total] {
        // Percent keeps the values inside int for large files; no total means busy.
        bar->setRange(0, total > 0 ? 100 : 0);
        if (total > 0) bar->setValue(static_cast<int>(received * 100 / total));
        bar->setFormat(fileName + QStringLiteral(" %p%"));
        bar->show();
      },
      Qt::QueuedConnection);
}

void FirmwareWindow::checkEnded() {
  QMetaObject::invokeMethod(
      PbDownload, [bar = PbDownload] { bar->hide(); }, Qt::QueuedConnection);
}

void FirmwareWindow::outcomeReported(const CheckOutcome& outcome) {
  QMetaObject::invokeMethod(
      LbCatalogueStatus, [this, outcome] { showOutcome(outcome); }, Qt::QueuedConnection);
}

void FirmwareWindow::showOutcome(const CheckOutcome& outcome) {
  setCatalogueStatus(QTime::currentTime().toString(QStringLiteral("HH:mm ")) +
                     checkOutcomeText(outcome));
  BtStatusSettings->setVisible(outcome.kind == CheckOutcome::Kind::NotConfigured);
}

// The label's name says what it is; screen readers read its text as the description.
void FirmwareWindow::setCatalogueStatus(const QString& text) {
  LbCatalogueStatus->setText(text);
  LbCatalogueStatus->setAccessibleDescription(text);
}

void FirmwareWindow::openSettings() {
  auto* dialog = new SettingsDialog(needs_.workDir, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SettingsDialog::saved, this, [this] {
    if (BtStatusSettings->isVisible()) {
      setCatalogueStatus(tr("Configurações salvas: clique em Buscar atualizações."));
      BtStatusSettings->hide();
    }
  });
  dialog->open();
}

void FirmwareWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) onShown();
}

void FirmwareWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) watcher_->stop();
}

void FirmwareWindow::onShown() {
  clearMemo();
  try {
    checkUpdates();
  } catch (const std::exception&) {  // the check reports through the memo; nothing to add here
  }
  loadSerialPorts();
  watcher_->start();
  serialUse_ = SerialUse::Console;
}

void FirmwareWindow::updateMemo(const QString& text) {
  widgets::runOnUiThread([&] {
    const QDateTime now = QDateTime::currentDateTime();
    console_->appendLine(text, now);
    if (!log_.isOpen()) return;
    switch (log_.write(now, text)) {
      case SessionLog::Written::Ok:
        break;
      case SessionLog::Written::NewFile: {
        const QString said = tr("O log %1 chegou a %2 KB; o console segue no log %3.")
                                 .arg(QFileInfo(log_.previousFilePath()).fileName())
                                 .arg(log_.fileLimit() / 1024)
                                 .arg(QDir::toNativeSeparators(log_.filePath()));
        console_->appendLine(said, now);
        log_.write(now, said);
        break;
      }
      case SessionLog::Written::Failed:
        console_->appendLine(log_.failureText() + tr(". O console segue sem log."), now);
        log_.close();
        break;
    }
  });
}

void FirmwareWindow::clearMemo() {
  widgets::runOnUiThread([&] { console_->clear(); });
}

QStringList FirmwareWindow::memoLines() const { return console_->lines(); }

void FirmwareWindow::loadSerialPorts() {
  portModel_->removeRows(0, portModel_->rowCount());
  portModel_->appendRow(new QStandardItem(placeholder()));
  fillPortList(watcher_->ports());
  CbUART->setCurrentIndex(0);
  watcher_->refresh();
}

// The popup is as wide as its widest row, so the marks beside a path can be read.
void FirmwareWindow::widenPortPopup() {
  QAbstractItemView* view = CbUART->view();
  int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int column = 0; column < portModel_->columnCount(); ++column) {
    width += view->sizeHintForColumn(column);
  }
  view->setMinimumWidth(width);
}

void FirmwareWindow::showWholePortPath() {
  const QString path = chosenPort();
  const QLineEdit* field = CbUART->lineEdit();
  const int room = field->contentsRect().width() - 4;  // QLineEdit's own side margins
  const bool cut = !path.isEmpty() && field->fontMetrics().horizontalAdvance(path) > room;
  if (cut) {
    // Break opportunities after each separator: a device path has no spaces.
    QString wrappable = path;
    for (const QChar separator : {u'/', u'-', u'_', u'.'}) {
      wrappable.replace(separator, QString(separator) + QChar(0x200B));
    }
    LbPortPath->setText(wrappable);
    LbPortPath->setAccessibleDescription(path);
  }
  LbPortPath->setVisible(cut);
}

bool FirmwareWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CbUART && event->type() == QEvent::Resize) showWholePortPath();
  return QDialog::eventFilter(watched, event);
}

void FirmwareWindow::fillPortList(const QList<PortInfo>& ports) {
  // Keeps what the user chose or is typing; the rows change under it.
  const QString kept = CbUART->currentText();
  const bool typing = CbUART->lineEdit()->hasFocus() && CbUART->lineEdit()->isModified();
  const QSignalBlocker block(CbUART);
  portModel_->removeRows(1, portModel_->rowCount() - 1);
  for (const PortInfo& port : ports) {
    auto* path = new QStandardItem(port.path);
    auto* note = new QStandardItem(portNote(port, busyPorts_.contains(port.path)));
    path->setToolTip(note->text());
    portModel_->appendRow({path, note});
  }
  const int found = CbUART->findText(kept, Qt::MatchExactly);
  if (found >= 0 && !typing) {
    CbUART->setCurrentIndex(found);
  } else if (kept != placeholder() && !kept.isEmpty()) {
    CbUART->setCurrentIndex(-1);
    CbUART->setEditText(kept);
  } else {
    CbUART->setCurrentIndex(0);
  }
  CbUART->setToolTip(portModel_->index(std::max(CbUART->currentIndex(), 0), 1).data().toString());
  widenPortPopup();
  showWholePortPath();
}

QString FirmwareWindow::chosenPort() const {
  const QString text = CbUART->currentText().trimmed();
  return text == placeholder() ? QString() : text;
}

void FirmwareWindow::setUartButton(bool connected) {
  BtUART->setProperty("StyleLookup", connected ? QStringLiteral("stoptoolbutton")
                                               : QStringLiteral("playtoolbutton"));
  BtUART->setIcon(style()->standardIcon(connected ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  BtUART->setAccessibleName(connected ? tr("Desconectar UART") : tr("Conectar UART"));
  BtUART->setToolTip(BtUART->accessibleName());
}

void FirmwareWindow::toggleConsole() {
  if (esptoolRunning()) return;  // the port belongs to esptool until it ends
  const QString port = chosenPort();
  if (port.isEmpty() || serial_->connected()) {
    disconnectConsole(tr("UART Desconectada"));
    return;
  }
  connectConsole(port);
}

bool FirmwareWindow::connectConsole(const QString& path, bool quiet) {
  if (!serial_->openConnection(path)) {
    if (serial_->lastProblem() == PortProblem::Busy) {
      busyPorts_.insert(path);
      fillPortList(watcher_->ports());
    }
    if (!quiet) {
      updateMemo(tr("Não foi possível conectar na ") + path);
      updateMemo(serial_->lastProblemText());
    }
    setUartButton(false);
    return false;
  }
  reconnectPath_.clear();
  if (busyPorts_.remove(path)) fillPortList(watcher_->ports());
  watcher_->watchPath(path);
  // One log per connection; the console goes on without one when it cannot be written.
  if (!needs_.logDir.isEmpty()) {
    const QString problem =
        log_.open(needs_.logDir, path, QDateTime::currentDateTime(), logLimitBytes());
    if (!problem.isEmpty()) updateMemo(problem + tr(". O console segue sem log."));
  }
  if (!quiet) updateMemo(tr("Conectado na ") + path);
  setUartButton(true);
  updatePortCheck();
  return true;
}

void FirmwareWindow::disconnectConsole(const QString& line) {
  serial_->closeConnection();
  reconnectPath_.clear();
  setUartButton(false);
  updateMemo(line);
  log_.close();
  updatePortCheck();
}

void FirmwareWindow::cableRemoved(const QString& path) {
  serial_->closeConnection();
  setUartButton(false);
  updateMemo(tr("Cabo desconectado: a porta %1 sumiu. Ela será reconectada quando "
                "voltar.")
                 .arg(path));
  log_.close();
  reconnectPath_ = path;
  reconnectFailSaid_ = false;
  updatePortCheck();
}

void FirmwareWindow::updatePortCheck() {
  const bool needed = serial_->connected() || !reconnectPath_.isEmpty() || esptoolRunning();
  if (needed && !portCheck_.isActive()) portCheck_.start();
  if (!needed) portCheck_.stop();
}

void FirmwareWindow::checkPorts() {
  // A device file that vanished is an unplugged cable even when the port raised no error.
  if (serial_->connected()) {
    if (!QFileInfo::exists(serial_->portPath())) cableRemoved(serial_->portPath());
    return;
  }
  if (esptoolRunning()) {
    const QString port = flashSession_->job().port;
    if (!flashPortGone_ && !QFileInfo::exists(port)) {
      flashPortGone_ = true;
      updateMemo(tr("Cabo desconectado durante a gravação: a porta %1 sumiu.").arg(port));
    }
    return;
  }
  if (reconnectPath_.isEmpty() || !QFileInfo::exists(reconnectPath_)) return;
  const QString path = reconnectPath_;
  if (connectConsole(path, true)) {
    updateMemo(tr("Cabo conectado de novo: reconectado na ") + path);
  } else if (!reconnectFailSaid_) {
    reconnectFailSaid_ = true;  // keeps trying quietly: device permissions may come a moment later
    updateMemo(tr("A porta %1 voltou, mas ainda não abriu: ").arg(path) +
               serial_->lastProblemText());
  }
  updatePortCheck();
}

void FirmwareWindow::showReceived(const QByteArray& chunk) {
  if (serialUse_ != SerialUse::Console) return;
  updateMemo(tr("raw: ") + QString::fromLatin1(chunk));
}

bool FirmwareWindow::sendLine(const QByteArray& bytes, const QString& typed) {
  if (!serial_->connected()) {
    updateMemo(tr("Conecte a porta antes de enviar."));
    return false;
  }
  if (!serial_->send(bytes)) {
    updateMemo(tr("Não foi possível enviar para %1: confira o cabo e conecte de novo.")
                   .arg(serial_->portPath()));
    return false;
  }
  updateMemo(tr("enviado: ") + typed);
  return true;
}

bool FirmwareWindow::isInternetAvailable() const {
  return needs_.isKubrioConnection && needs_.isConnectedToInternet &&
         !needs_.isKubrioConnection() && needs_.isConnectedToInternet();
}

bool FirmwareWindow::catalogueCheckRunning() const { return updater_ && updater_->running(); }

void FirmwareWindow::checkUpdates() {
  if (updater_) updater_->checkUpdates();
}

// The chosen port when esptool may start on it; otherwise empty, with the reason on the console.
QString FirmwareWindow::portForEsptool() {
  const QString port = chosenPort();
  if (port.isEmpty()) {
    updateMemo(tr("Selecione a COM que está conectada no módulo Kubrio"));
    return {};
  }
  if (esptoolRunning()) {
    updateMemo(tr("Aguarde: o esptool ainda está em execução."));
    return {};
  }
  return port;
}

// A refusal before esptool starts changes nothing: the console goes on showing and logging.
void FirmwareWindow::eraseFlash() {
  const QString port = portForEsptool();
  if (port.isEmpty()) return;
  updateMemo(tr("Limpando a flash. Aguarde ..."));
  FlashJob job;
  job.erase = true;
  job.port = port;
  startFlash(std::move(job));
}

void FirmwareWindow::flashFirmware() {
  const QString port = portForEsptool();
  if (port.isEmpty()) return;
  std::vector<store::FirmwareRow> rows;
  try {
    if (needs_.database) rows = store::FirmwareStore(*needs_.database).rowsOfModel(kKitBoardModel);
  } catch (const std::exception& e) {  // the database's own text, e.g. no database at all
    updateMemo(QString::fromUtf8(e.what()));
    return;
  }
  // Several rows of the kit's board: which one to flash is unknown, as when there is none.
  if (rows.size() != 1) {
    updateMemo(tr("Clique em buscar atualizações para baixar o firmware mais recente"));
    return;
  }
  const store::FirmwareRow& row = rows.front();
  std::optional<CatalogueEntry> entry;
  try {
    entry = CatalogueEntry::fromStoredData(row.data);
  } catch (const std::exception&) {  // unreadable entry: the same answer as a missing one
  }
  // The stored name must stay a plain file name inside the Firmwares folder.
  if (!entry || !isSafeFirmwareFileName(row.fileName)) {
    updateMemo(tr("Erro ao carregar arquivo de firmware"));
    return;
  }
  clearMemo();
  updateMemo(tr("Firmware: ") + QString::number(entry->fmw_version));
  updateMemo(tr("Data: ") + entry->fmw_date);
  updateMemo(tr("Gravando firmware. Aguarde ..."));
  FlashJob job;
  job.erase = false;
  job.port = port;
  job.firmwareFile = row.fileName;
  startFlash(std::move(job));
}

bool FirmwareWindow::esptoolRunning() const { return flashSession_->active(); }

void FirmwareWindow::startFlash(FlashJob job) {
  job.workDir = needs_.workDir;
  job.configuredEsptool = needs_.esptoolPath ? needs_.esptoolPath() : configuredEsptoolPath();
  job.portIsConsoles = serial_->connected() && serial_->portPath() == job.port;
  // A refusal leaves the console as it was.
  if (const QStringList problems = flashSession_->check(job); !problems.isEmpty()) {
    for (const QString& problem : problems) updateMemo(problem);
    return;
  }
  // esptool needs the port to itself.
  if (serial_->connected()) {
    releasedPort_ = serial_->portPath();
    serial_->closeConnection();
    log_.close();
    setUartButton(false);
    updateMemo(tr("Porta %1 liberada para o esptool").arg(releasedPort_));
  }
  serialUse_ = SerialUse::FirmwareUpdate;
  flashPortGone_ = false;
  setSerialControlsEnabled(false);
  flash_->begin(tr("Verificando o esptool..."));
  flashSession_->start(job);
  updatePortCheck();
}

void FirmwareWindow::setSerialControlsEnabled(bool enabled) {
  CbUART->setEnabled(enabled);
  BtUART->setEnabled(enabled);
  console_->findChild<QWidget*>(QStringLiteral("LytSend"))->setEnabled(enabled);
}

void FirmwareWindow::esptoolEnded(const QStringList& outcome) {
  for (const QString& line : outcome) updateMemo(line);
  flash_->finish();
  setSerialControlsEnabled(true);
  // The module restarts after esptool; what it prints now is worth seeing.
  serialUse_ = SerialUse::Console;
  const QString port = std::exchange(releasedPort_, QString());
  if (!port.isEmpty() && !serial_->connected()) {
    if (QFileInfo::exists(port)) {
      connectConsole(port);
    } else {
      reconnectPath_ = port;  // unplugged meanwhile: taken again when it is back
    }
  }
  updatePortCheck();
}

}  // namespace kubrio::firmware
