// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <mutex>
#include <optional>
#include <vector>

#include "firmware/FirmwareCatalogue.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/RestClient.h"
#include "firmware/Settings.h"
#include "firmware/fixtures/FirmwareRows.h"
#include "firmware/fixtures/HttpsTestServer.h"
#include "firmware/fixtures/RowOrder.h"
#include "store/DataModule.h"
#include "store/SqlRunner.h"

using namespace kubrio::firmware;
using kubrio::test::HttpRequest;
using kubrio::test::HttpResponse;
using kubrio::test::HttpsTestServer;
using kubrio::test::TestPki;

namespace {

// Runs the firmware updater against a local HTTPS server, a database and a temporary folder, then
// compares memo lines, files and rows with what the catalogue's answer should cause. A test
// prepares rows, files and routes, and check() performs one update while a recorder listens to its
// signals. The recorder, database and folder live as long as the test, so a test that checks
// several times resets what it compares. The fixture's tests run once for each value of a bool
// that sets the row order.
const QString kAppKey = QStringLiteral("7e2f4a90-1c3d-4b5e-8f6a-9b0c1d2e3f4a");

// The defaulted comparison lets a test compare whole tables at once. The ID is left out, so a row
// that was replaced by an equal one looks unchanged.
struct Row {
  int model;
  int version;
  QString data;
  QString filepath;
  bool operator==(const Row&) const = default;
};

// Records what the updater tells the window, on the thread that sends it.
struct WindowRecord {
  // Direct connections run the handlers on the sending thread, so a reader takes this lock while
  // an updater may still be running.
  std::mutex mutex;
  std::vector<QString> memo;
  // Empty until the first recordEnabled signal, so a test can tell "never told" from "told false".
  std::optional<bool> lastRecordEnabled;
  int timesBusyShown = 0;
  int timesBusyHidden = 0;
  std::vector<qint64> progress;
  bool kit = false;
  bool internet = true;

  std::vector<QString> memoLines() {
    std::lock_guard lock(mutex);
    return memo;
  }

  // The answers are read through this at the moment they are asked for, so the record must outlive
  // the updater that holds them.
  NetworkQuestions network() {
    return {[this] { return kit; }, [this] { return internet; }};
  }

  // Direct connections: the record sees each signal when it is sent, as the window would in order.
  void listen(FirmwareUpdater& updater) {
    // Wraps a handler so that it holds the mutex while it changes the record. The variadic form
    // fits signals of no, one or three arguments alike.
    const auto locked = [this](auto change) {
      return [this, change](auto&&... args) {
        std::lock_guard lock(mutex);
        change(args...);
      };
    };
    constexpr auto direct = Qt::DirectConnection;
    QObject::connect(&updater, &FirmwareUpdater::memoLine, &updater,
                     locked([this](const QString& line) { memo.push_back(line); }), direct);
    // Lines sent before a clear are gone from the record as well, so a test sees what was added
    // since the last clear, not the whole history.
    QObject::connect(&updater, &FirmwareUpdater::memoCleared, &updater,
                     locked([this] { memo.clear(); }), direct);
    QObject::connect(&updater, &FirmwareUpdater::recordEnabled, &updater,
                     locked([this](bool enabled) { lastRecordEnabled = enabled; }), direct);
    // The text is compared as it arrives, because the record keeps just the count.
    QObject::connect(&updater, &FirmwareUpdater::busyShown, &updater,
                     locked([this](const QString& text) {
                       EXPECT_EQ(text, "Verificando atualizações. Aguarde ...");
                       ++timesBusyShown;
                     }),
                     direct);
    QObject::connect(&updater, &FirmwareUpdater::busyHidden, &updater,
                     locked([this] { ++timesBusyHidden; }), direct);
    QObject::connect(
        &updater, &FirmwareUpdater::downloadProgress, &updater,
        locked([this](const QString&, qint64 received, qint64) { progress.push_back(received); }),
        direct);
  }
};

// A work folder with its database, a catalogue server and an updater wired to a recorder.
class Catalogue : public ::testing::TestWithParam<bool> {
 protected:
  // The client and the updater get no settings as arguments, so they are saved here, before
  // check() builds either object.
  Catalogue() : database(std::filesystem::path(work.path().toStdString())) {
    FirmwareSettings settings;
    settings.catalogueHost = server.origin();
    settings.apiKey = QStringLiteral("0b6c1c52-3a4e-4c1e-9d7a-5f2e8c1d0a11");
    settings.appKey = kAppKey;
    settings.testCaFile = TestPki::instance().caFile();
    settings.save();
    // Expectations have to hold for both parameter values, which is why storedRows() sorts by ID.
    kubrio::testing::applyRowOrder(database, GetParam());
  }

