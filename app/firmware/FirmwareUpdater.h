// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "firmware/FirmwareCatalogue.h"
#include "link/KitVocabulary.h"

namespace kubrio::store {
class DataModule;
class FirmwareStore;
}  // namespace kubrio::store

namespace kubrio::firmware {

class RestClient;

// What the check asks before it starts, on the thread that calls checkUpdates; an empty answer
// counts as no.
struct NetworkQuestions {
  std::function<bool()> onKitNetwork;  // the computer is on the kit's own network
  std::function<bool()> hasInternet;
};

// Fetches the firmware catalogue, downloads the listed images into the Firmwares folder and
// keeps one TabFirmwares row per board model; then reports the stored firmware of the kit's
// board. One check at a time, on its own thread, which reports only by signals: connected to an
// object of the UI thread they arrive queued and in the order they were sent, and the check
// never waits for them.
class FirmwareUpdater : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int32_t kKitBoardModel = link::kKitBoardModel;

  FirmwareUpdater(store::DataModule& database, RestClient& rest, NetworkQuestions network,
                  QObject* parent = nullptr);
  // Cancels a running check and joins its thread.
  ~FirmwareUpdater() override;
  FirmwareUpdater(const FirmwareUpdater&) = delete;
  FirmwareUpdater& operator=(const FirmwareUpdater&) = delete;

  bool isInternetAvailable() const;
  // Starts a check on a new thread and returns at once. Nothing starts without internet (no
  // overlay, no message), while a check is still running, or when the settings are not usable
  // (a memo line says so). True when a check was started.
  bool checkUpdates();
  // True until the check's thread has sent its last signal.
  bool running() const { return running_.load(); }
  // Waits until the running check (if any) has ended.
  void wait();

  // The answer of the catalogue request: runs on the check's thread.
  void firmwaresReceived(const QJsonValue& value, int code);
  // Downloads entry.fmwFile next to path and, on a complete 200 answer, renames it over path's
  // directory entry (a symlink there is replaced, not followed) and records it in the row rowId.
  // Other statuses leave file and row alone and give false.
  bool downloadFirmware(const CatalogueEntry& entry, const QString& path, std::int64_t rowId);

 signals:
  // busyShown comes on the caller's thread from checkUpdates; the others from the check's thread.
  void memoLine(const QString& line);
  void memoCleared();
  void recordEnabled(bool enabled);
  void busyShown(const QString& text);
  void busyHidden();
  // total is -1 while unknown.
  void downloadProgress(const QString& fileName, qint64 received, qint64 total);
  // Once per checkUpdates that was not refused as a second check: on the caller's thread when
  // the check is skipped, else before busyHidden. Not for a cancelled check.
  void outcomeReported(const kubrio::firmware::CheckOutcome& outcome);
  // Last signal of every check's thread, after busyHidden.
  void checkEnded();

 private:
  // What the running check has seen so far; only its thread touches it.
  struct CheckState {
    bool answered = false;
    int downloadStatus = 0;  // the first download answered with another status than 200
    std::vector<CatalogueEntry> changed;
    std::optional<CatalogueEntry> stored;  // the kit's firmware after the check
    std::optional<CheckOutcome> refused;
  };

  bool onKitNetwork() const;
  void runCheck(const QString& url);
  void showStoredFirmware();
  void memo(const QString& line);
  void report(const CheckOutcome& outcome);
  CheckOutcome summary() const;

  std::unique_ptr<store::FirmwareStore> store_;
  RestClient& rest_;
  NetworkQuestions network_;
  QString firmwaresDir_;
  std::atomic_bool cancel_{false};
  std::atomic_bool running_{false};
  CheckState state_;
  std::mutex threadMutex_;  // guards thread_
  std::thread thread_;
};

}  // namespace kubrio::firmware

Q_DECLARE_METATYPE(kubrio::firmware::CheckOutcome)
