#pragma once

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "firmware/Esptool.h"
#include "firmware/FirmwareCatalogue.h"
#include "firmware/FlashProgress.h"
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
class TDMdatabase;
}

namespace kubrio::firmware {

class ConsoleView;
class EsptoolProbe;
class FlashPanel;
class TFrmREST;
class TFirmwareUpdater;

enum class TComState { csNone, csFmwUpdt };

// The kit's own board model: the catalogue filter and the firmware that is flashed.
inline constexpr int kKitBoardModel = 3;

// A TabFirmwares lookup by model, as the table helpers answer it.
struct TStoredFirmware {
  int Match = 0;  // 0 no row, the row's ID for exactly one, -1 for several
  QString Data;   // the catalogue entry as JSON text
  QString filepath;
};

// What the firmware window needs from the rest of the program.
struct TFrmFirmwareNeeds {
  // The data module: TabFirmwares and the work folder. May be absent in tests that give
  // WorkDir and ReadStoredFirmware themselves.
  store::TDMdatabase* Database = nullptr;
  // The REST client; with Database it enables the catalogue check.
  TFrmREST* Rest = nullptr;
  QString WorkDir;  // holds the ESP8266, Firmwares and Logs folders; the data module's when empty
  QString LogDir;   // the session logs; WorkDir's Logs folder when empty
  // The main screen's connectivity monitor.
  std::function<bool()> IsKubrioConnection;
  std::function<bool()> IsConnectedToInternet;
  // TabFirmwares row of one board model; read from Database when empty.
  std::function<TStoredFirmware(int model)> ReadStoredFirmware;
  // Serial devices to offer, called on the port watcher's thread; the system's list when empty.
  std::function<QStringList()> ListPorts;
  // esptool named by the user; the settings value when empty.
  std::function<QString()> EsptoolPath;
  // How often the port list and the open port's device are looked at.
  std::chrono::milliseconds PortPollInterval{1000};
  // How long esptool gets to end after "Cancelar" before it is killed.
  std::chrono::milliseconds CancelGrace{3000};
};

// "Atualizador de firmware": serial console of the kit module, firmware catalogue and flashing
// through esptool. Created once, shown modally over the main screen; closing only hides it.
class TFrmFirmware : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmFirmware(TFrmFirmwareNeeds needs, QWidget* parent = nullptr);
  ~TFrmFirmware() override;

  // Both callable from any thread; the caller waits until the memo has changed.
  void UpdateMemo(const QString& text);
  void ClearMemo();

  void LoadSerialPorts();
  void BtUARTClick();
  void CommReceiveData(const QByteArray& chunk);
  void MemoDblClick();
  void BtCheckUpdateClick();
  void BtFlashEraseClick();
  void BtRecordClick();
  void BtSettingsClick();

  bool IsInternetAvailable() const;
  TComState ComState() const { return FComState; }
  // The memo's lines; a line may hold line breaks of its own (a serial chunk is one line).
  QStringList MemoLines() const;
  TSerialConsole& Console() { return *FCPDrv; }
  // From the first pre-flight check until esptool has ended.
  bool EsptoolRunning() const { return FFlashState != FlashState::Idle; }
  bool CatalogueCheckRunning() const;
  // The session log being written, empty when none.
  QString SessionLogPath() const { return FLog.isOpen() ? FLog.filePath() : QString(); }

  // TabFirmwares by Model through the table helpers.
  static TStoredFirmware ReadStoredFirmware(store::TDMdatabase& database, int model);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class FlashState { Idle, Preparing, Running };
  // One erase or write between its pre-flight checks and esptool's end.
  struct FlashJob {
    bool Erase = true;
    QString Port;
    QString FirmwareFile;
    QString WorkingDir;
    QString SuccessText;
    TEsptoolCommand Command;
  };

  void FormCreate();
  void BuildControls();
  void FormShow();
  void CheckUpdates();
  void CreateUpdater();
  void ShowOutcome(const CheckOutcome& outcome);
  void SetUartButton(bool connected);
  // The port list, BtUART and the send line: off while esptool has the port.
  void SetSerialControlsEnabled(bool enabled);
  // The typed or selected device path; empty for the placeholder.
  QString ChosenPort() const;
  void FillPortList(const QList<PortInfo>& ports);
  // quiet: the caller says what happened (a reconnection), also when it fails.
  bool ConnectConsole(const QString& path, bool quiet = false);
  void DisconnectConsole(const QString& line);
  void CableRemoved(const QString& path);
  void CheckPorts();
  void UpdatePortCheck();
  bool SendLine(const QByteArray& bytes, const QString& typed);
  void StartFlash(FlashJob job);
  void RunFlash(const EsptoolVersion& version);
  void EsptoolLine(const QString& line);
  void CancelFlash();
  void EsptoolEnded(const QStringList& outcome);

  TFrmFirmwareNeeds FNeeds;
  TComState FComState = TComState::csNone;
  TSerialConsole* FCPDrv = nullptr;
  TEsptoolRunner* FEsptool = nullptr;
  EsptoolProbe* FProbe = nullptr;
  PortWatcher* FWatcher = nullptr;
  FlashState FFlashState = FlashState::Idle;
  FlashJob FJob;
  FlashProgress FProgress;
  bool FUnknownProgressSaid = false;
  bool FFlashPortGone = false;
  QString FReleasedPort;   // the console's port while esptool has it
  QString FReconnectPath;  // a port whose cable was pulled, taken again when it is back
  bool FReconnectFailSaid = false;
  QSet<QString> FBusyPorts;  // ports another program held at the last try
  QTimer FPortCheck;
  SessionLog FLog;
  std::unique_ptr<TFirmwareUpdater> FUpdater;

  ConsoleView* FConsole = nullptr;
  FlashPanel* FFlash = nullptr;
  QStandardItemModel* FPortModel = nullptr;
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
  QPushButton* BtStatusSettings = nullptr;
};

}  // namespace kubrio::firmware