  // The JSON is inserted as given, with no check that it is an array, so a test can serve a
  // malformed catalogue. The answer is built first and captured by value, so the handler does not
  // depend on the arguments once this returns.
  void serveCatalogue(const QByteArray& firmwaresJson, int status = 200) {
    const QByteArray answer =
        "{\"appkey\":\"" + kAppKey.toLatin1() + "\",\"firmwares\":" + firmwaresJson + "}";
    server.route("/kubrio/getFirmwares/", [answer, status](const HttpRequest&) {
      return HttpResponse{status, answer};
    });
  }

  // Runs one whole check, as the window's button would.
  void check() {
    // Declared before the updater that is given it, so it is destroyed after it.
    RestClient rest;
    FirmwareUpdater updater(database, rest, record.network());
    // Connected before the check starts, or the first signals could be missed.
    record.listen(updater);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(updater.checkUpdates());
    // The counts below mean something only once the run has ended, so the wait comes first.
    updater.wait();
    std::lock_guard lock(record.mutex);
    // The counts add up over the record's life, so a second check() in one test needs them set
    // back to 0 first.
    EXPECT_EQ(record.timesBusyShown, 1);
    EXPECT_EQ(record.timesBusyHidden, 1);
  }

  void addRow(const Row& row) {
    kubrio::testing::addFirmwareRow(database, row.model, row.version, row.data, row.filepath);
  }

  // In ID order, whatever order SQLite scans them in.
  std::vector<Row> storedRows() {
    return kubrio::store::SqlRunner(database.sharedConnection()).run([](SQLite::Database& db) {
      SQLite::Statement st(db,
                           "SELECT Model, Version, Data, filepath FROM TabFirmwares ORDER BY ID");
      std::vector<Row> rows;
      while (st.executeStep()) {
        rows.push_back({kubrio::store::columnInt(st.getColumn(0)),
                        kubrio::store::columnInt(st.getColumn(1)),
                        kubrio::store::columnText(st.getColumn(2)),
                        kubrio::store::columnText(st.getColumn(3))});
      }
      return rows;
    });
  }

