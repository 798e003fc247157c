#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "firmware/Esptool.h"
#include "firmware/SerialConsole.h"

class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

namespace kubrio::store {
class TDMdatabase;
}

namespace kubrio::firmware {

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
  QString WorkDir;  // holds the ESP8266 and Firmwares folders; the data module's when empty
  // The main screen's connectivity monitor.
  std::function<bool()> IsKubrioConnection;
  std::function<bool()> IsConnectedToInternet;
  // TabFirmwares row of one board model; read from Database when empty.
  std::function<TStoredFirmware(int model)> ReadStoredFirmware;
  // Serial devices to offer; the system's list when empty.
  std::function<QStringList()> ListPorts;
  // esptool named by the user; the settings value when empty.
  std::function<QString()> EsptoolPath;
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

  bool IsInternetAvailable() const;
  TComState ComState() const { return FComState; }
  // The memo's lines; a line may hold line breaks of its own (a serial chunk is one line).
  QStringList MemoLines() const;
  TSerialConsole& Console() { return *FCPDrv; }
  bool EsptoolRunning() const { return FEsptool->Running(); }

  // TabFirmwares by Model through the table helpers.
  static TStoredFirmware ReadStoredFirmware(store::TDMdatabase& database, int model);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void CheckUpdates();
  void CreateUpdater();
  void SetUartButton(bool connected);
  // The port list and BtUART: off while esptool has the port.
  void SetSerialControlsEnabled(bool enabled);
  bool PortChosen() const;
  void ConnectConsole(const QString& path);
  void RunEsptool(const QStringList& arguments, const QString& workingDir,
                  const QString& successText);
  void EsptoolEnded(const QStringList& outcome);

  TFrmFirmwareNeeds FNeeds;
  TComState FComState = TComState::csNone;
  TSerialConsole* FCPDrv = nullptr;
  TEsptoolRunner* FEsptool = nullptr;
  QString FSuccessText;
  QString FReleasedPort;  // the console's port while esptool has it
  std::unique_ptr<TFirmwareUpdater> FUpdater;

  QPlainTextEdit* Memo = nullptr;
  QWidget* GPLButtons = nullptr;
  QPushButton* BtCheckUpdate = nullptr;
  QComboBox* CbUART = nullptr;
  QPushButton* BtRecord = nullptr;
  QWidget* LytUART = nullptr;
  QToolButton* BtUART = nullptr;
  QPushButton* BtFlashErase = nullptr;
  QProgressBar* PbDownload = nullptr;
};

}  // namespace kubrio::firmware
