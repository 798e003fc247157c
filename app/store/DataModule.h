// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "store/StoreError.h"

namespace kubrio::store {

struct Connection;

// The data module: owns the working folders, the database file, its schema and the one
// connection that the typed stores share.
//
// Creation never throws. When the folders or the database cannot be made ready, the module
// stays without a database: startupError() holds the text for the user, init() throws it, and
// the stores and Transaction refuse with it. The program keeps running, and retry() tries
// again (another program may have let go of the file, or the user mended it).
class DataModule {
 public:
  // A transaction on the shared connection. It holds the connection lock for its whole life,
  // so the rows it rewrites are seen by other threads all at once or not at all. Statements run
  // on the same thread meanwhile write into it. Rolled back unless commit() was called.
  class Transaction {
   public:
    // Begins at once (BEGIN IMMEDIATE); a second transaction on the connection is refused.
    explicit Transaction(std::shared_ptr<Connection> connection);
    Transaction(Transaction&& other) noexcept;
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    void commit();

   private:
    std::shared_ptr<Connection> connection_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool done_ = false;
  };

  // Now opens the database at once; Later leaves the folders and the file untouched until
  // retry() (the program opens it once its first screen is painted).
  enum class Opening { Now, Later };

  // base: the folder under which Data, Logs and Firmwares live (the program passes its current
  // directory). appVersion: the text the version step records.
  explicit DataModule(const std::filesystem::path& base = std::filesystem::current_path(),
                      std::string appVersion = defaultAppVersion(), Opening opening = Opening::Now);
  ~DataModule();
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  // Version check; rebuilds a database older than the current format, after putting the old
  // file aside in the Data folder (takeNotice() then tells where). Throws StoreError.
  void init();
  // Opens the database and runs the version check where that has not succeeded yet. False
  // when it still fails; startupError() says why. UI thread only, like init().
  bool retry();
  [[nodiscard]] Transaction beginTransaction();
  // The connection and its lock, for the typed stores; it outlives the module, so a store kept
  // longer fails cleanly.
  std::shared_ptr<Connection> sharedConnection() const { return connection_; }

  bool hasDatabase() const;
  // Open and version-checked.
  bool ready() const { return initDone_ && hasDatabase(); }
  // Why the database is not ready; empty once it is.
  const std::string& startupError() const { return startupError_; }
  // The last attempt failed because another program holds the file locked.
  bool busy() const { return isBusyCode(startupErrorCode_); }
  // What the user must hear once about the last rebuild (where the old file went); empty after.
  std::string takeNotice() { return std::exchange(notice_, {}); }

  const std::filesystem::path& workDir() const { return workDir_; }
  const std::filesystem::path& workDirData() const { return workDirData_; }
  const std::filesystem::path& workDirLogs() const { return workDirLogs_; }
  const std::filesystem::path& workDirFirmwares() const { return workDirFirmwares_; }
  const std::filesystem::path& databasePath() const { return databasePath_; }
  std::int32_t dbVersion() const { return dbVersion_; }
  const std::string& appVersion() const { return appVersion_; }

  // The build's four-part version, or "?".
  static std::string defaultAppVersion();

 private:
  // The folders and the file's path under the base; set once, made by makeFolders().
  void setPaths(const std::filesystem::path& path);
  void makeFolders();
  // Makes the folders, removes what a killed backup left (once) and opens the connection.
  void open();
  void openConnection();
  void buildSchemaOnce();
  bool checkDBVersion();
  void storeAppVersion();
  void reinit();
  // Returns where the old database file was put aside (empty when there was none).
  std::filesystem::path clearWorkDirs(const std::filesystem::path& path);
  void closeConnection(const std::string& reason, int sqliteCode = 0);
  // Keeps why the database is not ready, for startupError() and busy().
  void remember(const std::exception& error);

  std::shared_ptr<Connection> connection_;
  std::filesystem::path workDir_;
  std::filesystem::path workDirData_;
  std::filesystem::path workDirLogs_;
  std::filesystem::path workDirFirmwares_;
  std::filesystem::path databasePath_;
  bool schemaBuilt_ = false;
  bool leftoversRemoved_ = false;
  std::int32_t dbVersion_ = 0;
  std::string appVersion_;
  std::string buildVersion_;
  std::string startupError_;
  int startupErrorCode_ = 0;
  bool initDone_ = false;
  std::string notice_;
};

}  // namespace kubrio::store
