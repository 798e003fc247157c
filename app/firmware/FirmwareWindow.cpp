// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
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
#include "firmware/EsptoolCommand.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/FlashPanel.h"
#include "firmware/FlashSession.h"
#include "firmware/Settings.h"
#include "firmware/SettingsDialog.h"
#include "store/DataModule.h"
#include "store/FirmwareStore.h"
#include "widgets/BusyOverlay.h"
#include "widgets/NamedComboBox.h"
#include "widgets/ScreenFit.h"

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
  // A work folder given by the caller wins over the database's. This must come before the log
  // folder is derived, because that one is built from the result.
  if (needs_.database != nullptr && needs_.workDir.isEmpty()) {
    needs_.workDir = QString::fromStdString(needs_.database->workDir().string());
  }
  // With work folder "/x" the logs go to "/x/Logs". If both stay empty, connectConsole opens no
  // log at all.
  if (needs_.logDir.isEmpty() && !needs_.workDir.isEmpty()) {
    needs_.logDir = QDir(needs_.workDir).filePath(QStringLiteral("Logs"));
  }
  buildWindow();
}

// A running check is cancelled and joined; its signals still queued die with the window.
FirmwareWindow::~FirmwareWindow() { updater_.reset(); }

void FirmwareWindow::buildWindow() {
  setObjectName(QStringLiteral("FrmFirmware"));
  setWindowTitle(tr("Atualizador de firmware"));
  setModal(true);
  widgets::ScreenFit::apply(this, QSize(kWidth, kHeight));
  buildControls();

  PortWatcher::Lister lister;
  if (needs_.listPorts) {
    lister = [list = needs_.listPorts] {
      QList<PortInfo> ports;
      for (const QString& path : list()) ports.append({path, {}, true});
      return ports;
    };
  }
  consoleSession_ =
      new ConsoleSession(std::move(lister), needs_.portPollInterval, needs_.logDir, this);
  connect(consoleSession_, &ConsoleSession::lineAdded, console_, &ConsoleView::appendLine);
  connect(consoleSession_, &ConsoleSession::linesCleared, console_, &ConsoleView::clear);
  connect(consoleSession_, &ConsoleSession::connectedChanged, this, &FirmwareWindow::setUartButton);
  connect(consoleSession_, &ConsoleSession::busyPortsChanged, this,
          [this] { fillPortList(consoleSession_->watcher().ports()); });
  connect(&consoleSession_->watcher(), &PortWatcher::portsChanged, this,
          &FirmwareWindow::fillPortList);
  setUartButton(false);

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
  console_->setSender([this](const QByteArray& bytes, const QString& typed) {
    return consoleSession_->send(bytes, typed);
  });
  connect(console_, &ConsoleView::message, this, &FirmwareWindow::updateMemo);

  auto* statusRow = new QWidget(this);
  statusRow->setObjectName(QStringLiteral("LytCatalogueStatus"));
  auto* statusLayout = new QHBoxLayout(statusRow);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  catalogueStatusLabel_ = new QLabel(statusRow);
  catalogueStatusLabel_->setObjectName(QStringLiteral("LbCatalogueStatus"));
  catalogueStatusLabel_->setWordWrap(true);
  catalogueStatusLabel_->setAccessibleName(tr("Situação do catálogo"));
  setCatalogueStatus(tr("Catálogo ainda não consultado."));
  statusSettingsButton_ = new QPushButton(tr("Configurar"), statusRow);
  statusSettingsButton_->setObjectName(QStringLiteral("BtStatusSettings"));
  statusSettingsButton_->hide();
  statusLayout->addWidget(catalogueStatusLabel_, 1);
  statusLayout->addWidget(statusSettingsButton_);

  flash_ = new FlashPanel(this);

  buttonGrid_ = new QWidget(this);
  buttonGrid_->setObjectName(QStringLiteral("GPLButtons"));
  buttonGrid_->setFixedHeight(150);
  auto* grid = new QGridLayout(buttonGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  for (int row = 0; row < 3; ++row) grid->setRowStretch(row, 1);

  checkUpdatesButton_ = new QPushButton(tr("Buscar atualizações"), buttonGrid_);
  checkUpdatesButton_->setObjectName(QStringLiteral("BtCheckUpdate"));
  portBox_ = new widgets::NamedComboBox(buttonGrid_);
  portBox_->setObjectName(QStringLiteral("CbUART"));
  portBox_->setAccessibleName(tr("Porta serial"));
  portBox_->setEditable(true);  // virtual ports and network adapters are typed as device paths
  portBox_->setInsertPolicy(QComboBox::NoInsert);
  portModel_ = new QStandardItemModel(0, 2, portBox_);
  auto* portView = new QTreeView(portBox_);
  portView->setHeaderHidden(true);
  portView->setRootIsDecorated(false);
  portView->setAllColumnsShowFocus(true);
  portBox_->setModel(portModel_);
  portBox_->setView(portView);
  portView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  flashButton_ = new QPushButton(tr("Gravar firmware"), buttonGrid_);
  flashButton_->setObjectName(QStringLiteral("BtRecord"));
  uartRow_ = new QWidget(buttonGrid_);
  uartRow_->setObjectName(QStringLiteral("LytUART"));
  auto* uartRow = new QHBoxLayout(uartRow_);
  uartRow->setContentsMargins(0, 0, 0, 0);
  uartRow->addStretch(1);
  uartButton_ = new QToolButton(uartRow_);
  uartButton_->setObjectName(QStringLiteral("BtUART"));
  uartButton_->setFixedWidth(60);
  uartRow->addWidget(uartButton_);
  eraseButton_ = new QPushButton(tr("Limpar flash"), buttonGrid_);
  eraseButton_->setObjectName(QStringLiteral("BtFlashErase"));
  settingsButton_ = new QPushButton(tr("Configurações"), buttonGrid_);
  settingsButton_->setObjectName(QStringLiteral("BtFwSettings"));

  grid->addWidget(checkUpdatesButton_, 0, 0);
  grid->addWidget(portBox_, 0, 1);
  grid->addWidget(flashButton_, 1, 0);
  grid->addWidget(uartRow_, 1, 1);
  grid->addWidget(eraseButton_, 2, 0);
  grid->addWidget(settingsButton_, 2, 1);

  // A path wider than the port field is shown whole here, where it may wrap.
  portPathLabel_ = new QLabel(this);
  portPathLabel_->setObjectName(QStringLiteral("LbPortPath"));
  portPathLabel_->setWordWrap(true);
  portPathLabel_->setAccessibleName(tr("Porta escolhida"));
  portPathLabel_->hide();

  downloadBar_ = new QProgressBar(this);
  downloadBar_->setObjectName(QStringLiteral("PbDownload"));
  downloadBar_->setAccessibleName(tr("Download"));
  downloadBar_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(console_, 1);
  column->addWidget(statusRow);
  column->addWidget(flash_);
  column->addWidget(downloadBar_);
  column->addWidget(buttonGrid_);
  column->addWidget(portPathLabel_);

  connect(checkUpdatesButton_, &QPushButton::clicked, this, &FirmwareWindow::checkUpdates);
  connect(flashButton_, &QPushButton::clicked, this, &FirmwareWindow::flashFirmware);
  connect(uartButton_, &QToolButton::clicked, this, &FirmwareWindow::toggleConsole);
  connect(eraseButton_, &QPushButton::clicked, this, &FirmwareWindow::eraseFlash);
  connect(settingsButton_, &QPushButton::clicked, this, &FirmwareWindow::openSettings);
  connect(statusSettingsButton_, &QPushButton::clicked, this, &FirmwareWindow::openSettings);
  // Enter in the port field connects to what was typed.
  connect(portBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (!consoleSession_->connected()) toggleConsole();
  });
  // Enter in the send line or the port field acts there, never on a button of the window.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  connect(portBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    portBox_->setToolTip(portModel_->index(index, 1).data().toString());
  });
  connect(portBox_, &QComboBox::editTextChanged, this, &FirmwareWindow::showWholePortPath);
  portBox_->installEventFilter(this);
}

