// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the whole library with SQLite's online backup and its restore, on real database
// files: consistent while another thread writes, everything back after a restore, the library
// of the moment kept aside, and files that are no library of this program refused.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "store/LibraryBackup.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {

QByteArray hash(const std::filesystem::path& file) {
  QFile f(QString::fromStdString(file.string()));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

std::vector<LabEvent> tenEvents(int base) {
  std::vector<LabEvent> events(10);
  for (int i = 0; i < 10; ++i) {
    events[i].detail = QStringLiteral("e%1").arg(base + i);
    events[i].buzzerTimeMs = 100 * i;
    events[i].carTime = 1 + i;
  }
  return events;
}

// Every file with its events, as the store reads them.
std::vector<std::pair<LabFile, std::vector<LabEvent>>> library(LabStore& labs) {
  std::vector<std::pair<LabFile, std::vector<LabEvent>>> out;
  for (int kind : {5, 6, 7})
    for (const LabFile& f : labs.filesOfKind(kind)) out.emplace_back(f, labs.eventsOfFile(f.id));
  return out;
}

TEST(LibraryBackup, CopyWhileWritingThenRestoreBringsEverythingBack) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  for (int kind : {5, 6, 7}) labs.addFileWithEvents(kind, QStringLiteral("Aula"), tenEvents(kind));

  // A writer adds whole files of ten events meanwhile, as a class at work would.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int n = 0; !stop; ++n)
      labs.addFileWithEvents(5, QStringLiteral("w%1").arg(n), tenEvents(n));
  });
  const std::filesystem::path copy = test::pathOf(dir) / "copia.s3db";
  LibraryBackup(db).backupTo(copy);
  stop = true;
  writer.join();
  EXPECT_FALSE(std::filesystem::exists(copy.string() + ".parcial"));
  LibraryBackup::check(copy);

  // The copy holds whole files only: every one with its ten events.
  {
    QTemporaryDir other;
    std::filesystem::create_directories(test::pathOf(other) / "Data");
    std::filesystem::copy_file(copy, test::pathOf(other) / "Data" / "KubrioData.s3db");
    DataModule copied(test::pathOf(other));
    LabStore copiedLabs(copied);
    for (const auto& [file, events] : library(copiedLabs)) EXPECT_EQ(events.size(), 10u) << file.id;
  }

  // Restore: what the copy holds comes back, ids and all; the library it replaces is kept.
  SQLite::Database snapshotDb(copy, SQLite::OPEN_READONLY);
  const long long filesInCopy =
      snapshotDb.execAndGet("SELECT COUNT(*) FROM TabLabFiles").getInt64();
  labs.deleteFile(labs.filesOfKind(6).front().id);
  labs.addFile(7, QStringLiteral("nova"));
  const auto beforeRestore = library(labs);
  const std::filesystem::path kept = LibraryBackup(db).restoreFrom(copy);
  EXPECT_EQ(kept.parent_path(), db.workDirData());
  EXPECT_TRUE(kept.filename().string().starts_with("KubrioData-"));
  EXPECT_TRUE(kept.filename().string().ends_with(".s3db.bak"));
  const auto restored = library(labs);
  EXPECT_EQ(static_cast<long long>(restored.size()), filesInCopy);
  EXPECT_EQ(labs.filesOfKind(6).size(), 1u);
  EXPECT_TRUE(labs.filesOfKind(7).size() == 1u && labs.filesOfKind(7)[0].name == "Aula");
  EXPECT_EQ(test::scalarOf(kept, "SELECT COUNT(*) FROM TabLabFiles"),
            static_cast<long long>(beforeRestore.size()));
  // The restored library works on: a new lab gets the next id.
  EXPECT_GT(labs.addFile(6, QStringLiteral("depois")).id, 0);
}

