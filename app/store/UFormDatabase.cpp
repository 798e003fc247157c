#include "store/UFormDatabase.h"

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

#include "store/Connection.h"
#include "store/Schema.h"
#include "store/StoreError.h"

namespace kubrio::store {
namespace fs = std::filesystem;
namespace {

// An existing, non-empty file that does not start with SQLite's header is someone else's file:
// opening it would let SQLite fail late or, worse, write into it.
bool LooksLikeSqlite(const fs::path& path) {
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

int SqliteCodeOf(const std::exception& error) {
  const auto* storeError = dynamic_cast<const TStoreError*>(&error);
  return storeError ? storeError->SqliteCode() : 0;
}

TStoreError SqliteError(int code, const fs::path& path) {
  return TStoreError(DescribeSqliteError(code, sqlite3_errstr(code), path), code);
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Renames without ever replacing an existing file; false when `to` exists.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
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
fs::path PutAside(const fs::path& file, std::int32_t version) {
  const std::string stem = "KubrioData-" + std::to_string(version) + "-" + Today();
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    const fs::path target = file.parent_path() / (stem + suffix + ".s3db.bak");
    try {
      if (RenameNoReplace(file, target)) return target;
    } catch (const std::system_error& e) {
      throw TStoreError("O banco de dados antigo não pôde ser guardado, e nada foi apagado. " +
                        DescribeSystemError(e.code().value(), target));
    }
  }
}

}  // namespace

TDMdatabase::Transaction::Transaction(std::shared_ptr<TConnection> connection)
    : FConnection(std::move(connection)), FLock(FConnection->mutex) {
  auto& db = FConnection->Require();
  if (FConnection->inTransaction) throw TStoreError("Já existe uma transação aberta");
  try {
    db.exec("BEGIN IMMEDIATE");
  } catch (const SQLite::Exception& e) {
    throw FConnection->Describe(e);
  }
  FConnection->inTransaction = true;
}

TDMdatabase::Transaction::Transaction(Transaction&& other) noexcept
    : FConnection(other.FConnection), FLock(std::move(other.FLock)), FDone(other.FDone) {
  other.FDone = true;
}

TDMdatabase::Transaction::~Transaction() {
  if (FDone) return;
  FConnection->inTransaction = false;
  try {
    if (FConnection->db) FConnection->db->exec("ROLLBACK");
  } catch (...) {
    // Nothing to tell anyone from here: a failed rollback leaves SQLite rolling back on close.
  }
}

void TDMdatabase::Transaction::commit() {
  if (FDone) throw TStoreError("Transação já encerrada");
  try {
    FConnection->Require().exec("COMMIT");
  } catch (const SQLite::Exception& e) {
    throw FConnection->Describe(e);
  }
  FDone = true;
  FConnection->inTransaction = false;
  FLock.unlock();
}

std::string TDMdatabase::DefaultAppVersion() {
#ifdef KUBRIO_VERSION
  return KUBRIO_VERSION;
#else
  return "?";
#endif
}

TDMdatabase::TDMdatabase(fs::path base, std::string appVersion)
    : FConnection(std::make_shared<TConnection>()), FBuildVersion(std::move(appVersion)) {
  FConnection->uiThread = std::this_thread::get_id();
  FConnection->unavailable = "Banco de dados não aberto";
  FWorkDir = std::move(base);
  try {
    SetWorkDir(FWorkDir);
    Connect();
  } catch (const std::exception& e) {
    Remember(e);
  }
}

TDMdatabase::~TDMdatabase() { Disconnect("O módulo de dados foi encerrado"); }

void TDMdatabase::Disconnect(const std::string& reason, int sqliteCode) {
  std::lock_guard lock(FConnection->mutex);
  FConnection->db.reset();
  FConnection->unavailable = reason;
  FConnection->unavailableCode = sqliteCode;
}

void TDMdatabase::Remember(const std::exception& error) {
  FStartupError = error.what();
  FStartupErrorCode = SqliteCodeOf(error);
  if (!HasDatabase()) Disconnect(FStartupError, FStartupErrorCode);
}

bool TDMdatabase::HasDatabase() const {
  std::lock_guard lock(FConnection->mutex);
  return FConnection->db != nullptr;
}

void TDMdatabase::SetWorkDir(const fs::path& path) {
  FWorkDir = path;
  FWorkDirData = FWorkDir / "Data";
  FWorkDirLogs = FWorkDir / "Logs";
  FWorkDirFirmwares = FWorkDir / "Firmwares";
  for (const auto& folder : {FWorkDirData, FWorkDirLogs, FWorkDirFirmwares}) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) continue;
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      throw TStoreError("Erro ao criar diretório: " + folder.string());
    }
  }
  FDatabasePath = FWorkDirData / schema::kDatabaseFileName;
}

