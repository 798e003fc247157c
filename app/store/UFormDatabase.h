#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "store/StoreError.h"
#include "store/TFDQuery.h"

namespace kubrio::store {

struct TConnection;

// The data module: owns the working folders, the database file, its schema and the one
// connection that every query object shares.
//
// Creation never throws. When the folders or the database cannot be made ready, the module
// stays without a database: StartupError() holds the text for the user, init() throws it, and
// getFDQuery() and Transaction refuse with it. The program keeps running, and Retry() tries
// again (another program may have let go of the file, or the user mended it).
class TDMdatabase {
 public:
  // A transaction on the shared connection. It holds the connection lock for its whole life,
  // so the rows it rewrites are seen by other threads all at once or not at all. Query objects
  // used on the same thread meanwhile write into it. Rolled back unless commit() was called.
  class Transaction {
   public:
    // Begins at once (BEGIN IMMEDIATE); a second transaction on the connection is refused.
    explicit Transaction(std::shared_ptr<TConnection> connection);
    Transaction(Transaction&& other) noexcept;
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    void commit();

   private:
    std::shared_ptr<TConnection> FConnection;
    std::unique_lock<std::recursive_mutex> FLock;
    bool FDone = false;
  };

  // base: the folder under which Data, Logs and Firmwares live (the program passes its current
  // directory). appVersion: the text the version step records.
  explicit TDMdatabase(std::filesystem::path base = std::filesystem::current_path(),
                       std::string appVersion = DefaultAppVersion());
  ~TDMdatabase();
  TDMdatabase(const TDMdatabase&) = delete;
  TDMdatabase& operator=(const TDMdatabase&) = delete;

  // Version check; rebuilds a database older than the current format, after putting the old
  // file aside in the Data folder (TakeNotice() then tells where). Throws TStoreError.
  void init();
  // Opens the database and runs the version check where that has not succeeded yet. False
  // when it still fails; StartupError() says why. UI thread only, like init().
  bool Retry();
  std::unique_ptr<TFDQuery> getFDQuery();
  [[nodiscard]] Transaction beginTransaction();
  // The connection and its lock, for the typed stores; it outlives the module like a query.
  std::shared_ptr<TConnection> SharedConnection() const { return FConnection; }

  bool HasDatabase() const;
  // Open and version-checked.
  bool Ready() const { return FInitDone && HasDatabase(); }
  // Why the database is not ready; empty once it is.
  const std::string& StartupError() const { return FStartupError; }
  // The last attempt failed because another program holds the file locked.
  bool Busy() const { return IsBusyCode(FStartupErrorCode); }
  // What the user must hear once about the last rebuild (where the old file went); empty after.
  std::string TakeNotice() { return std::exchange(FNotice, {}); }

  const std::filesystem::path& WorkDir() const { return FWorkDir; }
  const std::filesystem::path& WorkDirData() const { return FWorkDirData; }
  const std::filesystem::path& WorkDirLogs() const { return FWorkDirLogs; }
  const std::filesystem::path& WorkDirFirmwares() const { return FWorkDirFirmwares; }
  const std::filesystem::path& DMdatabasePath() const { return FDatabasePath; }
  std::int32_t DBVersion() const { return FDBversion; }
  const std::string& APPVersion() const { return FAPPversion; }
  bool FirstTimeConnected() const { return FFirstTimeConnected; }

  // The build's four-part version, or "?".
  static std::string DefaultAppVersion();

 private:
  void SetWorkDir(const std::filesystem::path& path);
  void Connect();
  void FDConnectionAfterConnect();
  bool CheckDBVersion(TFDQuery& query);
  void StoreAppVersion(TFDQuery& query);
  void reinit();
  // Returns where the old database file was put aside (empty when there was none).
  std::filesystem::path ClearWorkDirs(const std::filesystem::path& path);
  void Disconnect(const std::string& reason, int sqliteCode = 0);
  // Keeps why the database is not ready, for StartupError() and Busy().
  void Remember(const std::exception& error);

  std::shared_ptr<TConnection> FConnection;
  std::filesystem::path FWorkDir;
  std::filesystem::path FWorkDirData;
  std::filesystem::path FWorkDirLogs;
  std::filesystem::path FWorkDirFirmwares;
  std::filesystem::path FDatabasePath;
  bool FFirstTimeConnected = false;
  std::int32_t FDBversion = 0;
  std::string FAPPversion;
  std::string FBuildVersion;
  std::string FStartupError;
  int FStartupErrorCode = 0;
  bool FInitDone = false;
  std::string FNotice;
};

}  // namespace kubrio::store
