// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "firmware/ConsoleSession.h"
#include "firmware/FirmwareCatalogue.h"
#include "firmware/PortWatcher.h"
#include "firmware/SerialConsole.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QWidget;

namespace kubrio::store {
class DataModule;
}

namespace kubrio::firmware {

class ConsoleView;
class FlashPanel;
class FlashSession;
struct FlashJob;
class RestClient;
class FirmwareUpdater;

// The kit's own board model: the catalogue filter and the firmware that is flashed.
using link::kKitBoardModel;

// What the firmware window needs from the rest of the program.
struct FirmwareWindowNeeds {
  // The data module: TabFirmwares and the work folder. May be absent in tests that give
  // workDir themselves.
  store::DataModule* database = nullptr;
  // The REST client; with the database it enables the catalogue check.
  RestClient* rest = nullptr;
  QString workDir;  // holds the ESP8266, Firmwares and Logs folders; the data module's when empty
  QString logDir;   // the session logs; workDir's Logs folder when empty
  // The main screen's connectivity monitor.
  std::function<bool()> isKubrioConnection;
  std::function<bool()> isConnectedToInternet;
  // Serial devices to offer, called on the port watcher's thread; the system's list when empty.
  std::function<QStringList()> listPorts;
  // esptool named by the user; the settings value when empty.
  std::function<QString()> esptoolPath;
  // How often the port list and the open port's device are looked at.
  std::chrono::milliseconds portPollInterval{1000};
  // How long esptool gets to end after "Cancelar" before it is killed.
  std::chrono::milliseconds cancelGrace{3000};
};

// "Atualizador de firmware": serial console of the kit module, firmware catalogue and flashing
// through esptool. Created once, shown modally over the main screen; closing only hides it.
class FirmwareWindow : public QDialog {
  Q_OBJECT
 public:
  explicit FirmwareWindow(FirmwareWindowNeeds needs, QWidget* parent = nullptr);
  ~FirmwareWindow() override;

  // Both callable from any thread; from another thread the change is queued to the UI thread
  // and the caller does not wait for it.
  void updateMemo(const QString& text);
  void clearMemo();

  void loadSerialPorts();
  void toggleConsole();
  void checkUpdates();
  void eraseFlash();
  void flashFirmware();
  void openSettings();

  bool isInternetAvailable() const;
  SerialUse serialUse() const { return consoleSession_->use(); }
  // The memo's lines; a line may hold line breaks of its own (a serial chunk is one line).
  QStringList memoLines() const;
  SerialConsole& console() { return consoleSession_->serial(); }
  // From the end of the pre-flight checks until esptool has ended.
  bool esptoolRunning() const;
  bool catalogueCheckRunning() const;
  // The session log being written, empty when none.
  QString sessionLogPath() const { return consoleSession_->logPath(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildWindow();
  void buildControls();
  void onShown();
  void createUpdater();
  void showDownloadProgress(const QString& fileName, qint64 received, qint64 total);
  void showOutcome(const CheckOutcome& outcome);
  void setCatalogueStatus(const QString& text);
  void setUartButton(bool connected);
  // The port list, the UART button and the send line: off while esptool has the port.
  void setSerialControlsEnabled(bool enabled);
  // The typed or selected device path; empty for the placeholder.
  QString chosenPort() const;
  QString portForEsptool();
  void fillPortList(const QList<PortInfo>& ports);
  void widenPortPopup();
  // A path the port field cannot show whole is shown below the buttons.
  void showWholePortPath();
  void startFlash(FlashJob job);
  void esptoolEnded(const QStringList& outcome);

  FirmwareWindowNeeds needs_;
  ConsoleSession* consoleSession_ = nullptr;
  FlashSession* flashSession_ = nullptr;
  // From a started check until its last signal has been shown.
  bool checkRunning_ = false;
  std::unique_ptr<FirmwareUpdater> updater_;

  ConsoleView* console_ = nullptr;
  FlashPanel* flash_ = nullptr;
  QStandardItemModel* portModel_ = nullptr;
  QWidget* buttonGrid_ = nullptr;
  QPushButton* checkUpdatesButton_ = nullptr;
  QComboBox* portBox_ = nullptr;
  QPushButton* flashButton_ = nullptr;
  QWidget* uartRow_ = nullptr;
  QToolButton* uartButton_ = nullptr;
  QPushButton* eraseButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QProgressBar* downloadBar_ = nullptr;
  QLabel* catalogueStatusLabel_ = nullptr;
  QLabel* portPathLabel_ = nullptr;
  QPushButton* statusSettingsButton_ = nullptr;
};

}  // namespace kubrio::firmware
