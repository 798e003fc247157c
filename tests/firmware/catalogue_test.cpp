#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "firmware/FirmwareCatalogue.h"
#include "firmware/Settings.h"
#include "firmware/UFormREST.h"
#include "firmware/fixtures/HttpsTestServer.h"
#include "firmware/fixtures/RowOrder.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"

using namespace kubrio::firmware;
namespace schema = kubrio::store::schema;
using kubrio::test::THttpRequest;
using kubrio::test::THttpResponse;
using kubrio::test::THttpsTestServer;
using kubrio::test::TTestPki;

namespace {

const QString kAppKey = QStringLiteral("7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a");

struct TRow {
  int Model;
  int Version;
  QString Data;
  QString Filepath;
  bool operator==(const TRow&) const = default;
};

// Records what the updater tells the window, from whatever thread it calls.
struct TWindowRecord {
  std::mutex Mutex;
  std::vector<QString> Memo;
  std::optional<bool> RecordEnabled;
  int BusyShown = 0;
  int BusyHidden = 0;
  std::vector<qint64> Progress;

  std::vector<QString> MemoLines() {
    std::lock_guard lock(Mutex);
    return Memo;
  }
};

// A work folder with its database, a catalogue server and an updater wired to a recorder.
class Catalogue : public ::testing::TestWithParam<bool> {
 protected:
  Catalogue() : database(std::filesystem::path(work.path().toStdString())) {
    TFirmwareSettings settings;
    settings.CatalogueHost = server.Origin();
    settings.ApiKey = QStringLiteral("0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11");
    settings.AppKey = kAppKey;
    settings.TestCaFile = TTestPki::Instance().CaFile();
    settings.Save();
    kubrio::testing::ApplyRowOrder(database, GetParam());
  }

  TFirmwareHooks Hooks() {
    TFirmwareHooks hooks;
    hooks.UpdateMemo = [this](const QString& line) {
      std::lock_guard lock(record.Mutex);
      record.Memo.push_back(line);
    };
    hooks.ClearMemo = [this] {
      std::lock_guard lock(record.Mutex);
      record.Memo.clear();
    };
    hooks.SetRecordEnabled = [this](bool enabled) {
      std::lock_guard lock(record.Mutex);
      record.RecordEnabled = enabled;
    };
    hooks.ShowBusy = [this](const QString& text) {
      EXPECT_EQ(text, "Verificando atualizações. Aguarde ...");
      std::lock_guard lock(record.Mutex);
      ++record.BusyShown;
    };
    hooks.HideBusy = [this] {
      std::lock_guard lock(record.Mutex);
      ++record.BusyHidden;
    };
    hooks.IsKubrioConnection = [] { return false; };
    hooks.IsConnectedToInternet = [] { return true; };
    hooks.DownloadProgress = [this](const QString&, qint64 received, qint64) {
      std::lock_guard lock(record.Mutex);
      record.Progress.push_back(received);
    };
    return hooks;
  }

  void ServeCatalogue(const QByteArray& firmwaresJson, int status = 200) {
    const QByteArray answer =
        "{\"appkey\":\"" + kAppKey.toLatin1() + "\",\"firmwares\":" + firmwaresJson + "}";
    server.Route("/kubrio/getFirmwares/", [answer, status](const THttpRequest&) {
      return THttpResponse{status, answer};
    });
  }

  // Runs one whole check, as the window's button would.
  void Check() {
    TFrmREST rest;
    TFirmwareUpdater updater(database, rest, Hooks());
    ASSERT_TRUE(updater.CheckUpdates());
    updater.Wait();
    std::lock_guard lock(record.Mutex);
    EXPECT_EQ(record.BusyShown, 1);
    EXPECT_EQ(record.BusyHidden, 1);
  }

  void AddRow(const TRow& row) {
    auto query = database.getFDQuery();
    kubrio::store::InsertRow(*query, schema::kTabFirmwares, schema::kModel,
                             std::to_string(row.Model));
    query->SetField(schema::kVersion, std::int64_t{row.Version});
    query->SetField(schema::kData, row.Data.toStdString());
    query->SetField(schema::kFilepath, row.Filepath.toStdString());
    query->Post();
    query->Close();
  }

  // In ID order, whatever order SQLite returns them in.
  std::vector<TRow> Rows() {
    auto query = database.getFDQuery();
    query->Open(schema::kTabFirmwares);
    std::map<std::int64_t, TRow> byId;
    for (; !query->Eof(); query->Next()) {
      byId[query->AsInteger(schema::kID)] = {static_cast<int>(query->AsInteger(schema::kModel)),
                                             static_cast<int>(query->AsInteger(schema::kVersion)),
                                             query->AsQString(schema::kData),
                                             query->AsQString(schema::kFilepath)};
    }
    std::vector<TRow> rows;
    for (const auto& [id, row] : byId) rows.push_back(row);
    return rows;
  }

