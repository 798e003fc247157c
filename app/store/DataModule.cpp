// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DataModule.h"

#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>

#include "Version.h"
#include "store/Connection.h"
#include "store/LibraryBackup.h"
#include "store/Schema.h"
#include "store/SqlRunner.h"
#include "store/StoreError.h"
#include "store/StoreLog.h"

namespace kubrio::store {
namespace fs = std::filesystem;
namespace {

// An existing, non-empty file that does not start with SQLite's header is someone else's file:
// opening it would let SQLite fail late or, worse, write into it.
bool looksLikeSqlite(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  if (!fs::is_regular_file(path, ec)) return false;
  if (fs::file_size(path, ec) == 0 && !ec) return true;
  static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
  std::array<char, sizeof kHeader> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(head.data(), head.size())) return false;
  return std::equal(head.begin(), head.end(), std::begin(kHeader));
}

// The result column of that name, matched without regard to case as SQLite does; -1 if none.
int columnIndex(const SQLite::Statement& st, std::string_view name) {
  for (int i = 0; i < st.getColumnCount(); ++i) {
    if (schema::sameName(st.getColumnName(i), name)) return i;
  }
  return -1;
}

int sqliteCodeOf(const std::exception& error) {
  const auto* storeError = dynamic_cast<const StoreError*>(&error);
  return storeError ? storeError->sqliteCode() : 0;
}

StoreError sqliteError(int code, const fs::path& path) {
  return StoreError(describeSqliteError(code, sqlite3_errstr(code), path), code);
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Renames without ever replacing an existing file; false when `to` exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) throw std::system_error(errno, std::generic_category());
  // A file system without the flag: the check and the rename are two steps there.
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  fs::rename(from, to);
  return true;
}

// Moves the database file to KubrioData-<version>-<date>.s3db.bak beside it, with -2, -3, ...
// when that name is taken, and returns where it went.
fs::path putAside(const fs::path& file, std::int32_t version) {
  const std::string stem = "KubrioData-" + std::to_string(version) + "-" + today();
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    const fs::path target = file.parent_path() / (stem + suffix + ".s3db.bak");
    try {
      if (renameNoReplace(file, target)) return target;
    } catch (const std::system_error& e) {
      throw StoreError(
          StoreError::tr("O banco de dados antigo não pôde ser guardado, e nada foi apagado. ")
              .toStdString() +
          describeSystemError(e.code().value(), target));
    }
  }
}

}  // namespace

DataModule::Transaction::Transaction(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)), lock_(connection_->mutex) {
  auto& db = connection_->require();
  if (connection_->inTransaction)
    throw StoreError(StoreError::tr("Já existe uma transação aberta").toStdString());
  try {
    db.exec("BEGIN IMMEDIATE");
  } catch (const SQLite::Exception& e) {
    throw connection_->describe(e);
  }
  connection_->inTransaction = true;
}

DataModule::Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::move(other.connection_)), lock_(std::move(other.lock_)), done_(other.done_) {
  other.done_ = true;
}

DataModule::Transaction::~Transaction() {
  if (done_) return;
  connection_->inTransaction = false;
  try {
    if (connection_->db) connection_->db->exec("ROLLBACK");
  } catch (...) {
    // Nothing to tell anyone from here: a failed rollback leaves SQLite rolling back on close.
  }
}

void DataModule::Transaction::commit() {
  if (done_) throw StoreError(StoreError::tr("Transação já encerrada").toStdString());
  try {
    connection_->require().exec("COMMIT");
  } catch (const SQLite::Exception& e) {
    throw connection_->describe(e);
  }
  done_ = true;
  connection_->inTransaction = false;
  lock_.unlock();
}

std::string DataModule::defaultAppVersion() { return KUBRIO_VERSION; }

DataModule::DataModule(const fs::path& base, std::string appVersion, Opening opening)
    : connection_(std::make_shared<Connection>()), buildVersion_(std::move(appVersion)) {
  connection_->uiThread = std::this_thread::get_id();
  connection_->unavailable = StoreError::tr("Banco de dados não aberto").toStdString();
  setPaths(base);
  if (opening == Opening::Now) {
    try {
      open();
    } catch (const std::exception& e) {
      remember(e);
    }
  }
}

void DataModule::open() {
  makeFolders();
  if (!leftoversRemoved_) {
    LibraryBackup::removeLeftovers(workDirData_);
    leftoversRemoved_ = true;
  }
  openConnection();
}

DataModule::~DataModule() {
  closeConnection(StoreError::tr("O módulo de dados foi encerrado").toStdString());
}

void DataModule::closeConnection(const std::string& reason, int sqliteCode) {
  std::lock_guard lock(connection_->mutex);
  connection_->db.reset();
  connection_->unavailable = reason;
  connection_->unavailableCode = sqliteCode;
}

void DataModule::remember(const std::exception& error) {
  startupError_ = error.what();
  qCWarning(lcStore) << "database:" << error.what();
  startupErrorCode_ = sqliteCodeOf(error);
  if (!hasDatabase()) closeConnection(startupError_, startupErrorCode_);
}

bool DataModule::hasDatabase() const {
  std::lock_guard lock(connection_->mutex);
  return connection_->db != nullptr;
}

void DataModule::setPaths(const fs::path& path) {
  workDir_ = path;
  workDirData_ = workDir_ / "Data";
  workDirLogs_ = workDir_ / "Logs";
  workDirFirmwares_ = workDir_ / "Firmwares";
  databasePath_ = workDirData_ / schema::kDatabaseFileName;
}

