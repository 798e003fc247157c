// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>

#include "fixtures/SqliteLockHolder.h"
#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
namespace fs = std::filesystem;
using test::pathOf;
using test::scalarOf;

// Exercises DataModule on real folders and SQLite files in temporary directories: fresh, outdated,
// unusable, foreign and locked ones. A typical test lays out a base folder, constructs the module
// over it, calls init() or retry(), then inspects the result through separate connections or plain
// file reads, so the module's own answers are not the only evidence. Construction opens the
// database or leaves the reason in startupError(). Rebuilding an outdated file waits for init(),
// and a module without a database makes init() and the stores throw StoreError. Inner scopes close
// one module before the next step relies on its files.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads bytes unchanged, as writeFile wrote them, because both streams are binary. A file that
// cannot be opened gives an empty string, so a comparison with non-empty content also fails when
// the file is gone.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DataModule, FirstStartBuildsFoldersFileAndSchema) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  DataModule dm(base, "1.2.3.4");
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();

  EXPECT_EQ(dm.workDir(), base);
  EXPECT_EQ(dm.databasePath(), base / "Data" / "KubrioData.s3db");
  for (const char* folder : {"Data", "Logs", "Firmwares"})
    EXPECT_TRUE(fs::is_directory(base / folder));
  EXPECT_TRUE(fs::is_regular_file(dm.databasePath()));

  dm.init();
  EXPECT_EQ(dm.dbVersion(), 101);
  EXPECT_EQ(dm.appVersion(), "1.2.3.4");
  const auto file = dm.databasePath();
  // The two counts work as a pair: this one finds the row with ID 1 at format 101, the next one
  // rules out any further row.
  EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabApp WHERE ID = 1 AND DBVersion = 101"), 1);
  EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabApp"), 1);
  for (const char* table : {"TabLabFiles", "TabEventos", "TabFirmwares"}) {
    EXPECT_EQ(scalarOf(file, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }

  // Declared types are part of the file format, STRING included.
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  // Flattens the schema into one string of "Table.Column Type; " pieces, such as "TabApp.ID
  // INTEGER; ", so one comparison covers names, declared types and column order. Sorting by table
  // name and cid makes the text repeatable, and the 'Tab%' filter leaves out SQLite's own sqlite_
  // tables.
  std::string columns;
  SQLite::Statement info(
      db,
      "SELECT m.name, p.name, p.type FROM sqlite_master m, "
      "pragma_table_info(m.name) p WHERE m.name LIKE 'Tab%' ORDER BY m.name, p.cid");
  while (info.executeStep()) {
    columns += info.getColumn(0).getString() + "." + info.getColumn(1).getString() + " " +
               info.getColumn(2).getString() + "; ";
  }
  EXPECT_EQ(columns,
            "TabApp.ID INTEGER; TabApp.DBVersion INT; "
            "TabEventos.ID INTEGER; TabEventos.IDArquivo INT; TabEventos.EvtOrder INT; "
            "TabEventos.Detail STRING; TabEventos.LedColor INT; TabEventos.LedFreq INT; "
            "TabEventos.LedTime INT; TabEventos.BuzFreq INT; TabEventos.BuzTime INT; "
            "TabEventos.PgCarTime INT; TabEventos.PgCarMov INT; TabEventos.PgCarVel INT; "
            "TabEventos.PgCarCurve INT; "
            "TabFirmwares.ID INTEGER; TabFirmwares.Model INT; TabFirmwares.Version INT; "
            "TabFirmwares.Data STRING; TabFirmwares.filepath STRING; "
            "TabLabFiles.ID INTEGER; TabLabFiles.Tipo INT; TabLabFiles.Nome STRING; ");
}

// A second start on a current database must not act like a first start or like a rebuild: no
// second TabApp row, the lab file still there, and the Firmwares folder not emptied.
TEST(DataModule, LaterStartChangesNothing) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  {
    // The first module lives in its own scope, so it is destroyed before the second one opens the
    // same file.
    DataModule dm(base);
    dm.init();
    LabStore(dm).addFile(5, "Buzina");
  }
  writeFile(base / "Firmwares" / "kit.bin", "image");

  DataModule dm(base);
  ASSERT_NO_THROW(dm.init());
  EXPECT_EQ(scalarOf(dm.databasePath(), "SELECT COUNT(*) FROM TabApp"), 1);
  EXPECT_EQ(scalarOf(dm.databasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 1);
  EXPECT_EQ(readFile(base / "Firmwares" / "kit.bin"), "image");
}

// A database left at format 100 holding one lab file of the given name.
void makeOutdated(const fs::path& base, const std::string& name) {
  // Constructing the module is enough to get a usable schema, and LabStore works on it without
  // init(). On a base folder that already has a current database this adds a row to it and only
  // then marks it as old.
  DataModule dm(base);
  LabStore(dm).addFile(6, QString::fromStdString(name));
  // ASSERT_EQ in a void helper returns from the helper only. The calling test goes on, with the
  // failure already recorded.
  ASSERT_EQ(test::execThrough(dm, "UPDATE TabApp SET DBVersion = 100 WHERE ID = 1"), 1);
}

// Opens the file read-only, so a missing database throws instead of being created empty. The inner
// select hands the names to group_concat sorted by ID: rows Pisca and Sirene would give
// "Pisca,Sirene".
std::string labFileNames(const fs::path& dbFile) {
  SQLite::Database db(dbFile, SQLite::OPEN_READONLY);
  return db.execAndGet("SELECT group_concat(Nome) FROM (SELECT Nome FROM TabLabFiles ORDER BY ID)")
      .getString();
}

// An outdated database is rebuilt, but the user's file first goes to
// Data/KubrioData-100-<date>.s3db.bak (a second rebuild that day gets -2 and leaves the first
// alone), Logs and Firmwares are emptied, and the user hears once where the old file is.
// Opened later (the program's start, which paints its menu first): nothing on disk is touched
// until retry(), which then does all a start does, what a killed backup left included.
TEST(DataModule, OpenedLaterTouchesNothingUntilRetry) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  // With Opening::Later the constructor works out the paths but opens nothing, which is why
  // databasePath() and workDirFirmwares() already answer while hasDatabase() is false.
  DataModule later(base, "1.2.3.4", DataModule::Opening::Later);
  EXPECT_FALSE(later.hasDatabase());
  EXPECT_FALSE(later.ready());
  EXPECT_EQ(later.databasePath(), base / "Data" / "KubrioData.s3db");
  EXPECT_EQ(later.workDirFirmwares(), base / "Firmwares");
  EXPECT_TRUE(fs::is_empty(base)) << "no folder made before the library is wanted";
  // Using a store does not trigger the postponed opening; it fails just as it does on a module
  // whose opening failed.
  EXPECT_THROW(LabStore(later).addFile(5, QStringLiteral("Cedo")), StoreError);

  ASSERT_TRUE(later.retry()) << later.startupError();
  EXPECT_TRUE(later.ready());
  for (const char* folder : {"Data", "Logs", "Firmwares"})
    EXPECT_TRUE(fs::is_directory(base / folder)) << folder;
  LabStore(later).addFile(5, QStringLiteral("Aula"));

  // A backup killed half-way listed its file; a later start opened later still removes it, at
  // its retry and not before.
  const fs::path partial = base / "copia.s3db.parcial";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next module is constructed.
  std::ofstream(partial) << "meia copia";
  // The list holds full paths, one to a line. The half-made copy lies outside Data here, so it can
  // only be found through this list.
  std::ofstream(base / "Data" / "KubrioData.s3db.parciais") << partial.string() << "\n";
  DataModule next(base, "1.2.3.4", DataModule::Opening::Later);
  EXPECT_TRUE(fs::exists(partial));
  ASSERT_TRUE(next.retry()) << next.startupError();
  EXPECT_FALSE(fs::exists(partial));
  // One row means that "Aula" outlived the second opening and that the refused "Cedo" never
  // reached the table.
  EXPECT_EQ(LabStore(next).filesOfKind(5).size(), 1u);
}