void FirmwareWindow::createUpdater() {
  if (needs_.database == nullptr || needs_.rest == nullptr) return;
  NetworkQuestions network;
  network.onKitNetwork = [this] {
    return needs_.isKubrioConnection && needs_.isKubrioConnection();
  };
  // Unknown without both answers of the monitor, and then no check starts.
  network.hasInternet = [this] {
    return needs_.isKubrioConnection && needs_.isConnectedToInternet &&
           needs_.isConnectedToInternet();
  };
  updater_ = std::make_unique<FirmwareUpdater>(*needs_.database, *needs_.rest, std::move(network));
  FirmwareUpdater* updater = updater_.get();
  // The check's thread emits and goes on; these run queued on the UI thread, in order.
  connect(updater, &FirmwareUpdater::memoLine, this, &FirmwareWindow::updateMemo);
  connect(updater, &FirmwareUpdater::memoCleared, this, &FirmwareWindow::clearMemo);
  connect(updater, &FirmwareUpdater::recordEnabled, flashButton_, &QPushButton::setEnabled);
  connect(updater, &FirmwareUpdater::busyShown, this,
          [this](const QString& text) { widgets::BusyOverlay::show(this, text); });
  connect(updater, &FirmwareUpdater::busyHidden, this, [] { widgets::BusyOverlay::hide(); });
  connect(updater, &FirmwareUpdater::downloadProgress, this, &FirmwareWindow::showDownloadProgress);
  // Queued also for a skipped check, which reports on this thread before checkUpdates returns.
  connect(updater, &FirmwareUpdater::outcomeReported, this, &FirmwareWindow::showOutcome,
          Qt::QueuedConnection);
  connect(updater, &FirmwareUpdater::checkEnded, this, [this] {
    downloadBar_->hide();
    checkRunning_ = false;
  });
}

