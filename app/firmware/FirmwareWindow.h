#pragma once

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "firmware/FirmwareCatalogue.h"
#include "firmware/PortWatcher.h"
#include "firmware/SerialConsole.h"
#include "firmware/SessionLog.h"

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

enum class SerialUse { Console, FirmwareUpdate };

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
class FirmwareWindow : public QDialog, private CheckClient {
  Q_OBJECT
 public:
  explicit FirmwareWindow(FirmwareWindowNeeds needs, QWidget* parent = nullptr);
  ~FirmwareWindow() override;

  // Both callable from any thread; the caller waits until the memo has changed.
  void updateMemo(const QString& text);
  void clearMemo();

  void loadSerialPorts();
  void toggleConsole();
  void showReceived(const QByteArray& chunk);
  void checkUpdates();
  void eraseFlash();
  void flashFirmware();
  void openSettings();

  bool isInternetAvailable() const;
  SerialUse serialUse() const { return serialUse_; }
  // The memo's lines; a line may hold line breaks of its own (a serial chunk is one line).
  QStringList memoLines() const;
  SerialConsole& console() { return *serial_; }
  // From the end of the pre-flight checks until esptool has ended.
  bool esptoolRunning() const;
  bool catalogueCheckRunning() const;
  // The session log being written, empty when none.
  QString sessionLogPath() const { return log_.isOpen() ? log_.filePath() : QString(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The catalogue check's calls, some from its thread: widgets are changed through queued calls.
  bool onKitNetwork() const override;
  bool hasInternet() const override;
  void memoLine(const QString& line) override { updateMemo(line); }
  void memoCleared() override { clearMemo(); }
  void recordEnabled(bool enabled) override;
  void busyShown(const QString& text) override;
  void busyHidden() override;
  void downloadProgress(const QString& fileName, qint64 received, qint64 total) override;
  void checkEnded() override;
  void outcomeReported(const CheckOutcome& outcome) override;

  void buildWindow();
  void buildControls();
  void onShown();
  void createUpdater();
  void showOutcome(const CheckOutcome& outcome);
  void setCatalogueStatus(const QString& text);
  void setUartButton(bool connected);
  // The port list, BtUART and the send line: off while esptool has the port.
  void setSerialControlsEnabled(bool enabled);
  // The typed or selected device path; empty for the placeholder.
  QString chosenPort() const;
  QString portForEsptool();
  void fillPortList(const QList<PortInfo>& ports);
  void widenPortPopup();
  // A path the port field cannot show whole is shown below the buttons.
  void showWholePortPath();
  // quiet: the caller says what happened (a reconnection), also when it fails.
  bool connectConsole(const QString& path, bool quiet = false);
  void disconnectConsole(const QString& line);
  void cableRemoved(const QString& path);
  void checkPorts();
  void updatePortCheck();
  bool sendLine(const QByteArray& bytes, const QString& typed);
  void startFlash(FlashJob job);
  void esptoolEnded(const QStringList& outcome);

  FirmwareWindowNeeds needs_;
  SerialUse serialUse_ = SerialUse::Console;
  SerialConsole* serial_ = nullptr;
  FlashSession* flashSession_ = nullptr;
  PortWatcher* watcher_ = nullptr;
  bool flashPortGone_ = false;
  QString releasedPort_;   // the console's port while esptool has it
  QString reconnectPath_;  // a port whose cable was pulled, taken again when it is back
  bool reconnectFailSaid_ = false;
  QSet<QString> busyPorts_;  // ports another program held at the last try
  QTimer portCheck_;
  SessionLog log_;
  std::unique_ptr<FirmwareUpdater> updater_;

  ConsoleView* console_ = nullptr;
  FlashPanel* flash_ = nullptr;
  QStandardItemModel* portModel_ = nullptr;
  QWidget* GPLButtons = nullptr;
  QPushButton* BtCheckUpdate = nullptr;
  QComboBox* CbUART = nullptr;
  QPushButton* BtRecord = nullptr;
  QWidget* LytUART = nullptr;
  QToolButton* BtUART = nullptr;
  QPushButton* BtFlashErase = nullptr;
  QPushButton* BtSettings = nullptr;
  QProgressBar* PbDownload = nullptr;
  QLabel* LbCatalogueStatus = nullptr;
  QLabel* LbPortPath = nullptr;
  QPushButton* BtStatusSettings = nullptr;
};

}  // namespace kubrio::firmware
