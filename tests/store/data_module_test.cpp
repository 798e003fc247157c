#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>

#include "fixtures/SqliteLockHolder.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
namespace fs = std::filesystem;
using test::PathOf;
using test::ScalarOf;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DataModule, FirstStartBuildsFoldersFileAndSchema) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  TDMdatabase dm(base, "1.2.3.4");
  ASSERT_TRUE(dm.HasDatabase()) << dm.StartupError();

  EXPECT_EQ(dm.WorkDir(), base);
  EXPECT_EQ(dm.DMdatabasePath(), base / "Data" / "KubrioData.s3db");
  for (const char* folder : {"Data", "Logs", "Firmwares"})
    EXPECT_TRUE(fs::is_directory(base / folder));
  EXPECT_TRUE(fs::is_regular_file(dm.DMdatabasePath()));
  EXPECT_TRUE(dm.FirstTimeConnected());

  dm.init();
  EXPECT_EQ(dm.DBVersion(), 101);
  EXPECT_EQ(dm.APPVersion(), "1.2.3.4");
  const auto file = dm.DMdatabasePath();
  EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabApp WHERE ID = 1 AND DBVersion = 101"), 1);
  EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabApp"), 1);
  for (const char* table : {"TabLabFiles", "TabEventos", "TabFirmwares"}) {
    EXPECT_EQ(ScalarOf(file, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }

  // Declared types are part of the file format, STRING included.
  SQLite::Database db(file, SQLite::OPEN_READONLY);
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

TEST(DataModule, LaterStartChangesNothing) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  {
    TDMdatabase dm(base);
    dm.init();
    auto q = dm.getFDQuery();
    InsertRow(*q, schema::kTabLabFiles, schema::kTipo, "5");
  }
  WriteFile(base / "Firmwares" / "kit.bin", "image");

  TDMdatabase dm(base);
  ASSERT_NO_THROW(dm.init());
  EXPECT_EQ(ScalarOf(dm.DMdatabasePath(), "SELECT COUNT(*) FROM TabApp"), 1);
  EXPECT_EQ(ScalarOf(dm.DMdatabasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 1);
  EXPECT_EQ(ReadFile(base / "Firmwares" / "kit.bin"), "image");
}

// A database left at format 100 holding one lab file of the given name.
void MakeOutdated(const fs::path& base, const std::string& name) {
  TDMdatabase dm(base);
  auto q = dm.getFDQuery();
  InsertRow(*q, schema::kTabLabFiles, schema::kTipo, "6");
  q->SetField(schema::kNome, name);
  q->Post();
  q->Close();
  ASSERT_TRUE(UpdateFieldByID(*q, schema::kTabApp, 1, schema::kDBVersion, std::int64_t{100}));
}

std::string LabFileNames(const fs::path& dbFile) {
  SQLite::Database db(dbFile, SQLite::OPEN_READONLY);
  return db.execAndGet("SELECT group_concat(Nome) FROM (SELECT Nome FROM TabLabFiles ORDER BY ID)")
      .getString();
}

// An outdated database is rebuilt, but the user's file first goes to
// Data/KubrioData-100-<date>.s3db.bak (a second rebuild that day gets -2 and leaves the first
// alone), Logs and Firmwares are emptied, and the user hears once where the old file is.
TEST(DataModule, OldVersionIsPutAsideThenRebuilt) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  const std::vector<fs::path> downloads{base / "Logs" / "run.log", base / "Firmwares" / "blank.bin",
                                        base / "Firmwares" / "boot_v1.7.bin"};
  const fs::path notes = base / "Data" / "notes.txt";
  const std::regex dated(R"(KubrioData-100-\d{4}-\d{2}-\d{2}(-2)?\.s3db\.bak)");
  std::vector<fs::path> backups;

  for (const std::string name : {"Pisca", "Sirene"}) {
    SCOPED_TRACE(name);
    MakeOutdated(base, name);
    for (const auto& f : downloads) WriteFile(f, "x");
    WriteFile(notes, "minhas notas");

    TDMdatabase dm(base, "9.9.9.9");
    ASSERT_NO_THROW(dm.init());
    EXPECT_EQ(dm.DBVersion(), 100);  // as read before the rebuild
    for (const auto& f : downloads) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(ReadFile(notes), "minhas notas");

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
      const std::string sameDay = first.substr(0, first.size() - 9) + "-2.s3db.bak";
      EXPECT_TRUE(bakName == sameDay || bakName.find("-2.") == std::string::npos) << bakName;
    }
    EXPECT_EQ(LabFileNames(backup), name);
    EXPECT_EQ(dm.TakeNotice(),
              "O banco de dados era de uma versão antiga, e um novo foi criado. O antigo foi "
              "guardado em " +
                  backup.string() + ".");
    EXPECT_EQ(dm.TakeNotice(), "");  // said once
    backups.push_back(backup);

    const auto file = dm.DMdatabasePath();
    EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabApp WHERE ID = 1 AND DBVersion = 101"), 1);
    EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabLabFiles"), 0);
    // The rebuilt module is fully usable.
    auto q = dm.getFDQuery();
    EXPECT_GT(InsertRow(*q, schema::kTabLabFiles, schema::kTipo, "5"), 0);
  }
  EXPECT_EQ(LabFileNames(backups.front()), "Pisca");
}

