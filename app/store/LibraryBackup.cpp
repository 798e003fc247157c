// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LibraryBackup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDateTime>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/RegularFile.h"
#include "store/Schema.h"
#include "store/StoreError.h"

namespace kubrio::store {

namespace {
namespace fs = std::filesystem;
namespace sc = schema;

constexpr const char* kPartialSuffix = ".parcial";
// Lists the half-written files of a backup or restore under way, one path a line.
constexpr const char* kNotesName = "KubrioData.s3db.parciais";
// SQLite's own files beside a database it writes.
constexpr const char* kSqliteSideFiles[] = {"-journal", "-wal", "-shm"};

std::string name(const fs::path& p) { return p.filename().string(); }

fs::path withSuffix(fs::path p, const char* suffix) { return p += suffix; }

void removeWithSideFiles(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  for (const char* side : kSqliteSideFiles) fs::remove(withSuffix(file, side), ignored);
}

std::vector<std::string> readNotes(const fs::path& notes) {
  std::vector<std::string> lines;
  std::ifstream in(notes);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

void writeNotes(const fs::path& notes, const std::vector<std::string>& lines) {
  std::error_code ignored;
  if (lines.empty()) {
    fs::remove(notes, ignored);
    return;
  }
  std::ofstream out(notes, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.flush();
  if (!out) throw std::system_error(errno ? errno : EIO, std::generic_category());
}

// A file being written that a kill could leave half done. Its path is noted in the Data folder
// before it is made, so the next start removes it; it goes, with its note, unless moved into
// place.
class PartialFile {
 public:
  PartialFile(const fs::path& dataDir, const fs::path& final)
      : notes_(dataDir / kNotesName), path_(withSuffix(final, kPartialSuffix)) {
    std::vector<std::string> lines = readNotes(notes_);
    lines.push_back(path_.string());
    writeNotes(notes_, lines);
    removeWithSideFiles(path_);  // an older one of the same name
  }
  ~PartialFile() {
    if (!moved_) removeWithSideFiles(path_);
    std::vector<std::string> lines = readNotes(notes_);
    std::erase(lines, path_.string());
    try {
      writeNotes(notes_, lines);
    } catch (const std::exception&) {
      // The note stays: the next start finds nothing under it and removes it.
    }
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const fs::path& path() const { return path_; }
  // Throws std::filesystem::filesystem_error.
  void moveTo(const fs::path& target) {
    fs::rename(path_, target);
    moved_ = true;
  }

 private:
  fs::path notes_;
  fs::path path_;
  bool moved_ = false;
};

// An empty file for SQLite to write into, made here so that a failure has the system's reason.
void createEmpty(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw FileProblem(errno, FileUse::Write);
  ::close(fd);
}

// Copies every page of `from` into `to` at once.
void copyPages(SQLite::Database& to, SQLite::Database& from) {
  SQLite::Backup backup(to, from);
  backup.executeStep(-1);
}

StoreError notACopy(const fs::path& file, const std::string& why,
                    const std::string& systemText = {}) {
  std::string text = StoreError::tr(
                         "\"%1\" não é uma cópia do Kubrio: %2. Escolha um arquivo "
                         "gravado por \"Fazer cópia de segurança\".")
                         .arg(QString::fromStdString(name(file)), QString::fromStdString(why))
                         .toStdString();
  if (!systemText.empty()) text += " (" + systemText + ")";
  return StoreError(text);
}

// SQLite failed on the copy: `otherwise` unless the file is none or a damaged one.
StoreError notACopy(const fs::path& file, const SQLite::Exception& e,
                    const std::string& otherwise) {
  const std::string systemText = e.getErrorStr() ? e.getErrorStr() : e.what();
  switch (e.getErrorCode() & 0xff) {
    case SQLITE_NOTADB:
      return notACopy(file, StoreError::tr("o arquivo não é um banco de dados").toStdString(),
                      systemText);
    case SQLITE_CORRUPT:
      return notACopy(file, StoreError::tr("o arquivo está danificado").toStdString(), systemText);
    default:
      return notACopy(file, otherwise, systemText);
  }
}

// A failure of the file system or of SQLite while writing, in the user's words.
std::string describeWriteFailure(const std::exception& error) {
  if (const auto* e = dynamic_cast<const FileProblem*>(&error)) return e->what();
  if (const auto* e = dynamic_cast<const std::system_error*>(&error))
    return describeFileProblem(e->code().value(), FileUse::Write);
  if (const auto* e = dynamic_cast<const SQLite::Exception*>(&error)) {
    switch (e->getErrorCode()) {
      case SQLITE_FULL:
        return describeFileProblem(ENOSPC, FileUse::Write);
      case SQLITE_READONLY:
        return describeFileProblem(EROFS, FileUse::Write);
      case SQLITE_PERM:
      case SQLITE_CANTOPEN:
        return describeFileProblem(EACCES, FileUse::Write);
      default:
        return describeFileProblem(EIO, FileUse::Write);
    }
  }
  return describeFileProblem(EIO, FileUse::Write);
}

std::vector<std::string> columnsOf(SQLite::Database& db, std::string_view table) {
  std::vector<std::string> columns;
  SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
  info.bind(1, std::string(table));
  while (info.executeStep()) columns.push_back(info.getColumn(0).getString());
  return columns;
}

std::string joined(const std::vector<std::string>& parts, const std::string& with) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : with) + p;
  return out;
}

void bindValue(SQLite::Statement& st, int index, const SQLite::Column& value) {
  switch (value.getType()) {
    case SQLITE_INTEGER:
      st.bind(index, value.getInt64());
      break;
    case SQLITE_FLOAT:
      st.bind(index, value.getDouble());
      break;
    case SQLITE_TEXT:
      st.bind(index, value.getString());
      break;
    case SQLITE_BLOB:
      st.bind(index, value.getBlob(), value.getBytes());
      break;
    default:
      st.bind(index);
  }
}

// The highest key that AUTOINCREMENT handed out in `from` for each table, kept in `to` so that
// no key freed by a deletion comes back (the events of a deleted file still name it).
void copySequences(SQLite::Database& to, SQLite::Database& from) {
  if (!from.tableExists("sqlite_sequence")) return;
  SQLite::Statement read(from, "SELECT name, seq FROM sqlite_sequence");
  while (read.executeStep()) {
    if (read.getColumn(1).getType() != SQLITE_INTEGER) continue;
    for (const sc::TableDef& table : sc::tables()) {
      if (!sc::sameName(read.getColumn(0).getString(), table.name)) continue;
      SQLite::Statement raise(to, "UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?");
      const auto seq = read.getColumn(1).getInt64();
      raise.bind(1, seq), raise.bind(2, std::string(table.name)), raise.bind(3, seq);
      if (raise.exec() > 0) continue;
      SQLite::Statement add(to,
                            "INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
                            "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)");
      add.bind(1, std::string(table.name)), add.bind(2, seq), add.bind(3, std::string(table.name));
      add.exec();
    }
  }
}

// A new database at `fresh` made with this program's own statements, holding the rows of the
// four tables of `source`, copied value by value in one transaction.
void buildFromRows(const fs::path& fresh, const fs::path& source) {
  SQLite::Database from(source, SQLite::OPEN_READONLY);
  createEmpty(fresh);
  SQLite::Database to(fresh, SQLite::OPEN_READWRITE);
  SQLite::Transaction transaction(to);
  for (const sc::TableDef& table : sc::tables()) {
    to.exec(std::string(table.createSql));
    const std::vector<std::string> columns = columnsOf(to, table.name);
    const std::string list = joined(columns, ", ");
    std::vector<std::string> marks(columns.size(), "?");
    SQLite::Statement read(from, "SELECT " + list + " FROM " + std::string(table.name));
    SQLite::Statement write(to, "INSERT INTO " + std::string(table.name) + " (" + list +
                                    ") VALUES (" + joined(marks, ", ") + ")");
    while (read.executeStep()) {
      for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        bindValue(write, i + 1, read.getColumn(i));
      write.exec();
      write.reset();
    }
  }
  copySequences(to, from);
  transaction.commit();
}

}  // namespace

LibraryBackup::LibraryBackup(DataModule& database)
    : connection_(database.sharedConnection()),
      dataDir_(database.workDirData()),
      livePath_(database.databasePath()) {}

// The open library itself: renaming a copy over it would cut the connection off its file.
bool LibraryBackup::isLiveFile(const fs::path& file) const {
  std::error_code ec;
  return fs::equivalent(file, livePath_, ec) && !ec;
}

void LibraryBackup::removeLeftovers(const fs::path& dataDir) {
  const fs::path notes = dataDir / kNotesName;
  for (const std::string& line : readNotes(notes))
    if (line.ends_with(kPartialSuffix)) removeWithSideFiles(line);
  std::error_code ignored;
  fs::remove(notes, ignored);
}

void LibraryBackup::backupTo(const fs::path& target) {
  if (isLiveFile(target))
    throw StoreError(StoreError::tr("A cópia não pode substituir o próprio banco de dados em uso. "
                                    "Escolha outro nome ou outra pasta.")
                         .toStdString());
  try {
    PartialFile temp(dataDir_, target);
    createEmpty(temp.path());
    {
      SQLite::Database copy(temp.path(), SQLite::OPEN_READWRITE);
      std::lock_guard lock(connection_->mutex);
      copyPages(copy, connection_->require());
    }
    temp.moveTo(target);
  } catch (const StoreError&) {
    throw;
  } catch (const std::exception& e) {
    throw StoreError(StoreError::tr("A cópia não foi gravada em %1: %2.")
                         .arg(QString::fromStdString(target.string()),
                              QString::fromStdString(describeWriteFailure(e)))
                         .toStdString());
  }
}

void LibraryBackup::check(const fs::path& file) {
  const auto refused = [&](const QString& why) { return notACopy(file, why.toStdString()); };
  const auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), s.size()); };
  try {
    // Opened here first: SQLite would wait forever on a FIFO, and tells no reason it can't open.
    const RegularFile readable(file);
  } catch (const FileProblem& e) {
    throw StoreError(StoreError::tr("\"%1\" não pôde ser lido: %2.")
                         .arg(QString::fromStdString(name(file)), QString::fromUtf8(e.what()))
                         .toStdString());
  }
  try {
    SQLite::Database db(file, SQLite::OPEN_READONLY);
    for (const sc::TableDef& table : sc::tables()) {
      SQLite::Statement kind(db, "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
      kind.bind(1, std::string(table.name));
      if (!kind.executeStep())
        throw refused(StoreError::tr("falta a tabela %1").arg(text(table.name)));
      // A view of that name would run its own query when read.
      if (kind.getColumn(0).getString() != "table")
        throw refused(StoreError::tr("%1 não é uma tabela").arg(text(table.name)));
      const std::vector<std::string> columns = columnsOf(db, table.name);
      for (const auto& declared : table.columns) {
        // TabApp's APPVersion exists only in some older files.
        if (declared == sc::kAPPVersion) continue;
        if (std::find(columns.begin(), columns.end(), declared) == columns.end())
          throw refused(
              StoreError::tr("falta a coluna %1 em %2").arg(text(declared), text(table.name)));
      }
      for (const std::string& c : columns)
        if (std::find(table.columns.begin(), table.columns.end(), c) == table.columns.end())
          throw refused(StoreError::tr("a tabela %1 tem a coluna estranha %2")
                            .arg(text(table.name), QString::fromStdString(c)));
    }
    SQLite::Statement app(db, "SELECT DBVersion FROM TabApp WHERE ID = 1");
    if (!app.executeStep()) throw refused(StoreError::tr("falta a linha de TabApp"));
    if (app.getColumn(0).getInt() != sc::kCurrentDBVersion)
      throw refused(
          StoreError::tr("o formato %1 não é o deste programa").arg(app.getColumn(0).getInt()));
  } catch (const SQLite::Exception& e) {
    throw notACopy(file, e,
                   StoreError::tr("o arquivo não pôde ser lido como banco de dados").toStdString());
  }
}