void FirmwareWindow::showDownloadProgress(const QString& fileName, qint64 received, qint64 total) {
  // Percent keeps the values inside int for large files; no total means busy.
  downloadBar_->setRange(0, total > 0 ? 100 : 0);
  if (total > 0) downloadBar_->setValue(static_cast<int>(received * 100 / total));
  downloadBar_->setFormat(fileName + QStringLiteral(" %p%"));
  downloadBar_->show();
}

void FirmwareWindow::showOutcome(const CheckOutcome& outcome) {
  setCatalogueStatus(QTime::currentTime().toString(QStringLiteral("HH:mm ")) +
                     checkOutcomeText(outcome));
  statusSettingsButton_->setVisible(outcome.kind == CheckOutcome::Kind::NotConfigured);
}

// The label's name says what it is; screen readers read its text as the description.
void FirmwareWindow::setCatalogueStatus(const QString& text) {
  catalogueStatusLabel_->setText(text);
  catalogueStatusLabel_->setAccessibleDescription(text);
}

void FirmwareWindow::openSettings() {
  auto* dialog = new SettingsDialog(needs_.workDir, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SettingsDialog::saved, this, [this] {
    if (statusSettingsButton_->isVisible()) {
      setCatalogueStatus(tr("Configurações salvas: clique em Buscar atualizações."));
      statusSettingsButton_->hide();
    }
  });
  dialog->open();
}

void FirmwareWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, such as restoring a minimised window; they
  // must not clear the console or start another check.
  if (!event->spontaneous()) onShown();
}

void FirmwareWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) consoleSession_->watcher().stop();
}

void FirmwareWindow::onShown() {
  clearMemo();
  try {
    checkUpdates();
  } catch (const std::exception&) {  // the check reports through the memo; nothing to add here
  }
  loadSerialPorts();
  consoleSession_->watcher().start();
}

void FirmwareWindow::updateMemo(const QString& text) { consoleSession_->addLine(text); }

void FirmwareWindow::clearMemo() { consoleSession_->clearLines(); }

QStringList FirmwareWindow::memoLines() const { return console_->lines(); }

void FirmwareWindow::loadSerialPorts() {
  portModel_->removeRows(0, portModel_->rowCount());
  portModel_->appendRow(new QStandardItem(placeholder()));
  fillPortList(consoleSession_->watcher().ports());
  portBox_->setCurrentIndex(0);
  consoleSession_->watcher().refresh();
}

// The popup is as wide as its widest row, so the marks beside a path can be read.
void FirmwareWindow::widenPortPopup() {
  QAbstractItemView* view = portBox_->view();
  int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int column = 0; column < portModel_->columnCount(); ++column) {
    width += view->sizeHintForColumn(column);
  }
  view->setMinimumWidth(width);
}