TEST(LibraryBackup, FilesThatAreNoLibraryAreRefusedAndNothingChanges) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFileWithEvents(5, QStringLiteral("Aula"), tenEvents(0));
  const auto at = [&](const char* name) { return test::pathOf(dir) / name; };
  {
    QFile text(QString::fromStdString(at("texto.s3db").string()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco de dados");
  }
  // A copy of this program's library, then spoiled one way each.
  const auto spoiled = [&](const char* name, const char* sql) {
    LibraryBackup(db).backupTo(at(name));
    SQLite::Database c(at(name), SQLite::OPEN_READWRITE);
    c.exec(sql);
  };
  spoiled("sem_tabela.s3db", "DROP TABLE TabEventos");
  spoiled("sem_linha.s3db", "DELETE FROM TabApp");
  spoiled("versao.s3db", "UPDATE TabApp SET DBVersion = 100");
  spoiled("coluna.s3db", "ALTER TABLE TabLabFiles ADD COLUMN Extra INT");
  spoiled("visao.s3db",
          "ALTER TABLE TabLabFiles RENAME TO Arquivos; "
          "CREATE VIEW TabLabFiles AS SELECT * FROM Arquivos");
  spoiled("chave.s3db",
          "ALTER TABLE TabLabFiles RENAME TO Velha; "
          "CREATE TABLE TabLabFiles (ID TEXT PRIMARY KEY, Tipo INT, Nome STRING); "
          "INSERT INTO TabLabFiles VALUES ('um', 5, 'Aula'); DROP TABLE Velha");
  {
    SQLite::Database other(at("outro.s3db"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE Notas (ID INTEGER PRIMARY KEY, Texto STRING)");
  }
  const QByteArray before = hash(db.databasePath());
  for (const char* name : {"texto.s3db", "sem_tabela.s3db", "sem_linha.s3db", "versao.s3db",
                           "coluna.s3db", "visao.s3db", "chave.s3db", "outro.s3db"}) {
    try {
      LibraryBackup(db).restoreFrom(at(name));
      ADD_FAILURE() << name << " accepted";
    } catch (const StoreError& e) {
      EXPECT_TRUE(
          std::string(e.what()).starts_with("\"" + std::string(name) + "\" não é uma cópia"))
          << e.what();
    }
    EXPECT_EQ(hash(db.databasePath()), before) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(db.workDirData()))
    EXPECT_FALSE(entry.path().string().ends_with(".bak")) << entry.path();
  EXPECT_EQ(labs.eventsOfFile(labs.filesOfKind(5).front().id).size(), 10u);
}

// The schema of a new library of this program, every object with its statement.
std::vector<std::string> schemaOf(const std::filesystem::path& file) {
  return test::textsOf(file,
                       "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master "
                       "ORDER BY type, name");
}

std::vector<std::string> freshSchema() {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  return schemaOf(db.databasePath());
}

// TabEventos made again by `createSql`, with its rows.
std::string rebuiltEvents(const std::string& createSql) {
  return "ALTER TABLE TabEventos RENAME TO Velha; " + createSql +
         "; INSERT INTO TabEventos SELECT * FROM Velha; DROP TABLE Velha";
}

std::string eventsTableWith(const std::string& from, const std::string& to) {
  std::string sql(schema::tables()[2].createSql);
  const auto at = sql.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return sql.replace(at, from.size(), to);
}

struct HostileCase {
  const char* name;
  std::string sql;  // run on a good copy
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileCopy : public ::testing::TestWithParam<HostileCase> {};

// A copy that carries objects or types of its own is restored as rows only: the library keeps
// exactly this program's schema, every lab of the copy, and works on as before.
TEST_P(HostileCopy, BringsOnlyTheRowsIntoTheProgramsOwnSchema) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  const LabFile aula = labs.addFileWithEvents(5, QStringLiteral("Aula"), tenEvents(0));
  const LabFile pisca = labs.addFileWithEvents(6, QStringLiteral("Pisca"), tenEvents(10));
  const RowId deleted = labs.addFile(7, QStringLiteral("apagado")).id;
  labs.deleteFile(deleted);
  const auto before = library(labs);
  const std::filesystem::path copy = test::pathOf(dir) / "copia.s3db";
  LibraryBackup(db).backupTo(copy);
  test::execOn(copy, GetParam().sql);

  LibraryBackup(db).restoreFrom(copy);
  EXPECT_EQ(schemaOf(db.databasePath()), freshSchema());
  EXPECT_EQ(library(labs), before);
  // One event more in one lab leaves the other lab's events alone.
  LabEvent loud;
  loud.buzzerTimeMs = 2000;
  labs.addEvent(aula.id, loud);
  EXPECT_EQ(labs.eventsOfFile(aula.id).size(), 11u);
  EXPECT_EQ(labs.eventsOfFile(pisca.id).size(), 10u);
  // A second "Aula" may be made, and no key freed by a deletion comes back.
  EXPECT_GT(labs.addFile(5, QStringLiteral("Aula")).id, deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileCopy,
    ::testing::Values(
        HostileCase{"Trigger",
                    "CREATE TRIGGER limpa AFTER INSERT ON TabEventos BEGIN DELETE FROM TabEventos "
                    "WHERE IDArquivo <> NEW.IDArquivo; END"},
        HostileCase{"View", "CREATE VIEW Resumo AS SELECT Nome FROM TabLabFiles"},
        HostileCase{"UniqueIndex", "CREATE UNIQUE INDEX um_nome ON TabLabFiles (Nome)"},
        HostileCase{"Check", rebuiltEvents(eventsTableWith("BuzTime INT,",
                                                           "BuzTime INT CHECK (BuzTime < 1000),"))},
        HostileCase{"OtherTypes",
                    rebuiltEvents(eventsTableWith("LedTime INT, BuzFreq INT, BuzTime INT",
                                                  "LedTime TEXT, BuzFreq BLOB, BuzTime REAL"))},
        HostileCase{"NoAutoincrement",
                    rebuiltEvents(eventsTableWith("ID INTEGER PRIMARY KEY AUTOINCREMENT",
                                                  "ID INTEGER PRIMARY KEY"))}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy in WAL mode leaves the library in its own journal mode.
TEST(LibraryBackup, AWalCopyLeavesTheLibraryOutOfWalMode) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFileWithEvents(5, QStringLiteral("Aula"), tenEvents(0));
  const std::filesystem::path copy = test::pathOf(dir) / "copia.s3db";
  LibraryBackup(db).backupTo(copy);
  {
    SQLite::Database c(copy, SQLite::OPEN_READWRITE);
    ASSERT_EQ(c.execAndGet("PRAGMA journal_mode = WAL").getString(), "wal");
    c.exec("INSERT INTO TabLabFiles (Tipo, Nome) VALUES (6, 'Pisca')");
  }
  LibraryBackup(db).restoreFrom(copy);
  EXPECT_EQ(labs.filesOfKind(6).size(), 1u);
  const std::string mode = SqlRunner(db.sharedConnection()).run([](SQLite::Database& live) {
    return live.execAndGet("PRAGMA journal_mode").getString();
  });
  EXPECT_EQ(mode, "delete");
  labs.addFile(7, QStringLiteral("depois"));
  EXPECT_FALSE(std::filesystem::exists(db.databasePath().string() + "-wal"));
  {
    // A new connection reads the mode from the file's header.
    SQLite::Database reader(db.databasePath(), SQLite::OPEN_READONLY);
    EXPECT_EQ(reader.execAndGet("PRAGMA journal_mode").getString(), "delete");
  }
}

// A backup killed half-way leaves its temporary file; the next start removes it.
TEST(LibraryBackup, WhatAKilledBackupLeftIsRemovedAtTheNextStart) {
  QTemporaryDir dir;
  const auto base = test::pathOf(dir);
  {
    DataModule prepare(base);
    LabStore(prepare).addFile(5, QStringLiteral("Aula"));
  }
  const std::filesystem::path target = base / "copia.s3db";
  const std::filesystem::path partial = base / "copia.s3db.parcial";

  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataModule dm(base);
    (void)!write(ready[1], "r", 1);
    char got = 0;
    (void)!read(go[0], &got, 1);
    // Off the thread that made the module: the copy waits long for the library's lock.
    std::thread([&] {
      try {
        LibraryBackup(dm).backupTo(target);
      } catch (...) {
      }
    }).join();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  // Another program holds the library: the copy has begun and waits, its temporary file made.
  std::optional<SQLite::Database> holder(std::in_place, base / "Data" / "KubrioData.s3db",
                                         SQLite::OPEN_READWRITE);
  holder->exec("BEGIN EXCLUSIVE");
  ASSERT_EQ(write(go[1], "g", 1), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (!std::filesystem::exists(partial) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before it was killed";
  ASSERT_TRUE(std::filesystem::exists(partial));
  holder.reset();

  DataModule next(base);
  EXPECT_EQ(next.startupError(), "");
  EXPECT_EQ(LabStore(next).filesOfKind(5).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(target));
  for (const auto& entry : std::filesystem::directory_iterator(next.workDirData()))
    EXPECT_EQ(entry.path().filename(), "KubrioData.s3db") << "left behind";
}

// Files that cannot be read or written are told in Portuguese first, with what to do.
TEST(LibraryBackup, FileProblemsAreToldInPortuguese) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFile(5, QStringLiteral("Aula"));
  const auto at = [&](const char* name) { return test::pathOf(dir) / name; };
  std::filesystem::create_directory(at("pasta.s3db"));
  std::filesystem::create_directory(at("pasta.s3db") / "dentro");
  std::filesystem::create_symlink("laco.s3db", at("laco.s3db"));
  std::filesystem::create_directory_symlink("laco", at("laco"));
  std::filesystem::create_directory(at("fechada"));
  std::filesystem::permissions(
      at("fechada"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  LibraryBackup(db).backupTo(at("fechado.s3db"));
  std::filesystem::permissions(at("fechado.s3db"), std::filesystem::perms::none);
  {
    QFile text(QString::fromStdString(at("texto.s3db").string()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco de dados");
  }
  const struct {
    bool restore;  // else a backup to that file
    const char* file;
    bool asPlainUser;  // root reads and writes everywhere
    const char* said;
  } cases[] = {
      {true, "pasta.s3db", false, "é uma pasta"},
      {true, "laco.s3db", false, "link simbólico"},
      {true, "fechado.s3db", true, "permissão para ler"},
      {true, "texto.s3db", false, "não é um banco de dados"},
      {true, "sumiu.s3db", false, "não existe"},
      {true, "fifo.s3db", false, "não é um arquivo comum"},
      {false, "pasta.s3db", false, "já existe uma pasta"},
      {false, "laco/copia.s3db", false, "link simbólico"},
      {false, "fechada/copia.s3db", true, "permissão para gravar"},
      {false, "nao/existe.s3db", false, "não existe"},
  };
  const test::Fifo fifo(at("fifo.s3db"));
  const QByteArray before = hash(db.databasePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.restore ? "restore " : "backup to ") + c.file);
    std::optional<test::AsPlainUser> plain;
    if (c.asPlainUser) plain.emplace();
    if (plain && !plain->works()) continue;
    try {
      if (c.restore) {
        LibraryBackup(db).restoreFrom(at(c.file));
      } else {
        LibraryBackup(db).backupTo(at(c.file));
      }
      ADD_FAILURE() << "done";
    } catch (const StoreError& e) {
      EXPECT_TRUE(test::isPortugueseMessage(e.what()));
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(hash(db.databasePath()), before);
  EXPECT_FALSE(std::filesystem::exists(at("fechada") / "copia.s3db.parcial"));
  EXPECT_FALSE(std::filesystem::exists(at("pasta.s3db.parcial")));
}

TEST(LibraryBackup, UnwritableTargetOrTheOpenFileItselfAreRefused) {
  QTemporaryDir dir;
  DataModule db(test::pathOf(dir));
  LabStore labs(db);
  labs.addFile(5, QStringLiteral("Aula"));
  EXPECT_THROW(LibraryBackup(db).backupTo(test::pathOf(dir) / "nao" / "existe.s3db"), StoreError);
  EXPECT_FALSE(std::filesystem::exists(test::pathOf(dir) / "nao"));
  const QByteArray before = hash(db.databasePath());
  EXPECT_THROW(LibraryBackup(db).backupTo(db.databasePath()), StoreError);
  EXPECT_THROW(LibraryBackup(db).restoreFrom(db.databasePath()), StoreError);
  EXPECT_EQ(hash(db.databasePath()), before);
  EXPECT_EQ(labs.filesOfKind(5).size(), 1u);
}

}  // namespace
}  // namespace kubrio::store