// Runs two rebuilds on the same base folder. The second round shows that an earlier backup is
// neither overwritten nor mistaken for the new one.
TEST(DataModule, OldVersionIsPutAsideThenRebuilt) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  const std::vector<fs::path> downloads{base / "Logs" / "run.log", base / "Firmwares" / "blank.bin",
                                        base / "Firmwares" / "boot_v1.7.bin"};
  // Unlike Logs and Firmwares, Data is not emptied by a rebuild: a file in it that is not the
  // database has to survive.
  const fs::path notes = base / "Data" / "notes.txt";
  // Accepts, for example, KubrioData-100-2024-05-01.s3db.bak and
  // KubrioData-100-2024-05-01-2.s3db.bak. The 100 is the format number that makeOutdated leaves in
  // the file.
  const std::regex dated(R"(KubrioData-100-\d{4}-\d{2}-\d{2}(-2)?\.s3db\.bak)");
  std::vector<fs::path> backups;

  for (const std::string name : {"Pisca", "Sirene"}) {
    SCOPED_TRACE(name);
    makeOutdated(base, name);
    for (const auto& f : downloads) writeFile(f, "x");
    writeFile(notes, "minhas notas");

    DataModule dm(base, "9.9.9.9");
    ASSERT_NO_THROW(dm.init());
    EXPECT_EQ(dm.dbVersion(), 100);  // as read before the rebuild
    for (const auto& f : downloads) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(readFile(notes), "minhas notas");

    // Picks the .bak file that no earlier round recorded. If the rebuild made none, the path stays
    // empty and the assertion after the loop ends the test.
    fs::path backup;
    for (const auto& entry : fs::directory_iterator(base / "Data")) {
      if (entry.path().extension() == ".bak" &&
          std::find(backups.begin(), backups.end(), entry.path()) == backups.end())
        backup = entry.path();
    }
    ASSERT_FALSE(backup.empty());
    const std::string bakName = backup.filename().string();
    EXPECT_TRUE(std::regex_match(bakName, dated)) << bakName;
    if (!backups.empty()) {
      const std::string first = backups.front().filename().string();
      // Nine is the length of ".s3db.bak". From KubrioData-100-2024-05-01.s3db.bak the cut leaves
      // KubrioData-100-2024-05-01, and the name expected for the same day becomes
      // KubrioData-100-2024-05-01-2.s3db.bak.
      const std::string sameDay = first.substr(0, first.size() - 9) + "-2.s3db.bak";
      // The second alternative covers a run that passes midnight between the rounds: the new date
      // then needs no suffix. Days have two digits, so a date such as 2024-05-02 cannot itself
      // contain "-2.".
      EXPECT_TRUE(bakName == sameDay || bakName.find("-2.") == std::string::npos) << bakName;
    }
    EXPECT_EQ(labFileNames(backup), name);
    EXPECT_EQ(dm.takeNotice(),
              "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo foi "
              "guardado em " +
                  backup.string() + ".");
    EXPECT_EQ(dm.takeNotice(), "");  // said once
    backups.push_back(backup);

    const auto file = dm.databasePath();
    EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabApp WHERE ID = 1 AND DBVersion = 101"), 1);
    EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabLabFiles"), 0);
    // The rebuilt module is fully usable (and keeps no row of this check for the next round).
    LabStore store(dm);
    EXPECT_GT(store.addFile(5, "Buzina").id, 0);
    EXPECT_TRUE(store.deleteFile(store.filesOfKind(5).front().id));
  }
  // Read again after the second rebuild, the first backup must still hold the first round's row.
  EXPECT_EQ(labFileNames(backups.front()), "Pisca");
}

