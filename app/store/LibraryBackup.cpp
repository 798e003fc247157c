/*
 * Copies the open database out to a file and back in through the connection that is already open.
 * Both directions first refuse the live file. A restore then goes in a fixed order: check reads
 * the source, the current library is written to a dated file, and only then are the source's pages
 * copied over the live ones, so a refusal or a throw before that last step leaves the library as
 * it was. The copying runs inside SqlRunner::run, which holds the connection's lock until it ends.
 */
#include "store/LibraryBackup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/SqlRunner.h"
#include "store/StoreError.h"

namespace kubrio::store {

namespace {
namespace sc = schema;

std::string name(const std::filesystem::path& p) { return p.filename().string(); }

// Copies every page of `from` into `to` at once.
void copyPages(SQLite::Database& to, SQLite::Database& from) {
  // The backup object ties the two databases together until its destructor ends the backup, so it
  // must be gone before either of them closes; being local here ensures that.
  SQLite::Backup backup(to, from);
  // -1 asks for all the remaining pages in one step; a positive count would copy that many and
  // need a loop.
  backup.executeStep(-1);
}
}  // namespace

LibraryBackup::LibraryBackup(DataModule& database)
    : connection_(database.sharedConnection()),
      dataDir_(database.workDirData()),
      livePath_(database.databasePath()) {}

// The open library itself: renaming a copy over it would cut the connection off its file.
bool LibraryBackup::isLiveFile(const std::filesystem::path& file) const {
  // equivalent compares the files themselves, so another spelling of the path or a link to the
  // database is caught too. A target that does not exist yet yields false, which lets a first
  // backup through.
  std::error_code ec;
  return std::filesystem::equivalent(file, livePath_, ec) && !ec;
}

void LibraryBackup::backupTo(const std::filesystem::path& target) {
  if (isLiveFile(target))
    throw StoreError("A cópia não pode substituir o próprio banco de dados em uso.");
  // The suffix is appended to the whole name, "x.s3db" becoming "x.s3db.parcial", so the file
  // stays in the target's folder and the rename does not cross disks.
  std::filesystem::path temp = target;
  temp += ".parcial";
  std::error_code ignored;
  try {
    {
      // The inner scope closes this database before the rename; Windows would refuse to rename a
      // file that is still open.
      SQLite::Database copy(temp, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      SqlRunner(connection_).run([&](SQLite::Database& live) { copyPages(copy, live); });
    }
    std::filesystem::rename(temp, target);
  } catch (const std::exception& e) {
    // The error code overload does not throw, so a failed cleanup cannot replace the error being
    // reported.
    std::filesystem::remove(temp, ignored);
    throw StoreError("Não foi possível gravar a cópia em " + target.string() + ": " + e.what());
  }
}

void LibraryBackup::check(const std::filesystem::path& file) {
  const std::string refused = "\"" + name(file) + "\" não é uma cópia do Kubrio: ";
  if (!std::filesystem::is_regular_file(file)) throw StoreError(refused + "não é um arquivo.");
  try {
    SQLite::Database db(file, SQLite::OPEN_READONLY);
    for (const sc::TableDef& table : sc::tables()) {
      std::vector<std::string> columns;
      SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
      info.bind(1, std::string(table.name));
      while (info.executeStep()) columns.push_back(info.getColumn(0).getString());
      if (columns.empty())
        throw StoreError(refused + "falta a tabela " + std::string(table.name) + ".");
      for (const auto& declared : table.columns) {
        // TabApp's APPVersion exists only in some older files.
        if (declared == sc::kAPPVersion) continue;
        if (std::find(columns.begin(), columns.end(), declared) == columns.end())
          throw StoreError(refused + "falta a coluna " + std::string(declared) + " em " +
                           std::string(table.name) + ".");
      }
      // The other direction: a column the schema does not list is refused as well. APPVersion
      // passes because the schema lists it, though its absence was accepted above.
      for (const std::string& c : columns)
        if (std::find(table.columns.begin(), table.columns.end(), c) == table.columns.end())
          throw StoreError(refused + "a tabela " + std::string(table.name) +
                           " tem a coluna estranha " + c + ".");
    }
    SQLite::Statement app(db, "SELECT DBVersion FROM TabApp WHERE ID = 1");
    if (!app.executeStep()) throw StoreError(refused + "falta a linha de TabApp.");
    // Formats are not converted here: with the current version at 101, a copy marked 100 is
    // refused.
    if (app.getColumn(0).getInt() != sc::kCurrentDBVersion)
      throw StoreError(refused + "o formato " + std::to_string(app.getColumn(0).getInt()) +
                       " não é o deste programa.");
  } catch (const SQLite::Exception& e) {
    // SQLite opens a file lazily, so one that is no database fails at the first statement and ends
    // up here. The StoreErrors thrown above are not SQLite exceptions and pass through unchanged.
    throw StoreError(refused + e.what() + ".");
  }
}

std::filesystem::path LibraryBackup::restoreFrom(const std::filesystem::path& source) {
  if (isLiveFile(source))
    throw StoreError("\"" + name(source) + "\" é o banco de dados em uso, não uma cópia.");
  check(source);
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
  // With the year first, the kept files sort by age, and the stamp has no colons, which Windows
  // does not allow in file names.
  const std::filesystem::path kept = dataDir_ / ("KubrioData-" + stamp + ".s3db.bak");
  try {
    SQLite::Database from(source, SQLite::OPEN_READONLY);
    // Both copies share one run, so no other thread using this lock can write between the keeping
    // and the replacing.
    SqlRunner(connection_).run([&](SQLite::Database& live) {
      // The current library first, so it is never lost.
      {
        SQLite::Database keep(kept, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copyPages(keep, live);
      }
      copyPages(live, from);
    });
  } catch (const StoreError& e) {
    throw StoreError(std::string("A cópia não foi restaurada: ") + e.what());
  } catch (const std::exception& e) {
    throw StoreError(std::string("A cópia não foi restaurada: ") + e.what());
  }
  return kept;
}

}  // namespace kubrio::store