fs::path LibraryBackup::restoreFrom(const fs::path& source) {
  if (isLiveFile(source))
    throw StoreError(StoreError::tr("\"%1\" é o banco de dados em uso, não uma cópia. Escolha um "
                                    "arquivo gravado por \"Fazer cópia de segurança\".")
                         .arg(QString::fromStdString(name(source)))
                         .toStdString());
  check(source);
  const std::string stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString();
  const fs::path kept = dataDir_ / ("KubrioData-" + stamp + ".s3db.bak");
  try {
    PartialFile fresh(dataDir_, dataDir_ / "KubrioData-restaurada.s3db");
    try {
      buildFromRows(fresh.path(), source);
    } catch (const SQLite::Exception& e) {
      const int primary = e.getErrorCode() & 0xff;
      if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) throw;
      // Rows that this program's tables do not take (a key that is no number, an event without
      // its file): no library of this program after all.
      throw notACopy(
          source, e,
          StoreError::tr("os dados dela não cabem nas tabelas deste programa").toStdString());
    }
    SQLite::Database rows(fresh.path(), SQLite::OPEN_READONLY);
    std::lock_guard lock(connection_->mutex);
    SQLite::Database& live = connection_->require();
    // The current library first, so it is never lost.
    {
      PartialFile keep(dataDir_, kept);
      createEmpty(keep.path());
      {
        SQLite::Database keepDb(keep.path(), SQLite::OPEN_READWRITE);
        copyPages(keepDb, live);
      }
      keep.moveTo(kept);
    }
    copyPages(live, rows);
  } catch (const StoreError&) {
    throw;
  } catch (const std::exception& e) {
    throw StoreError(
        StoreError::tr("A cópia não foi restaurada, e a biblioteca ficou como estava: %1.")
            .arg(QString::fromStdString(describeWriteFailure(e)))
            .toStdString());
  }
  return kept;
}

}  // namespace kubrio::store