// When the old file cannot be put aside, nothing is deleted and the user is told why.
TEST(DataModule, OldVersionThatCannotBePutAsideIsKept) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  makeOutdated(base, "Pisca");
  const fs::path download = base / "Firmwares" / "blank.bin";
  writeFile(download, "x");
  DataModule dm(base);
  // The module opens while the folder is still writable, so the failure provoked below falls in
  // init(), when the copy is to be made, and not in the constructor.
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  const auto data = base / "Data";
  // Without write permission on the folder no new file can be created in it, although the database
  // file's own permissions are unchanged.
  fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    test::AsPlainUser user;
    // Root may write regardless of permission bits, so the refusal can only be provoked after that
    // privilege is dropped.
    if (!user.works()) GTEST_SKIP() << "cannot drop root's file permission override";
    try {
      dm.init();
      ADD_FAILURE() << "rebuilt without a copy of the old file";
    } catch (const StoreError& e) {
      const std::string expected =
          "O banco de dados antigo não pôde ser guardado, e nada foi apagado. Sem permissão para "
          "usar " +
          (data / "KubrioData-100-").string();
      // rfind with position 0 matches only at the start, so this is a prefix check. The expected
      // text stops at "KubrioData-100-" because the date that follows changes from day to day.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
  // Gives the owner write access again so that the temporary directory can be cleaned up.
  fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(labFileNames(data / "KubrioData.s3db"), "Pisca");
  EXPECT_EQ(readFile(download), "x");
  // The notice belongs to a completed rebuild. Here the user learns of the trouble from the
  // exception alone.
  EXPECT_EQ(dm.takeNotice(), "");
}