void TDMdatabase::Connect() {
  std::lock_guard lock(FConnection->mutex);
  FConnection->db.reset();
  FConnection->path = FDatabasePath;
  try {
    if (!LooksLikeSqlite(FDatabasePath)) throw SqliteError(SQLITE_NOTADB, FDatabasePath);
    try {
      FConnection->Open();
      if (sqlite3_db_readonly(FConnection->db->getHandle(), "main") == 1) {
        throw SqliteError(SQLITE_READONLY, FDatabasePath);
      }
      FDConnectionAfterConnect();
      // A read-only folder or a full disk shows up only when a page is written: try one now,
      // inside a transaction that is rolled back, so the user hears of it at start.
      auto& db = *FConnection->db;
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
      throw FConnection->Describe(e);
    }
  } catch (const std::exception& e) {
    // The file may be another one when the user tries again: the schema is checked afresh.
    FFirstTimeConnected = false;
    Disconnect(e.what(), SqliteCodeOf(e));
    throw;
  }
}

void TDMdatabase::FDConnectionAfterConnect() {
  if (FFirstTimeConnected) return;
  auto& db = FConnection->Require();
  const auto tables = schema::Tables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    db.exec(std::string(tables[i].createSql));
    if (tables[i].name == schema::kTabApp) db.exec(std::string(schema::kInsertAppRow));
  }
  FFirstTimeConnected = true;
}

std::unique_ptr<TFDQuery> TDMdatabase::getFDQuery() {
  {
    std::lock_guard lock(FConnection->mutex);
    FConnection->Require();
  }
  return std::make_unique<TFDQuery>(FConnection);
}

TDMdatabase::Transaction TDMdatabase::beginTransaction() { return Transaction(FConnection); }

void TDMdatabase::init() {
  try {
    auto query = getFDQuery();
    if (CheckDBVersion(*query)) {
      query.reset();
      reinit();
      query = getFDQuery();
      StoreAppVersion(*query);
    }
  } catch (const std::exception& e) {
    Remember(e);
    throw;
  }
  FInitDone = true;
  FStartupError.clear();
  FStartupErrorCode = 0;
}

bool TDMdatabase::Retry() {
  if (Ready()) return true;
  try {
    if (!HasDatabase()) {
      SetWorkDir(FWorkDir);
      Connect();
    }
    init();
    return true;
  } catch (const std::exception& e) {
    Remember(e);
    return false;
  }
}

bool TDMdatabase::CheckDBVersion(TFDQuery& query) {
  query.Open(schema::kTabApp);
  query.First();
  FDBversion = static_cast<std::int32_t>(query.AsInteger(schema::kDBVersion));
  FAPPversion = FBuildVersion;
  query.Close();
  return FDBversion < schema::kCurrentDBVersion;
}

void TDMdatabase::StoreAppVersion(TFDQuery& query) {
  query.Open(schema::kTabApp);
  query.First();
  // The current schema has no APPVersion column; only a file that already carries one gets it.
  if (query.HasField(schema::kAPPVersion) && query.RecordCount() > 0) {
    query.Edit();
    query.SetField(schema::kAPPVersion, FAPPversion);
    query.Post();
  }
  query.Close();
}

void TDMdatabase::reinit() {
  std::lock_guard lock(FConnection->mutex);
  const fs::path oldFile = ClearWorkDirs(FWorkDir);
  try {
    SetWorkDir(FWorkDir);
  } catch (const std::exception& e) {
    Disconnect(e.what());
    throw;
  }
  Connect();
  if (!oldFile.empty()) {
    FNotice =
        "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo foi "
        "guardado em " +
        oldFile.string() + ".";
  }
}

fs::path TDMdatabase::ClearWorkDirs(const fs::path& path) {
  std::lock_guard lock(FConnection->mutex);
  if (FConnection->inTransaction) {
    throw TStoreError("O banco de dados não pode ser refeito durante uma transação");
  }
  FFirstTimeConnected = false;
  Disconnect("O banco de dados está sendo refeito");
  // The user's labs live in the old file: it is put aside before anything is deleted.
  fs::path putAside;
  const auto oldDatabase = path / "Data" / schema::kDatabaseFileName;
  std::error_code ec;
  if (fs::exists(oldDatabase, ec)) {
    try {
      putAside = PutAside(oldDatabase, FDBversion);
    } catch (const TStoreError& e) {
      Disconnect(e.what());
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
  return putAside;
}

}  // namespace kubrio::store