  QString FirmwarePath(const QString& name) const {
    return QDir(work.path()).filePath(QStringLiteral("Firmwares/") + name);
  }
  void WriteFirmware(const QString& name, const QByteArray& content) const {
    QFile file(FirmwarePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray ReadFirmware(const QString& name) const {
    QFile file(FirmwarePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList FirmwareFolder() const {
    // Hidden and dangling entries too: no temporary file may stay behind.
    return QDir(work.path() + "/Firmwares")
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  QByteArray Entry(int model, int version, const QByteArray& file, const QByteArray& date) const {
    return "{\"brd_model\":" + QByteArray::number(model) +
           ",\"fmw_version\":" + QByteArray::number(version) + ",\"fmw_file\":\"" +
           server.Url("/fw/").toLatin1() + file + "\",\"fmw_date\":\"" + date + "\"}";
  }

  QTemporaryDir work;
  kubrio::store::TDMdatabase database;
  THttpsTestServer server;
  TWindowRecord record;
};

QString StoredData(int model, int version, const QString& file, const QString& date) {
  TNVFirmwares entry{model, version, file, date};
  return entry.ToJson();
}

TEST_P(Catalogue, EmptyArrayShowsTheStoredKitFirmware) {
  AddRow({3, 7, StoredData(3, 7, "https://x/kit.bin", "2023-01-01"), "kit.bin"});
  ServeCatalogue("[]");
  Check();
  EXPECT_EQ(record.MemoLines(), (std::vector<QString>{"Firmware: 7", "Data: 2023-01-01"}));
  EXPECT_EQ(record.RecordEnabled, true);
}

TEST_P(Catalogue, EmptyArrayAndNoRowsSaysNothing) {
  ServeCatalogue("[]");
  Check();
  EXPECT_TRUE(record.MemoLines().empty());
  EXPECT_FALSE(record.RecordEnabled.has_value());
}

TEST_P(Catalogue, EmptyStoredDataDisablesRecording) {
  AddRow({3, 7, "", "kit.bin"});
  ServeCatalogue("[]");
  Check();
  EXPECT_EQ(record.MemoLines(), (std::vector<QString>{"Nenhum arquivo de firmware disponível"}));
  EXPECT_EQ(record.RecordEnabled, false);
}

TEST_P(Catalogue, OtherModelsOnlyAreRecordedWithoutSummary) {
  server.Route("/fw/a.bin", [](const THttpRequest&) { return THttpResponse{200, "AAAA"}; });
  ServeCatalogue("[" + Entry(5, 2, "a.bin", "2024-02-02") + "]");
  Check();
  EXPECT_EQ(record.MemoLines(), (std::vector<QString>{"Firmware 2 disponível", "Data 2024-02-02"}));
  EXPECT_FALSE(record.RecordEnabled.has_value());
  EXPECT_EQ(ReadFirmware("a.bin"), "AAAA");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].Model, 5);
  EXPECT_EQ(Rows()[0].Version, 2);
  EXPECT_EQ(Rows()[0].Filepath, "a.bin");
  EXPECT_EQ(TNVFirmwares::FromStoredData(Rows()[0].Data)->fmw_date, "2024-02-02");
}

TEST_P(Catalogue, TwoEntriesForOneModelLaterWins) {
  server.Route("/fw/old.bin", [](const THttpRequest&) { return THttpResponse{200, "OLD"}; });
  server.Route("/fw/new.bin", [](const THttpRequest&) { return THttpResponse{200, "NEW"}; });
  ServeCatalogue("[" + Entry(3, 1, "old.bin", "d1") + "," + Entry(3, 2, "new.bin", "d2") + "]");
  Check();
  // The memo was cleared by the last download: its two lines, then the summary.
  EXPECT_EQ(record.MemoLines(),
            (std::vector<QString>{"Firmware 2 disponível", "Data d2", "Firmware: 2", "Data: d2"}));
  EXPECT_EQ(record.RecordEnabled, true);
  EXPECT_EQ(ReadFirmware("old.bin"), "OLD");
  EXPECT_EQ(ReadFirmware("new.bin"), "NEW");
  const std::vector<TRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Version, 2);
  EXPECT_EQ(rows[0].Filepath, "new.bin");
  std::lock_guard lock(record.Mutex);
  EXPECT_FALSE(record.Progress.empty());
}

// Entries that must never be written are refused one by one; the next entries still run.
TEST_P(Catalogue, RefusedEntriesDoNotStopTheLoop) {
  server.Route("/fw/kit.bin", [](const THttpRequest&) { return THttpResponse{200, "KIT"}; });
  const QByteArray httpEntry =
      R"({"brd_model":4,"fmw_version":1,"fmw_file":"http://127.0.0.1/fw/x.bin","fmw_date":"d"})";
  ServeCatalogue("[" + Entry(3, 4, "kit.bin", "d4") + "," + Entry(6, 1, "", "d") + "," +
                 Entry(6, 1, "..", "d") + "," + Entry(6, 1, "sub/..\\\\..", "d") + "," +
                 R"({"brd_model":1e300,"fmw_version":1,"fmw_file":"k.bin"})" + "," +
                 R"({"brd_model":"3","fmw_version":1,"fmw_file":"k.bin"})" + "," + httpEntry + "]");
  Check();
  EXPECT_EQ(record.MemoLines(),
            (std::vector<QString>{
                "Firmware 4 disponível", "Data d4", "Arquivo de firmware recusado: nome inválido",
                "Arquivo de firmware recusado: nome inválido",
                "Arquivo de firmware recusado: nome inválido",
                "Entrada do catálogo recusada: valores inválidos",
                "Entrada do catálogo recusada: valores inválidos",
                "Arquivo de firmware recusado: endereço não seguro", "Firmware: 4", "Data: d4"}));
  EXPECT_EQ(FirmwareFolder(), QStringList{"kit.bin"});
  ASSERT_EQ(Rows().size(), 1u);
}

// Answers that end the processing early: nothing stored changes, the overlay goes away.
TEST_P(Catalogue, BadAnswersChangeNothing) {
  const TRow kept{3, 7, StoredData(3, 7, "https://x/kit.bin", "d7"), "kit.bin"};
  AddRow(kept);
  WriteFirmware("kit.bin", "KEEP");
  server.Route("/fw/kit.bin", [](const THttpRequest&) { return THttpResponse{200, "NEW"}; });
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"not json",
       [&] {
         server.Route("/kubrio/getFirmwares/", [](const THttpRequest&) {
           return THttpResponse{200, "<html>portal</html>", "text/html"};
         });
       }},
      {"status 500", [&] { ServeCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]", 500); }},
      {"no array", [&] { ServeCatalogue("{\"a\":1}"); }},
      {"non-object element", [&] { ServeCatalogue("[3," + Entry(3, 9, "kit.bin", "d9") + "]"); }},
  };
  for (const auto& [name, serve] : cases) {
    SCOPED_TRACE(name);
    serve();
    record.Memo.clear();
    record.BusyShown = record.BusyHidden = 0;
    Check();
    EXPECT_TRUE(record.MemoLines().empty());
    EXPECT_EQ(ReadFirmware("kit.bin"), "KEEP");
    EXPECT_EQ(Rows(), std::vector<TRow>{kept});
  }
}

// A download that fails keeps the old file and the row, leaves no temporary file behind, and
// (for an HTTP status) lets the loop go on to the summary.
TEST_P(Catalogue, FailedDownloadKeepsTheOldFile) {
  const TRow kept{3, 7, StoredData(3, 7, "https://x/kit.bin", "d7"), "kit.bin"};
  const struct {
    const char* name;
    THttpResponse answer;
    bool summary;
  } cases[] = {
      {"404", {404, "missing", "text/plain"}, true},
      {"500", {500, "boom", "text/plain"}, true},
      {"cut short", {200, QByteArray(4096, 'N'), "application/octet-stream", 100}, false},
  };
  AddRow(kept);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFirmware("kit.bin", "KEEP");
    server.Route("/fw/kit.bin", [&c](const THttpRequest&) { return c.answer; });
    ServeCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]");
    record.Memo.clear();
    record.BusyShown = record.BusyHidden = 0;
    Check();
    EXPECT_EQ(ReadFirmware("kit.bin"), "KEEP");
    EXPECT_EQ(FirmwareFolder(), QStringList{"kit.bin"});
    EXPECT_EQ(Rows(), std::vector<TRow>{kept});
    const std::vector<QString> summary{"Firmware: 7", "Data: d7"};
    EXPECT_EQ(record.MemoLines(), c.summary ? summary : std::vector<QString>{});
  }
}