TEST(DataModule, ForeignTablesStayAsTheyAreAndMissingOnesAreAdded) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  fs::create_directory(base / "Data");
  const auto file = base / "Data" / "KubrioData.s3db";
  const std::string oldLabFiles = "CREATE TABLE TabLabFiles (ID INTEGER PRIMARY KEY, Titulo TEXT)";
  const std::string oldApp =
      "CREATE TABLE TabApp (ID INTEGER PRIMARY KEY, DBVersion INT, APPVersion TEXT)";
  {
    SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(oldLabFiles);
    db.exec(oldApp);
    // A version row at the current format keeps init() from rebuilding, which would replace the
    // very tables this test wants left alone.
    db.exec("INSERT INTO TabApp (ID, DBVersion) VALUES (1, 101)");
    db.exec("INSERT INTO TabLabFiles (Titulo) VALUES ('velho')");
  }

  DataModule dm(base);
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  ASSERT_NO_THROW(dm.init());
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  // sqlite_master keeps the text of the CREATE TABLE statement, so comparing it with the original
  // shows that the table was neither altered nor made anew.
  auto sqlOf = [&](const std::string& table) {
    return db.execAndGet("SELECT sql FROM sqlite_master WHERE name = '" + table + "'").getString();
  };
  EXPECT_EQ(sqlOf("TabLabFiles"), oldLabFiles);
  EXPECT_EQ(sqlOf("TabApp"), oldApp);
  EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabLabFiles"), 1);
  // A count of 0 also proves that the table exists, since a query on a missing table would fail.
  EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabEventos"), 0);
  EXPECT_EQ(scalarOf(file, "SELECT COUNT(*) FROM TabFirmwares"), 0);
}

// An outdated file from a build whose TabApp had APPVersion gets the version text on rebuild
// only if the new TabApp has the column; the current schema has not, so the step is skipped.
TEST(DataModule, RebuildOfFileWithVersionColumnEndsWithoutError) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  fs::create_directory(base / "Data");
  {
    SQLite::Database db(base / "Data" / "KubrioData.s3db",
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE TabApp (ID INTEGER PRIMARY KEY, DBVersion INT, APPVersion STRING)");
    // Format 99 is below 101, so init() takes the rebuild path.
    db.exec("INSERT INTO TabApp VALUES (1, 99, '0.9')");
  }
  DataModule dm(base);
  ASSERT_NO_THROW(dm.init());
  EXPECT_EQ(scalarOf(dm.databasePath(), "SELECT DBVersion FROM TabApp"), 101);
}

// One way to make a start fail on a folder. The function pointer takes the captureless lambdas
// below, and the test derives the module's base folder from the path they return.
struct UnusableBase {
  const char* name;
  // Prepares the base folder; returns the folder whose creation must fail.
  fs::path (*prepare)(const fs::path& tmp);
};

class DataModuleWithoutFolders : public ::testing::TestWithParam<UnusableBase> {};

TEST_P(DataModuleWithoutFolders, ReportsTheFolderAndRunsWithoutDatabase) {
  QTemporaryDir dir;
  // The parent of the failing folder is the base: for "BaseMissing" tmp/gone/Data gives tmp/gone,
  // which does not exist, and for the other cases the base is the temporary directory itself.
  const fs::path failing = GetParam().prepare(pathOf(dir));
  const fs::path base = failing.parent_path();
  const std::string expected = "Erro ao criar diretório: " + failing.string();

  DataModule dm(base);
  EXPECT_FALSE(dm.hasDatabase());
  EXPECT_EQ(dm.startupError(), expected);
  // Holds for the Logs case too, where nothing blocks the Data folder: a missing working folder
  // stops the start before a database file appears.
  EXPECT_FALSE(fs::exists(base / "Data" / "KubrioData.s3db"));
  try {
    dm.init();
    ADD_FAILURE() << "init ran without a database";
  } catch (const StoreError& e) {
    // init() repeats the stored startup error word for word, so the user reads the same reason
    // whichever call reports it.
    EXPECT_EQ(std::string(e.what()), expected);
  }
  EXPECT_THROW(LabStore(dm).filesOfKind(5), StoreError);
  EXPECT_THROW(dm.beginTransaction(), StoreError);
}