void DataModule::makeFolders() {
  for (const auto& folder : {workDirData_, workDirLogs_, workDirFirmwares_}) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) continue;
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      throw StoreError(StoreError::tr("Erro ao criar diretório: %1")
                           .arg(QString::fromStdString(folder.string()))
                           .toStdString());
    }
  }
}

void DataModule::openConnection() {
  std::lock_guard lock(connection_->mutex);
  connection_->db.reset();
  connection_->path = databasePath_;
  try {
    if (!looksLikeSqlite(databasePath_)) throw sqliteError(SQLITE_NOTADB, databasePath_);
    try {
      connection_->open();
      if (sqlite3_db_readonly(connection_->db->getHandle(), "main") == 1) {
        throw sqliteError(SQLITE_READONLY, databasePath_);
      }
      buildSchemaOnce();
      // A read-only folder or a full disk shows up only when a page is written: try one now,
      // inside a transaction that is rolled back, so the user hears of it at start.
      auto& db = *connection_->db;
      const int userVersion = db.execAndGet("PRAGMA user_version").getInt();
      db.exec("BEGIN IMMEDIATE");
      try {
        db.exec("PRAGMA user_version = " + std::to_string(userVersion));
      } catch (...) {
        db.exec("ROLLBACK");
        throw;
      }
      db.exec("ROLLBACK");
    } catch (const SQLite::Exception& e) {
      throw connection_->describe(e);
    }
  } catch (const std::exception& e) {
    // The file may be another one when the user tries again: the schema is checked afresh.
    schemaBuilt_ = false;
    closeConnection(e.what(), sqliteCodeOf(e));
    throw;
  }
}

void DataModule::buildSchemaOnce() {
  if (schemaBuilt_) return;
  auto& db = connection_->require();
  for (const auto& table : schema::tables()) {
    db.exec(std::string(table.createSql));
    if (table.name == schema::kTabApp) db.exec(std::string(schema::kInsertAppRow));
  }
  schemaBuilt_ = true;
}

DataModule::Transaction DataModule::beginTransaction() { return Transaction(connection_); }

void DataModule::init() {
  try {
    if (checkDBVersion()) {
      reinit();
      storeAppVersion();
    }
  } catch (const std::exception& e) {
    remember(e);
    throw;
  }
  initDone_ = true;
  startupError_.clear();
  startupErrorCode_ = 0;
}

bool DataModule::retry() {
  if (ready()) return true;
  try {
    if (!hasDatabase()) open();
    init();
    return true;
  } catch (const std::exception& e) {
    remember(e);
    return false;
  }
}

bool DataModule::checkDBVersion() {
  dbVersion_ = SqlRunner(connection_).run([](SQLite::Database& db) {
    SQLite::Statement st(db, "SELECT * FROM TabApp ORDER BY ID LIMIT 1");
    const int column = columnIndex(st, schema::kDBVersion);
    if (column < 0)
      throw StoreError(StoreError::tr("Campo não encontrado: \"DBVersion\"").toStdString());
    if (!st.executeStep()) throw StoreError(StoreError::tr("Consulta sem registros").toStdString());
    return static_cast<std::int32_t>(st.getColumn(column).getInt64());
  });
  appVersion_ = buildVersion_;
  return dbVersion_ < schema::kCurrentDBVersion;
}

void DataModule::storeAppVersion() {
  SqlRunner(connection_).run([&](SQLite::Database& db) {
    // The current schema has no APPVersion column; only a file that already carries one gets it.
    SQLite::Statement columns(db, "SELECT * FROM TabApp LIMIT 0");
    if (columnIndex(columns, schema::kAPPVersion) < 0) return;
    SQLite::Statement st(
        db,
        "UPDATE TabApp SET APPVersion = ? WHERE ID = (SELECT ID FROM TabApp ORDER BY ID LIMIT 1)");
    st.bind(1, appVersion_);
    st.exec();
  });
}

void DataModule::reinit() {
  std::lock_guard lock(connection_->mutex);
  const fs::path oldFile = clearWorkDirs(workDir_);
  try {
    makeFolders();
  } catch (const std::exception& e) {
    closeConnection(e.what());
    throw;
  }
  openConnection();
  if (!oldFile.empty()) {
    notice_ = StoreError::tr(
                  "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo foi "
                  "guardado em %1.")
                  .arg(QString::fromStdString(oldFile.string()))
                  .toStdString();
  }
}

fs::path DataModule::clearWorkDirs(const fs::path& path) {
  std::lock_guard lock(connection_->mutex);
  if (connection_->inTransaction) {
    throw StoreError(StoreError::tr("O banco de dados não pode ser refeito durante uma transação")
                         .toStdString());
  }
  schemaBuilt_ = false;
  closeConnection(StoreError::tr("O banco de dados está sendo refeito").toStdString());
  // The user's labs live in the old file: it is put aside before anything is deleted.
  fs::path asideAt;
  const auto oldDatabase = path / "Data" / schema::kDatabaseFileName;
  std::error_code ec;
  if (fs::exists(oldDatabase, ec)) {
    try {
      asideAt = putAside(oldDatabase, dbVersion_);
    } catch (const StoreError& e) {
      closeConnection(e.what());
      throw;
    }
  }
  // Downloads come again; Data keeps the files put aside by this and earlier rebuilds.
  for (const auto& folder : {path / "Logs", path / "Firmwares"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      std::error_code entryEc;
      if (!entry.is_directory(entryEc)) fs::remove(entry.path(), entryEc);
    }
    // Not recursive: a folder that still holds sub-folders stays.
    fs::remove(folder, ec);
  }
  return asideAt;
}

}  // namespace kubrio::store