// A symlink planted under the firmware's name is replaced by the download, never written through.
TEST_P(Catalogue, DownloadReplacesAPlantedSymlink) {
  const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"link to a file outside", true}, {"dangling link", false}};
  server.Route("/fw/kit.bin", [](const THttpRequest&) { return THttpResponse{200, "NEW"}; });
  ServeCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir outside;
    const QString target = outside.filePath("precious.txt");
    if (c.targetExists) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("PRECIOUS");
    }
    QFile::remove(FirmwarePath("kit.bin"));
    ASSERT_TRUE(QFile::link(target, FirmwarePath("kit.bin")));
    record.BusyShown = record.BusyHidden = 0;
    Check();
    const QFileInfo entry(FirmwarePath("kit.bin"));
    EXPECT_FALSE(entry.isSymLink());
    EXPECT_TRUE(entry.isFile());
    EXPECT_EQ(ReadFirmware("kit.bin"), "NEW");
    EXPECT_EQ(FirmwareFolder(), QStringList{"kit.bin"});
    const QStringList outsideFiles =
        QDir(outside.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(outsideFiles, c.targetExists ? QStringList{"precious.txt"} : QStringList{});
    if (c.targetExists) {
      QFile kept(target);
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), "PRECIOUS");
    }
  }
}