// "BaseMissing" relies on the module creating its folders but not the base above them. The other
// two put a regular file where a folder should go, which blocks its creation.
INSTANTIATE_TEST_SUITE_P(Cases, DataModuleWithoutFolders,
                         ::testing::Values(UnusableBase{"BaseMissing",
                                                        [](const fs::path& tmp) {
                                                          return tmp / "gone" / "Data";
                                                        }},
                                           UnusableBase{"DataIsAFile",
                                                        [](const fs::path& tmp) {
                                                          std::ofstream(tmp / "Data") << "x";
                                                          return tmp / "Data";
                                                        }},
                                           UnusableBase{"LogsIsAFile",
                                                        [](const fs::path& tmp) {
                                                          std::ofstream(tmp / "Logs") << "x";
                                                          return tmp / "Logs";
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForeignFile {
  const char* name;
  // A std::string and not a C string, because the content may include zero bytes.
  std::string bytes;
};

// GoogleTest finds this overload through the namespace of ForeignFile and prints the short name in
// messages instead of thousands of raw bytes.
void PrintTo(const ForeignFile& c, std::ostream* os) { *os << c.name; }

class DataModuleOnForeignFile : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(DataModuleOnForeignFile, ClearErrorAndFileUntouched) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  fs::create_directory(base / "Data");
  const auto file = base / "Data" / "KubrioData.s3db";
  // Written before the module exists, so the constructor meets a file already in place and must
  // not replace it with a new database.
  writeFile(file, GetParam().bytes);
  {
    DataModule dm(base);
    EXPECT_FALSE(dm.hasDatabase());
    EXPECT_EQ(dm.startupError(),
              describeSqliteError(SQLITE_NOTADB, "file is not a database", file));
    EXPECT_THROW(dm.init(), StoreError);
    EXPECT_THROW(LabStore(dm).filesOfKind(5), StoreError);
  }
  // Compared after the module's scope has ended, so a write made while closing would show as well.
  EXPECT_EQ(readFile(file), GetParam().bytes);
  EXPECT_EQ(fs::directory_iterator(base / "Data")->path(), file);  // no journal left beside it
}

// "Short" is smaller than SQLite's 16-byte header. The last case has a valid header followed by
// 4096 bytes of garbage; the explicit length 16 keeps the closing zero byte, which a plain C
// string conversion would drop.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataModuleOnForeignFile,
    ::testing::Values(ForeignFile{"Text", "lista de compras\nleite\n"}, ForeignFile{"Short", "SQL"},
                      ForeignFile{"SqliteHeaderThenGarbage", std::string("SQLite format 3\0", 16) +
                                                                 std::string(4096, '\xff')}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holding the file: the module gives up at once instead of SQLite's 5 s wait,
// says so, and opens the file when asked again after the program let go.
TEST(DataModule, FileHeldByAnotherProgramIsBusyUntilLetGo) {
  QTemporaryDir dir;
  const fs::path base = pathOf(dir);
  { DataModule prepare(base); }
  const fs::path file = base / "Data" / "KubrioData.s3db";
  kubrio::test::SqliteLockHolder holder(file);
  ASSERT_TRUE(holder.locked());

  // The steady clock is not affected by changes to the system time. The limit of 2 s leaves room
  // for a slow machine and still lies below the 5 s wait.
  const auto start = std::chrono::steady_clock::now();
  DataModule dm(base);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(dm.ready());
  EXPECT_TRUE(dm.busy());
  const std::string busy = describeSqliteError(SQLITE_BUSY, "database is locked", file);
  EXPECT_EQ(dm.startupError(), busy);
  EXPECT_THROW(dm.init(), StoreError);
  // A retry while the lock is held must fail the same way and keep the message, not leave the
  // module half open.
  EXPECT_FALSE(dm.retry());
  EXPECT_EQ(dm.startupError(), busy);

  holder.release();
  ASSERT_TRUE(dm.retry()) << dm.startupError();
  EXPECT_TRUE(dm.ready());
  EXPECT_FALSE(dm.busy());
  // A successful retry clears the earlier error, and the format number is available without a call
  // to init().
  EXPECT_EQ(dm.startupError(), "");
  EXPECT_EQ(dm.dbVersion(), 101);
  EXPECT_GT(LabStore(dm).addFile(5, "Buzina").id, 0);
}

// Both modules are alive at the same time, so a path or connection shared between instances would
// make the row added through one show up in the other.
TEST(DataModule, EachBaseFolderHasItsOwnDatabase) {
  QTemporaryDir one;
  QTemporaryDir two;
  DataModule a(pathOf(one));
  DataModule b(pathOf(two));
  LabStore(a).addFile(5, "Buzina");
  EXPECT_EQ(scalarOf(a.databasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 1);
  EXPECT_EQ(scalarOf(b.databasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 0);
}

}  // namespace
}  // namespace kubrio::store
