#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "link/KitVocabulary.h"

namespace kubrio::store {
class DataModule;
class FirmwareStore;
}  // namespace kubrio::store

namespace kubrio::firmware {

class RestClient;

// One entry of the firmware catalogue.
struct CatalogueEntry {
  std::int32_t brd_model = 0;
  std::int32_t fmw_version = 0;
  QString fmw_file;  // absolute URL of the image
  QString fmw_date;  // shown unchanged

  // Takes the JSON text of one entry: an object fills all four fields (a missing member gives 0
  // or ""); text that does not parse leaves the entry as it was; any other JSON value throws
  // FirmwareError. Always true.
  bool fromJson(const QString& json);
  // The same from an object already parsed.
  void assign(const QJsonObject& object);
  // The entry as JSON object text, as stored in TabFirmwares.Data.
  QString toJson() const;
  // A stored Data text: empty or null gives no entry; text that is not a JSON object throws.
  static std::optional<CatalogueEntry> fromStoredData(const QString& data);
};

// The file name a catalogue file URL is stored under: what follows its last "/", "\" or ":".
QString firmwareFileName(const QString& fmwFile);
// False for names that must never be written: empty, ".", "..", control characters.
bool isSafeFirmwareFileName(const QString& name);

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
  // NOLINTNEXTLINE(google-explicit-constructor): outcomes are written as braced lists
  CheckOutcome(Kind kind, int code = 0, QString detail = {})
      : kind(kind), code(code), detail(std::move(detail)) {}

  Kind kind = Kind::NotUnderstood;
  int code = 0;
  QString detail;
};

// The status line's text for an outcome.
QString checkOutcomeText(const CheckOutcome& outcome);

// What the catalogue check tells the firmware window and asks of it; each method does nothing
// (or answers no) unless overridden. The check's thread calls memoLine, memoCleared,
// recordEnabled, busyHidden, downloadProgress and checkEnded; the window hands them to the UI
// thread itself (waiting for memoLine and memoCleared so lines keep their order). busyShown,
// onKitNetwork and hasInternet are called on the thread that calls checkUpdates.
class CheckClient {
 public:
  virtual ~CheckClient() = default;

  // The computer is on the kit's own network.
  virtual bool onKitNetwork() const { return false; }
  virtual bool hasInternet() const { return false; }
  virtual void memoLine(const QString& /*line*/) {}
  virtual void memoCleared() {}
  virtual void recordEnabled(bool /*enabled*/) {}
  virtual void busyShown(const QString& /*text*/) {}
  virtual void busyHidden() {}
  // total is -1 while unknown.
  virtual void downloadProgress(const QString& /*fileName*/, qint64 /*received*/,
                                qint64 /*total*/) {}
  // Last act of every check's thread, after busyHidden.
  virtual void checkEnded() {}
  // Once per checkUpdates that was not refused as a second check: on the caller's thread when
  // the check is skipped, else on the check's thread before busyHidden. Not for a cancelled
  // check.
  virtual void outcomeReported(const CheckOutcome& /*outcome*/) {}
};

// Fetches the firmware catalogue, downloads the listed images into the Firmwares folder and
// keeps one TabFirmwares row per board model; then reports the stored firmware of the kit's
// board. One check at a time, on its own thread.
class FirmwareUpdater {
 public:
  static constexpr std::int32_t kKitBoardModel = link::kKitBoardModel;

  // client must outlive the updater.
  FirmwareUpdater(store::DataModule& database, RestClient& rest, CheckClient& client);
  // Cancels a running check and waits for its thread (serving the UI thread's events meanwhile
  // when called there, so a client call waiting on it can finish).
  ~FirmwareUpdater();
  FirmwareUpdater(const FirmwareUpdater&) = delete;
  FirmwareUpdater& operator=(const FirmwareUpdater&) = delete;

  bool isInternetAvailable() const;
  // Starts a check on a new thread and returns at once. Nothing starts without internet (no
  // overlay, no message), while a check is still running, or when the settings are not usable
  // (a memo line says so). True when a check was started.
  bool checkUpdates();
  bool running() const { return running_.load(); }
  // Waits until the running check (if any) has ended.
  void wait();

  // The answer of the catalogue request: runs on the check's thread.
  void firmwaresReceived(const QJsonValue& value, int code);
  // Downloads entry.fmw_file next to path and, on a complete 200 answer, renames it over path's
  // directory entry (a symlink there is replaced, not followed) and records it in the row rowId.
  // Other statuses leave file and row alone and give false.
  bool downloadFirmware(const CatalogueEntry& entry, const QString& path, std::int64_t rowId);

 private:
  // What the running check has seen so far; only its thread touches it.
  struct CheckState {
    bool answered = false;
    int downloadStatus = 0;  // the first download answered with another status than 200
    std::vector<CatalogueEntry> changed;
    std::optional<CatalogueEntry> stored;  // the kit's firmware after the check
    std::optional<CheckOutcome> refused;
  };

  void runCheck(const QString& url);
  void showStoredFirmware();
  void memo(const QString& line) const;
  void report(const CheckOutcome& outcome) const;
  CheckOutcome summary() const;

  std::unique_ptr<store::FirmwareStore> store_;
  RestClient& rest_;
  CheckClient& client_;
  QString firmwaresDir_;
  std::atomic_bool cancel_{false};
  std::atomic_bool running_{false};
  CheckState state_;
  std::mutex threadMutex_;  // guards thread_
  std::thread thread_;
};

}  // namespace kubrio::firmware