// When the old file cannot be put aside, nothing is deleted and the user is told why.
TEST(DataModule, OldVersionThatCannotBePutAsideIsKept) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  MakeOutdated(base, "Pisca");
  const fs::path download = base / "Firmwares" / "blank.bin";
  WriteFile(download, "x");
  TDMdatabase dm(base);
  ASSERT_TRUE(dm.HasDatabase()) << dm.StartupError();
  const auto data = base / "Data";
  fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  {
    test::AsPlainUser user;
    if (!user.Works()) GTEST_SKIP() << "cannot drop root's file permission override";
    try {
      dm.init();
      ADD_FAILURE() << "rebuilt without a copy of the old file";
    } catch (const TStoreError& e) {
      const std::string expected =
          "O banco de dados antigo não pôde ser guardado, e nada foi apagado. Sem permissão para "
          "usar " +
          (data / "KubrioData-100-").string();
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
  fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(LabFileNames(data / "KubrioData.s3db"), "Pisca");
  EXPECT_EQ(ReadFile(download), "x");
  EXPECT_EQ(dm.TakeNotice(), "");
}

TEST(DataModule, ForeignTablesStayAsTheyAreAndMissingOnesAreAdded) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  fs::create_directory(base / "Data");
  const auto file = base / "Data" / "KubrioData.s3db";
  const std::string oldLabFiles = "CREATE TABLE TabLabFiles (ID INTEGER PRIMARY KEY, Titulo TEXT)";
  const std::string oldApp =
      "CREATE TABLE TabApp (ID INTEGER PRIMARY KEY, DBVersion INT, APPVersion TEXT)";
  {
    SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(oldLabFiles);
    db.exec(oldApp);
    db.exec("INSERT INTO TabApp (ID, DBVersion) VALUES (1, 101)");
    db.exec("INSERT INTO TabLabFiles (Titulo) VALUES ('velho')");
  }

  TDMdatabase dm(base);
  ASSERT_TRUE(dm.HasDatabase()) << dm.StartupError();
  ASSERT_NO_THROW(dm.init());
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  auto sqlOf = [&](const std::string& table) {
    return db.execAndGet("SELECT sql FROM sqlite_master WHERE name = '" + table + "'").getString();
  };
  EXPECT_EQ(sqlOf("TabLabFiles"), oldLabFiles);
  EXPECT_EQ(sqlOf("TabApp"), oldApp);
  EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabLabFiles"), 1);
  EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabEventos"), 0);
  EXPECT_EQ(ScalarOf(file, "SELECT COUNT(*) FROM TabFirmwares"), 0);
}

// An outdated file from a build whose TabApp had APPVersion gets the version text on rebuild
// only if the new TabApp has the column; the current schema has not, so the step is skipped.
TEST(DataModule, RebuildOfFileWithVersionColumnEndsWithoutError) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  fs::create_directory(base / "Data");
  {
    SQLite::Database db(base / "Data" / "KubrioData.s3db",
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE TabApp (ID INTEGER PRIMARY KEY, DBVersion INT, APPVersion STRING)");
    db.exec("INSERT INTO TabApp VALUES (1, 99, '0.9')");
  }
  TDMdatabase dm(base);
  ASSERT_NO_THROW(dm.init());
  EXPECT_EQ(ScalarOf(dm.DMdatabasePath(), "SELECT DBVersion FROM TabApp"), 101);
}

struct TUnusableBase {
  const char* name;
  // Prepares the base folder; returns the folder whose creation must fail.
  fs::path (*prepare)(const fs::path& tmp);
};

class DataModuleWithoutFolders : public ::testing::TestWithParam<TUnusableBase> {};