  QString firmwarePath(const QString& name) const {
    return QDir(work.path()).filePath(QStringLiteral("Firmwares/") + name);
  }
  // WriteOnly truncates, so the content replaces what an earlier round left. QFile creates no
  // folders: Firmwares must already exist.
  void writeFirmware(const QString& name, const QByteArray& content) const {
    QFile file(firmwarePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The marker text tells a file that cannot be opened from one that is empty.
  QByteArray readFirmware(const QString& name) const {
    QFile file(firmwarePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList firmwareFolder() const {
    // Hidden and dangling entries too: no temporary file may stay behind.
    return QDir(work.path() + "/Firmwares")
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // The parts are joined without JSON escaping, so a caller must escape backslashes itself. An
  // empty file gives a URL that ends in "/fw/" and so has no file name.
  QByteArray Entry(int model, int version, const QByteArray& file, const QByteArray& date) const {
    return "{\"brd_model\":" + QByteArray::number(model) +
           ",\"fmw_version\":" + QByteArray::number(version) + ",\"fmw_file\":\"" +
           server.url("/fw/").toLatin1() + file + "\",\"fmw_date\":\"" + date + "\"}";
  }

  // The order of these members matters: database is built from work.path(), and on destruction it
  // goes before the folder is removed.
  QTemporaryDir work;
  kubrio::store::DataModule database;
  HttpsTestServer server;
  WindowRecord record;
};

// Goes through toJson(), so a prepared row has the same format that fromStoredData() reads.
QString storedData(int model, int version, const QString& file, const QString& date) {
  CatalogueEntry entry{model, version, file, date};
  return entry.toJson();
}

// With nothing to download, the summary has to come from the row already in the database.
TEST_P(Catalogue, EmptyArrayShowsTheStoredKitFirmware) {
  addRow({3, 7, storedData(3, 7, "https://x/kit.bin", "2023-01-01"), "kit.bin"});
  serveCatalogue("[]");
  check();
  EXPECT_EQ(record.memoLines(), (std::vector<QString>{"Firmware: 7", "Data: 2023-01-01"}));
  EXPECT_EQ(record.lastRecordEnabled, true);
}

// No row means no recordEnabled signal at all, unlike the next test, where a row with empty Data
// sends false.
TEST_P(Catalogue, EmptyArrayAndNoRowsSaysNothing) {
  serveCatalogue("[]");
  check();
  EXPECT_TRUE(record.memoLines().empty());
  EXPECT_FALSE(record.lastRecordEnabled.has_value());
}

TEST_P(Catalogue, EmptyStoredDataDisablesRecording) {
  addRow({3, 7, "", "kit.bin"});
  serveCatalogue("[]");
  check();
  EXPECT_EQ(record.memoLines(), (std::vector<QString>{"Nenhum arquivo de firmware disponível"}));
  EXPECT_EQ(record.lastRecordEnabled, false);
}

// The entry is for model 5 and there is no row for model 3, so the download's two lines are not
// followed by a summary.
TEST_P(Catalogue, OtherModelsOnlyAreRecordedWithoutSummary) {
  server.route("/fw/a.bin", [](const HttpRequest&) { return HttpResponse{200, "AAAA"}; });
  serveCatalogue("[" + Entry(5, 2, "a.bin", "2024-02-02") + "]");
  check();
  EXPECT_EQ(record.memoLines(), (std::vector<QString>{"Firmware 2 disponível", "Data 2024-02-02"}));
  EXPECT_FALSE(record.lastRecordEnabled.has_value());
  EXPECT_EQ(readFirmware("a.bin"), "AAAA");
  ASSERT_EQ(storedRows().size(), 1u);
  EXPECT_EQ(storedRows()[0].model, 5);
  EXPECT_EQ(storedRows()[0].version, 2);
  // The row keeps the bare file name, not the URL or the full path.
  EXPECT_EQ(storedRows()[0].filepath, "a.bin");
  EXPECT_EQ(CatalogueEntry::fromStoredData(storedRows()[0].data)->fmwDate, "2024-02-02");
}

// The second entry updates the row that the first one made, so one row is left, with version 2 and
// new.bin. The file old.bin stays on disk although no row names it.
TEST_P(Catalogue, TwoEntriesForOneModelLaterWins) {
  server.route("/fw/old.bin", [](const HttpRequest&) { return HttpResponse{200, "OLD"}; });
  server.route("/fw/new.bin", [](const HttpRequest&) { return HttpResponse{200, "NEW"}; });
  serveCatalogue("[" + Entry(3, 1, "old.bin", "d1") + "," + Entry(3, 2, "new.bin", "d2") + "]");
  check();
  // The memo was cleared by the last download: its two lines, then the summary.
  EXPECT_EQ(record.memoLines(),
            (std::vector<QString>{"Firmware 2 disponível", "Data d2", "Firmware: 2", "Data: d2"}));
  EXPECT_EQ(record.lastRecordEnabled, true);
  EXPECT_EQ(readFirmware("old.bin"), "OLD");
  EXPECT_EQ(readFirmware("new.bin"), "NEW");
  const std::vector<Row> rows = storedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].version, 2);
  EXPECT_EQ(rows[0].filepath, "new.bin");
  std::lock_guard lock(record.mutex);
  EXPECT_FALSE(record.progress.empty());
}

// Entries that must never be written are refused one by one; the next entries still run.
TEST_P(Catalogue, RefusedEntriesDoNotStopTheLoop) {
  server.route("/fw/kit.bin", [](const HttpRequest&) { return HttpResponse{200, "KIT"}; });
  // Written by hand because Entry() puts the test server's own URL before the file name.
  const QByteArray httpEntry =
      R"({"brd_model":4,"fmw_version":1,"fmw_file":"http://127.0.0.1/fw/x.bin","fmw_date":"d"})";
  // The four backslashes are two in the JSON and one once parsed, so the last part of that path is
  // ".." and is refused like the plain "..". Of the two k.bin entries, 1e300 fits no int and "3"
  // is a string. The valid entry comes first, and its summary must still close the memo after the
  // refusals.
  serveCatalogue("[" + Entry(3, 4, "kit.bin", "d4") + "," + Entry(6, 1, "", "d") + "," +
                 Entry(6, 1, "..", "d") + "," + Entry(6, 1, "sub/..\\\\..", "d") + "," +
                 R"({"brd_model":1e300,"fmw_version":1,"fmw_file":"k.bin"})" + "," +
                 R"({"brd_model":"3","fmw_version":1,"fmw_file":"k.bin"})" + "," + httpEntry + "]");
  check();
  EXPECT_EQ(record.memoLines(),
            (std::vector<QString>{
                "Firmware 4 disponível", "Data d4", "Arquivo de firmware recusado: nome inválido",
                "Arquivo de firmware recusado: nome inválido",
                "Arquivo de firmware recusado: nome inválido",
                "Entrada do catálogo recusada: valores inválidos",
                "Entrada do catálogo recusada: valores inválidos",
                "Arquivo de firmware recusado: endereço não seguro", "Firmware: 4", "Data: d4"}));
  EXPECT_EQ(firmwareFolder(), QStringList{"kit.bin"});
  ASSERT_EQ(storedRows().size(), 1u);
}

// Answers that end the processing early: nothing stored changes, the overlay goes away.
TEST_P(Catalogue, BadAnswersChangeNothing) {
  const Row kept{3, 7, storedData(3, 7, "https://x/kit.bin", "d7"), "kit.bin"};
  addRow(kept);
  writeFirmware("kit.bin", "KEEP");
  // The download itself would succeed, so an entry processed by mistake would turn KEEP into NEW
  // and version 7 into 9.
  server.route("/fw/kit.bin", [](const HttpRequest&) { return HttpResponse{200, "NEW"}; });
  // In the last case a valid entry follows the number 3 and must be skipped too: an element that
  // is not an object ends the run, while an object with bad values is refused alone.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"not json",
       [&] {
         // The status is 200, so only the body shows that the answer is no catalogue.
         server.route("/kubrio/getFirmwares/", [](const HttpRequest&) {
           return HttpResponse{200, "<html>portal</html>", "text/html"};
         });
       }},
      {"status 500", [&] { serveCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]", 500); }},
      {"no array", [&] { serveCatalogue("{\"a\":1}"); }},
      {"non-object element", [&] { serveCatalogue("[3," + Entry(3, 9, "kit.bin", "d9") + "]"); }},
  };
  for (const auto& [name, serve] : cases) {
    SCOPED_TRACE(name);
    serve();
    // The record outlives each check, and the updater of the round before has been waited for, so
    // it is reset without the lock.
    record.memo.clear();
    record.timesBusyShown = record.timesBusyHidden = 0;
    check();
    EXPECT_TRUE(record.memoLines().empty());
    EXPECT_EQ(readFirmware("kit.bin"), "KEEP");
    EXPECT_EQ(storedRows(), std::vector<Row>{kept});
  }
}

// A download that fails keeps the old file and the row, leaves no temporary file behind, and
// (for an HTTP status) lets the loop go on to the summary.
TEST_P(Catalogue, FailedDownloadKeepsTheOldFile) {
  const Row kept{3, 7, storedData(3, 7, "https://x/kit.bin", "d7"), "kit.bin"};
  const struct {
    const char* name;
    HttpResponse answer;
    bool summary;
  } cases[] = {
      {"404", {404, "missing", "text/plain"}, true},
      {"500", {500, "boom", "text/plain"}, true},
      {"cut short", {200, QByteArray(4096, 'N'), "application/octet-stream", 100}, false},
  };
  // Added once for all rounds, since no failed download may change it.
  addRow(kept);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFirmware("kit.bin", "KEEP");
    // Capturing c by reference works because cases outlives the requests, which check() waits for.
    server.route("/fw/kit.bin", [&c](const HttpRequest&) { return c.answer; });
    serveCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]");
    record.memo.clear();
    record.timesBusyShown = record.timesBusyHidden = 0;
    check();
    EXPECT_EQ(readFirmware("kit.bin"), "KEEP");
    EXPECT_EQ(firmwareFolder(), QStringList{"kit.bin"});
    EXPECT_EQ(storedRows(), std::vector<Row>{kept});
    // The summary shows the stored version 7, not the offered 9, because the row is updated only
    // by a download that succeeds.
    const std::vector<QString> summary{"Firmware: 7", "Data: d7"};
    EXPECT_EQ(record.memoLines(), c.summary ? summary : std::vector<QString>{});
  }
}

// A symlink planted under the firmware's name is replaced by the download, never written through.
TEST_P(Catalogue, DownloadReplacesAPlantedSymlink) {
  const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"link to a file outside", true}, {"dangling link", false}};
  server.route("/fw/kit.bin", [](const HttpRequest&) { return HttpResponse{200, "NEW"}; });
  serveCatalogue("[" + Entry(3, 9, "kit.bin", "d9") + "]");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir outside;
    const QString target = outside.filePath("precious.txt");
    if (c.targetExists) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("PRECIOUS");
    }
    // QFile::link does not overwrite, and the first round leaves a regular file under this name.
    // In the first round there is nothing to remove, so the result is ignored.
    QFile::remove(firmwarePath("kit.bin"));
    ASSERT_TRUE(QFile::link(target, firmwarePath("kit.bin")));
    record.timesBusyShown = record.timesBusyHidden = 0;
    check();
    // Both questions are needed: isFile() follows links, so it would also be true for a link to an
    // existing file.
    const QFileInfo entry(firmwarePath("kit.bin"));
    EXPECT_FALSE(entry.isSymLink());
    EXPECT_TRUE(entry.isFile());
    EXPECT_EQ(readFirmware("kit.bin"), "NEW");
    EXPECT_EQ(firmwareFolder(), QStringList{"kit.bin"});
    // Writing through the dangling link would create precious.txt here, so in that round the
    // folder must stay empty.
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
  // Both rows start at version 1, so after the download of version 2 each row's version shows
  // whether it was touched.
  addRow({5, 1, storedData(5, 1, "https://x/a.bin", "d1"), "a.bin"});
  addRow({5, 1, storedData(5, 1, "https://x/b.bin", "d1"), "b.bin"});
  server.route("/fw/n.bin", [](const HttpRequest&) { return HttpResponse{200, "N"}; });
  serveCatalogue("[" + Entry(5, 2, "n.bin", "d2") + "]");
  check();
  const std::vector<Row> rows = storedRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].filepath, "n.bin");
  EXPECT_EQ(rows[0].version, 2);
  EXPECT_EQ(rows[1].filepath, "b.bin");
  EXPECT_EQ(rows[1].version, 1);
}