// Rows made before (one model recorded twice) keep their roles: the download goes to the first.
TEST_P(Catalogue, SeveralRowsOfOneModelTheFirstIsUpdated) {
  AddRow({5, 1, StoredData(5, 1, "https://x/a.bin", "d1"), "a.bin"});
  AddRow({5, 1, StoredData(5, 1, "https://x/b.bin", "d1"), "b.bin"});
  server.Route("/fw/n.bin", [](const THttpRequest&) { return THttpResponse{200, "N"}; });
  ServeCatalogue("[" + Entry(5, 2, "n.bin", "d2") + "]");
  Check();
  const std::vector<TRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Filepath, "n.bin");
  EXPECT_EQ(rows[0].Version, 2);
  EXPECT_EQ(rows[1].Filepath, "b.bin");
  EXPECT_EQ(rows[1].Version, 1);
}

TEST_P(Catalogue, UntrustedCertificateIsRefusedWithAMemoLine) {
  TFirmwareSettings settings = TFirmwareSettings::Load();
  settings.TestCaFile = TTestPki::Instance().OtherCaFile();
  settings.Save();
  ServeCatalogue("[]");
  Check();
  EXPECT_EQ(record.MemoLines(),
            (std::vector<QString>{"Certificado do servidor não confiável. Conexão recusada."}));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_P(Catalogue, NoCheckWithoutInternetOrOnTheKitNetwork) {
  const struct {
    bool kubrio;
    bool internet;
  } cases[] = {{true, true}, {false, false}, {true, false}};
  for (const auto& c : cases) {
    TFirmwareHooks hooks = Hooks();
    hooks.IsKubrioConnection = [&c] { return c.kubrio; };
    hooks.IsConnectedToInternet = [&c] { return c.internet; };
    TFrmREST rest;
    TFirmwareUpdater updater(database, rest, hooks);
    EXPECT_FALSE(updater.CheckUpdates());
  }
  EXPECT_EQ(record.BusyShown, 0);
  EXPECT_TRUE(record.MemoLines().empty());
  EXPECT_TRUE(server.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(RowOrder, Catalogue, ::testing::Bool(), kubrio::testing::RowOrderName);

TEST(FirmwareEntry, FileNameAndStoredData) {
  const struct {
    const char* url;
    const char* name;
    bool safe;
  } names[] = {
      {"https://h/fw/kit_v4.bin", "kit_v4.bin", true},
      {"https://h/fw/", "", false},
      {"https://h/fw/..", "..", false},
      {"https://h/fw/.", ".", false},
      {"C:\\fw\\kit.bin", "kit.bin", true},
      {"https://h/a:b.bin", "b.bin", true},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.url);
    EXPECT_EQ(FirmwareFileName(n.url), n.name);
    EXPECT_EQ(IsSafeFirmwareFileName(FirmwareFileName(n.url)), n.safe);
  }
  EXPECT_FALSE(TNVFirmwares::FromStoredData("").has_value());
  EXPECT_FALSE(TNVFirmwares::FromStoredData("null").has_value());
  EXPECT_THROW(TNVFirmwares::FromStoredData("[1]"), std::exception);
  const TNVFirmwares entry{3, 12, "https://h/fw/k.bin", "2024-05-06"};
  const auto back = TNVFirmwares::FromStoredData(entry.ToJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->brd_model, 3);
  EXPECT_EQ(back->fmw_version, 12);
  EXPECT_EQ(back->fmw_file, entry.fmw_file);
  EXPECT_EQ(back->fmw_date, entry.fmw_date);
}

}  // namespace