void FirmwareWindow::showWholePortPath() {
  const QString path = chosenPort();
  const QLineEdit* field = portBox_->lineEdit();
  const int room = field->contentsRect().width() - 4;  // QLineEdit's own side margins
  const bool cut = !path.isEmpty() && field->fontMetrics().horizontalAdvance(path) > room;
  if (cut) {
    // Break opportunities after each separator: a device path has no spaces.
    QString wrappable = path;
    for (const QChar separator : {u'/', u'-', u'_', u'.'}) {
      wrappable.replace(separator, QString(separator) + QChar(0x200B));
    }
    portPathLabel_->setText(wrappable);
    portPathLabel_->setAccessibleDescription(path);
  }
  portPathLabel_->setVisible(cut);
}

bool FirmwareWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == portBox_ && event->type() == QEvent::Resize) showWholePortPath();
  return QDialog::eventFilter(watched, event);
}

void FirmwareWindow::fillPortList(const QList<PortInfo>& ports) {
  // Keeps what the user chose or is typing; the rows change under it.
  const QString kept = portBox_->currentText();
  const bool typing = portBox_->lineEdit()->hasFocus() && portBox_->lineEdit()->isModified();
  const QSignalBlocker block(portBox_);
  portModel_->removeRows(1, portModel_->rowCount() - 1);
  for (const PortInfo& port : ports) {
    auto* path = new QStandardItem(port.path);
    auto* note = new QStandardItem(portNote(port, consoleSession_->isBusy(port.path)));
    path->setToolTip(note->text());
    portModel_->appendRow({path, note});
  }
  const int found = portBox_->findText(kept, Qt::MatchExactly);
  if (found >= 0 && !typing) {
    portBox_->setCurrentIndex(found);
  } else if (kept != placeholder() && !kept.isEmpty()) {
    portBox_->setCurrentIndex(-1);
    portBox_->setEditText(kept);
  } else {
    portBox_->setCurrentIndex(0);
  }
  portBox_->setToolTip(
      portModel_->index(std::max(portBox_->currentIndex(), 0), 1).data().toString());
  widenPortPopup();
  showWholePortPath();
}

QString FirmwareWindow::chosenPort() const {
  const QString text = portBox_->currentText().trimmed();
  return text == placeholder() ? QString() : text;
}

void FirmwareWindow::setUartButton(bool connected) {
  uartButton_->setProperty("StyleLookup", connected ? QStringLiteral("stoptoolbutton")
                                                    : QStringLiteral("playtoolbutton"));
  uartButton_->setIcon(
      style()->standardIcon(connected ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  uartButton_->setAccessibleName(connected ? tr("Desconectar UART") : tr("Conectar UART"));
  uartButton_->setToolTip(uartButton_->accessibleName());
}

void FirmwareWindow::toggleConsole() {
  if (esptoolRunning()) return;  // the port belongs to esptool until it ends
  consoleSession_->toggle(chosenPort());
}

bool FirmwareWindow::isInternetAvailable() const {
  // Stricter than hasInternet: being on the kit's network gives false here whatever the internet
  // callback says. A missing callback gives false as well.
  return needs_.isKubrioConnection && needs_.isConnectedToInternet &&
         !needs_.isKubrioConnection() && needs_.isConnectedToInternet();
}

bool FirmwareWindow::catalogueCheckRunning() const { return checkRunning_; }

void FirmwareWindow::checkUpdates() {
  if (updater_ && updater_->checkUpdates()) checkRunning_ = true;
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
  updateMemo(tr("Firmware: ") + QString::number(entry->fmwVersion));
  updateMemo(tr("Data: ") + entry->fmwDate);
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
  job.portIsConsoles =
      consoleSession_->connected() && consoleSession_->serial().portPath() == job.port;
  // A refusal leaves the console as it was.
  if (const QStringList problems = flashSession_->check(job); !problems.isEmpty()) {
    for (const QString& problem : problems) updateMemo(problem);
    return;
  }
  consoleSession_->lendToEsptool(job.port);
  setSerialControlsEnabled(false);
  flash_->begin(tr("Verificando o esptool..."));
  flashSession_->start(job);
}

void FirmwareWindow::setSerialControlsEnabled(bool enabled) {
  portBox_->setEnabled(enabled);
  uartButton_->setEnabled(enabled);
  console_->findChild<QWidget*>(QStringLiteral("LytSend"))->setEnabled(enabled);
}

void FirmwareWindow::esptoolEnded(const QStringList& outcome) {
  for (const QString& line : outcome) updateMemo(line);
  flash_->finish();
  setSerialControlsEnabled(true);
  consoleSession_->takeBackFromEsptool();
}

}  // namespace kubrio::firmware
