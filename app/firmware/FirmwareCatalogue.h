#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kubrio::store {
class TDMdatabase;
class TFDQuery;
}  // namespace kubrio::store

namespace kubrio::firmware {

class TFrmREST;

// One entry of the firmware catalogue.
struct TNVFirmwares {
  std::int32_t brd_model = 0;
  std::int32_t fmw_version = 0;
  QString fmw_file;  // absolute URL of the image
  QString fmw_date;  // shown unchanged

  // Takes the JSON text of one entry: an object fills all four fields (a missing member gives 0
  // or ""); text that does not parse leaves the entry as it was; any other JSON value throws
  // TFirmwareError. Always true.
  bool FromJson(const QString& json);
  // The same from an object already parsed.
  void Assign(const QJsonObject& object);
  // The entry as JSON object text, as stored in TabFirmwares.Data.
  QString ToJson() const;
  // A stored Data text: empty or null gives no entry; text that is not a JSON object throws.
  static std::optional<TNVFirmwares> FromStoredData(const QString& data);
};

// The file name a catalogue file URL is stored under: what follows its last "/", "\" or ":".
QString FirmwareFileName(const QString& fmwFile);
// False for names that must never be written: empty, ".", "..", control characters.
bool IsSafeFirmwareFileName(const QString& name);

// What one catalogue check did, for the status line under the console.
struct CheckOutcome {
  enum class Kind {
    Updated,        // a listed file was new or changed; detail: what
    Current,        // everything listed was already stored; detail: the kit's firmware
    NoInternet,     // skipped
    KitNetwork,     // skipped: the kit's network has no internet
    NotConfigured,  // skipped; detail: what is missing or wrong in the settings
    Unreachable,    // no exchange with the server; detail: why
    Certificate,    // the server's certificate was refused
    ServerError,    // code: the HTTP status of the catalogue or of a download
    NotUnderstood,  // an answer that is not the catalogue
    Failed,         // a local failure (database, disk); detail: why
  };
  CheckOutcome() = default;
  CheckOutcome(Kind kind, int code = 0, QString detail = {})
      : kind(kind), code(code), detail(std::move(detail)) {}

  Kind kind = Kind::NotUnderstood;
  int code = 0;
  QString detail;
};

// The status line's text for an outcome.
QString CheckOutcomeText(const CheckOutcome& outcome);

// What the catalogue check needs from the firmware window and the main screen. Every hook is
// optional. The check's thread calls UpdateMemo, ClearMemo, SetRecordEnabled, HideBusy,
// DownloadProgress and Finished; the window hands them to the UI thread itself (waiting for
// UpdateMemo and ClearMemo so lines keep their order). ShowBusy, IsKubrioConnection and
// IsConnectedToInternet are called on the thread that calls CheckUpdates.
struct TFirmwareHooks {
  std::function<void(const QString& line)> UpdateMemo;
  std::function<void()> ClearMemo;
  std::function<void(bool enabled)> SetRecordEnabled;
  std::function<void(const QString& text)> ShowBusy;
  std::function<void()> HideBusy;
  std::function<bool()> IsKubrioConnection;
  std::function<bool()> IsConnectedToInternet;
  // total is -1 while unknown.
  std::function<void(const QString& fileName, qint64 received, qint64 total)> DownloadProgress;
  // Last act of every check's thread, after HideBusy.
  std::function<void()> Finished;
  // Once per CheckUpdates that was not refused as a second check: on the caller's thread when
  // the check is skipped, else on the check's thread before HideBusy. Not for a cancelled check.
  std::function<void(const CheckOutcome& outcome)> Outcome;
};

// Fetches the firmware catalogue, downloads the listed images into the Firmwares folder and
// keeps one TabFirmwares row per board model; then reports the stored firmware of the kit's
// board. One check at a time, on its own thread.
class TFirmwareUpdater {
 public:
  static constexpr std::int32_t kKitBoardModel = 3;

  TFirmwareUpdater(store::TDMdatabase& database, TFrmREST& rest, TFirmwareHooks hooks);
  // Cancels a running check and waits for its thread (serving the UI thread's events meanwhile
  // when called there, so hooks waiting on it can finish).
  ~TFirmwareUpdater();
  TFirmwareUpdater(const TFirmwareUpdater&) = delete;
  TFirmwareUpdater& operator=(const TFirmwareUpdater&) = delete;

  bool IsInternetAvailable() const;
  // Starts a check on a new thread and returns at once. Nothing starts without internet (no
  // overlay, no message), while a check is still running, or when the settings are not usable
  // (a memo line says so). True when a check was started.
  bool CheckUpdates();
  bool Running() const { return FRunning.load(); }
  // Waits until the running check (if any) has ended.
  void Wait();

  // The answer of the catalogue request: runs on the check's thread.
  void FirmwaresReceived(const QJsonValue& value, int code);
  // Downloads entry.fmw_file next to path and, on a complete 200 answer, renames it over path's
  // directory entry (a symlink there is replaced, not followed) and records it in the row rowId.
  // Other statuses leave file and row alone and give false.
  bool DownloadFirmware(store::TFDQuery& query, const TNVFirmwares& entry, const QString& path,
                        std::int32_t rowId);

 private:
  // What the running check has seen so far; only its thread touches it.
  struct CheckState {
    bool Answered = false;
    int DownloadStatus = 0;  // the first download answered with another status than 200
    std::vector<TNVFirmwares> Changed;
    std::optional<TNVFirmwares> Stored;  // the kit's firmware after the check
    std::optional<CheckOutcome> Refused;
  };

  void RunCheck(const QString& url);
  void ShowStoredFirmware(store::TFDQuery& query);
  void Memo(const QString& line) const;
  void Report(const CheckOutcome& outcome) const;
  CheckOutcome Summary() const;

  store::TDMdatabase& FDatabase;
  TFrmREST& FRest;
  TFirmwareHooks FHooks;
  QString FFirmwaresDir;
  std::atomic_bool FCancel{false};
  std::atomic_bool FRunning{false};
  CheckState FState;
  std::mutex FThreadMutex;  // guards FThread
  std::thread FThread;
};

}  // namespace kubrio::firmware