TEST_P(DataModuleWithoutFolders, ReportsTheFolderAndRunsWithoutDatabase) {
  QTemporaryDir dir;
  const fs::path failing = GetParam().prepare(PathOf(dir));
  const fs::path base = failing.parent_path();
  const std::string expected = "Erro ao criar diretório: " + failing.string();

  TDMdatabase dm(base);
  EXPECT_FALSE(dm.HasDatabase());
  EXPECT_EQ(dm.StartupError(), expected);
  EXPECT_FALSE(fs::exists(base / "Data" / "KubrioData.s3db"));
  try {
    dm.init();
    ADD_FAILURE() << "init ran without a database";
  } catch (const TStoreError& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  EXPECT_THROW(dm.getFDQuery(), TStoreError);
  EXPECT_THROW(dm.beginTransaction(), TStoreError);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleWithoutFolders,
                         ::testing::Values(TUnusableBase{"BaseMissing",
                                                         [](const fs::path& tmp) {
                                                           return tmp / "gone" / "Data";
                                                         }},
                                           TUnusableBase{"DataIsAFile",
                                                         [](const fs::path& tmp) {
                                                           std::ofstream(tmp / "Data") << "x";
                                                           return tmp / "Data";
                                                         }},
                                           TUnusableBase{"LogsIsAFile",
                                                         [](const fs::path& tmp) {
                                                           std::ofstream(tmp / "Logs") << "x";
                                                           return tmp / "Logs";
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TForeignFile {
  const char* name;
  std::string bytes;
};

void PrintTo(const TForeignFile& c, std::ostream* os) { *os << c.name; }

class DataModuleOnForeignFile : public ::testing::TestWithParam<TForeignFile> {};

TEST_P(DataModuleOnForeignFile, ClearErrorAndFileUntouched) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  fs::create_directory(base / "Data");
  const auto file = base / "Data" / "KubrioData.s3db";
  WriteFile(file, GetParam().bytes);
  {
    TDMdatabase dm(base);
    EXPECT_FALSE(dm.HasDatabase());
    EXPECT_EQ(dm.StartupError(),
              DescribeSqliteError(SQLITE_NOTADB, "file is not a database", file));
    EXPECT_THROW(dm.init(), TStoreError);
    EXPECT_THROW(dm.getFDQuery(), TStoreError);
  }
  EXPECT_EQ(ReadFile(file), GetParam().bytes);
  EXPECT_EQ(fs::directory_iterator(base / "Data")->path(), file);  // no journal left beside it
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleOnForeignFile,
                         ::testing::Values(TForeignFile{"Text", "lista de compras\nleite\n"},
                                           TForeignFile{"Short", "SQL"},
                                           TForeignFile{"SqliteHeaderThenGarbage",
                                                        std::string("SQLite format 3\0", 16) +
                                                            std::string(4096, '\xff')}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holding the file: the module gives up at once instead of SQLite's 5 s wait,
// says so, and opens the file when asked again after the program let go.
TEST(DataModule, FileHeldByAnotherProgramIsBusyUntilLetGo) {
  QTemporaryDir dir;
  const fs::path base = PathOf(dir);
  { TDMdatabase prepare(base); }
  const fs::path file = base / "Data" / "KubrioData.s3db";
  kubrio::test::SqliteLockHolder holder(file);
  ASSERT_TRUE(holder.Locked());

  const auto start = std::chrono::steady_clock::now();
  TDMdatabase dm(base);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(dm.Ready());
  EXPECT_TRUE(dm.Busy());
  const std::string busy = DescribeSqliteError(SQLITE_BUSY, "database is locked", file);
  EXPECT_EQ(dm.StartupError(), busy);
  EXPECT_THROW(dm.init(), TStoreError);
  EXPECT_FALSE(dm.Retry());
  EXPECT_EQ(dm.StartupError(), busy);

  holder.Release();
  ASSERT_TRUE(dm.Retry()) << dm.StartupError();
  EXPECT_TRUE(dm.Ready());
  EXPECT_FALSE(dm.Busy());
  EXPECT_EQ(dm.StartupError(), "");
  EXPECT_EQ(dm.DBVersion(), 101);
  auto q = dm.getFDQuery();
  EXPECT_GT(InsertRow(*q, schema::kTabLabFiles, schema::kTipo, "5"), 0);
}

TEST(DataModule, EachBaseFolderHasItsOwnDatabase) {
  QTemporaryDir one;
  QTemporaryDir two;
  TDMdatabase a(PathOf(one));
  TDMdatabase b(PathOf(two));
  auto q = a.getFDQuery();
  InsertRow(*q, schema::kTabLabFiles, schema::kTipo, "5");
  q->Close();
  EXPECT_EQ(ScalarOf(a.DMdatabasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 1);
  EXPECT_EQ(ScalarOf(b.DMdatabasePath(), "SELECT COUNT(*) FROM TabLabFiles"), 0);
}

}  // namespace
}  // namespace kubrio::store