TEST_P(Catalogue, UntrustedCertificateIsRefusedWithAMemoLine) {
  // Loading first keeps the server's origin and the keys, so the CA file is the one thing that
  // differs from the other tests.
  FirmwareSettings settings = FirmwareSettings::load();
  settings.testCaFile = TestPki::instance().otherCaFile();
  settings.save();
  serveCatalogue("[]");
  check();
  EXPECT_EQ(record.memoLines(),
            (std::vector<QString>{"Certificado do servidor não confiável. Conexão recusada."}));
  // The connection ends in the TLS handshake, before an HTTP request can reach the server.
  EXPECT_TRUE(server.requests().empty());
}

// Being on the kit's network is enough to refuse, even with internet, as the first case shows.
// check() is not used because it expects the run to start.
TEST_P(Catalogue, NoCheckWithoutInternetOrOnTheKitNetwork) {
  const struct {
    bool kubrio;
    bool internet;
  } cases[] = {{true, true}, {false, false}, {true, false}};
  for (const auto& c : cases) {
    record.kit = c.kubrio;
    record.internet = c.internet;
    RestClient rest;
    FirmwareUpdater updater(database, rest, record.network());
    record.listen(updater);
    EXPECT_FALSE(updater.checkUpdates());
  }
  // Nothing is reset between rounds, so these totals cover all three cases.
  EXPECT_EQ(record.timesBusyShown, 0);
  EXPECT_TRUE(record.memoLines().empty());
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(RowOrder, Catalogue, ::testing::Bool(), kubrio::testing::rowOrderName);

// The name starts after the last slash, backslash or colon: "a:b.bin" gives "b.bin". Dots are
// returned as they are, and it is the second function that refuses "." and "..", along with the
// empty name.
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
    EXPECT_EQ(firmwareFileName(n.url), n.name);
    EXPECT_EQ(isSafeFirmwareFileName(firmwareFileName(n.url)), n.safe);
  }
  EXPECT_FALSE(CatalogueEntry::fromStoredData("").has_value());
  EXPECT_FALSE(CatalogueEntry::fromStoredData("null").has_value());
  // An empty text or a JSON null means no entry, but an array throws, so a caller has to be ready
  // for both outcomes.
  EXPECT_THROW(CatalogueEntry::fromStoredData("[1]"), std::exception);
  const CatalogueEntry entry{3, 12, "https://h/fw/k.bin", "2024-05-06"};
  const auto back = CatalogueEntry::fromStoredData(entry.toJson());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->brdModel, 3);
  EXPECT_EQ(back->fmwVersion, 12);
  EXPECT_EQ(back->fmwFile, entry.fmwFile);
  EXPECT_EQ(back->fmwDate, entry.fmwDate);
}

}  // namespace
