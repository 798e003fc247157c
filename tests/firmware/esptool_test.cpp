// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "firmware/EsptoolCommand.h"
#include "firmware/EsptoolErrorLines.h"
#include "firmware/EsptoolNotFound.h"
#include "firmware/EsptoolProbe.h"
#include "firmware/EsptoolRunner.h"
#include "firmware/EsptoolVersion.h"
#include "firmware/FirmwareWindow.h"
#include "firmware/FlashImage.h"
#include "firmware/FlashProgress.h"
#include "fixtures/EsptoolStandIn.h"
#include "fixtures/FirmwareRows.h"
#include "fixtures/RowOrder.h"
#include "fixtures/SocatPair.h"
#include "store/DataModule.h"
#include "store/SqlRunner.h"

using namespace kubrio::firmware;
using namespace std::chrono_literals;
using kubrio::testing::writeStandIn;

namespace {

constexpr auto kPort = "/dev/ttyUSB7";

// Turns literals into a list that can be compared whole, so a missing, extra or reordered argument
// fails the test.
QStringList expected(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* i : items) list << QString::fromUtf8(i);
  return list;
}

// Window tests that leave ESP8266/version unwritten compare the recorded call with the arguments
// for this version.
const EsptoolVersion kV4{4, 7, 0};

// The order counts as much as the content: esptool takes port and baud rate before the command,
// and the flash options and the address and file pairs after it. The blank file is listed three
// times, once for each address it fills.
TEST(EsptoolArgumentsTest, EraseAndWriteListsArgumentByArgument) {
  EXPECT_EQ(eraseArguments(kPort, kV4), expected({"--port", kPort, "erase_flash"}));
  // A stored name with a space stays one argument.
  EXPECT_EQ(writeArguments(kPort, "kit fw.bin", kV4),
            expected({"-p",
                      kPort,
                      "-b",
                      "460800",
                      "write_flash",
                      "-ff",
                      "40m",
                      "-fm",
                      "qio",
                      "-fs",
                      "1MB",
                      "0x00000",
                      "Firmwares/boot_v1.7.bin",
                      "0x01000",
                      "Firmwares/kit fw.bin",
                      "0xFC000",
                      "Firmwares/esp_init_data_default.bin",
                      "0xFB000",
                      "Firmwares/blank.bin",
                      "0xFE000",
                      "Firmwares/blank.bin",
                      "0x7E000",
                      "Firmwares/blank.bin"}));
}

// 2.x to 4.x refuse the dashed commands that 5.x prefers; "1MB" is taken by all of them.
TEST(EsptoolArgumentsTest, CommandSpellingFollowsTheVersion) {
  // The spelling changes between 4.7.0 and 5.0.0, so the table has a version on each side of that
  // step.
  const struct {
    EsptoolVersion version;
    const char* erase;
    const char* write;
  } cases[] = {{{2, 8, 0}, "erase_flash", "write_flash"},
               {{3, 3, 1}, "erase_flash", "write_flash"},
               {{4, 7, 0}, "erase_flash", "write_flash"},
               {{5, 0, 0}, "erase-flash", "write-flash"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.text().toStdString());
    EXPECT_EQ(eraseArguments(kPort, c.version).last(), c.erase);
    const QStringList write = writeArguments(kPort, "kit.bin", c.version);
    // The port and baud options with their values fill positions 0 to 3, which puts the command at
    // 4.
    EXPECT_EQ(write.at(4), c.write);
    EXPECT_EQ(write.at(write.indexOf("-fs") + 1), "1MB");
  }
}

// The version has to be found in the whole output, because a deprecation warning can come before
// it. A missing patch number counts as 0, so "4.8.dev1" reads as 4.8.0. Text without a version
// gives no value instead of a zero version, so the caller can tell the two apart.
TEST(EsptoolVersionTest, ReadFromWhatEachReleasePrints) {
  const struct {
    const char* output;
    std::optional<EsptoolVersion> version;
  } cases[] = {
      {"esptool.py v2.8\n2.8\n", EsptoolVersion{2, 8, 0}},
      {"esptool.py v3.3.1\n3.3.1\n", EsptoolVersion{3, 3, 1}},
      {"esptool.py v4.7.0\n4.7.0\n", EsptoolVersion{4, 7, 0}},
      {"Warning: DEPRECATED: 'esptool.py' is deprecated.\nesptool v5.0.2\n5.0.2\n",
       EsptoolVersion{5, 0, 2}},
      {"4.8.dev1\n", EsptoolVersion{4, 8, 0}},
      {"usage: esptool [-h]\nesptool: error: invalid choice: 'version'\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::optional<EsptoolVersion> got = parseEsptoolVersion(QString::fromUtf8(c.output));
    ASSERT_EQ(got.has_value(), c.version.has_value());
    // The assertion above has made both sides agree, so the expected version also holds a value
    // here.
    if (got) {
      EXPECT_EQ(got->text(), c.version->text());
    }
  }
}

TEST(FlashProgressTest, OverallPercentFromEachFilesLines) {
  // Two files: the second file's 50 % is three quarters of the run.
  FlashProgress write(2);
  // The lines are fed in order to one object, because it remembers how many files are done. With
  // two files, 100 % of the first gives (0 + 1) / 2 = 50, its "Wrote" line keeps 50, half of the
  // second gives (1 + 0.5) / 2 = 75, and the last "Wrote" gives 100. A percent of -1 means a step
  // whose progress is not known.
  const struct {
    const char* line;
    int percent;  // -2: the line says nothing
    // Compared with progressLine. An unreadable progress line sets this and the unknown flag
    // together, so this flag alone does not decide whether the console shows the line.
    bool hidden;
    bool unknown;
  } lines[] = {
      {"esptool.py v4.7.0", -2, false, false},
      {"Connecting....", -1, false, false},
      {"Compressed 3856 bytes to 2771...", 0, false, false},
      {"Writing at 0x00000000... (100 %)", 50, true, false},
      {"Wrote 3856 bytes (2771 compressed) at 0x00000000 in 0.1 seconds", 50, false, false},
      {"Writing at 0x00001000 [=========>          ]  50.0% 1024/2048 bytes...", 75, true, false},
      {"Writing at 0x00001000, half of it", -1, true, true},
      {"Wrote 2048 bytes (1700 compressed) at 0x00001000 in 0.2 seconds", 100, false, false},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    const std::optional<FlashStep> step = write.read(QString::fromLatin1(l.line));
    ASSERT_EQ(step.has_value(), l.percent != -2);
    if (!step) continue;
    EXPECT_EQ(step->percent, l.percent);
    EXPECT_EQ(step->progressLine, l.hidden);
    EXPECT_EQ(step->unknownFormat, l.unknown);
  }
  // An erase has no files to count, so the object is built without a number and goes to 100 on the
  // completion line.
  FlashProgress erase;
  EXPECT_EQ(erase.read("Erasing flash (this may take a while)...")->phase, "Apagando a flash...");
  EXPECT_EQ(erase.read("Chip erase completed successfully in 2.4s")->percent, 100);
}

// What esptool 5 writes when TERM names a terminal: colours, "\x1b[K" before each progress
// rewrite, and "\x1b[1A\x1b[2K" to fold a finished stage away.
TEST(TerminalEscapesTest, OnlyTheTextIsLeft) {
  // Some literals are split because a hex escape in C++ takes in every hex digit that follows.
  // Joined up, "\x07" and "b" would be read as one longer escape instead of a bell and a letter.
  const struct {
    const char* name;
    const char* raw;
    const char* plain;
  } cases[] = {
      {"colour", "\x1b[0;33mWarning:\x1b[0m Deprecated", "Warning: Deprecated"},
      {"bold red error", "\x1b[1;31mA fatal error occurred: x\x1b[0m", "A fatal error occurred: x"},
      {"clear to end of line", "\x1b[KWriting at 0x00001000 [=>  ]  12.3%",
       "Writing at 0x00001000 [=>  ]  12.3%"},
      {"folded stage", "\x1b[1A\x1b[2K\x1b[1A\x1b[2KWrote 3856 bytes", "Wrote 3856 bytes"},
      {"private mode", "\x1b[?25lhidden cursor\x1b[?25h", "hidden cursor"},
      {"window title", "\x1b]0;esptool\x07text", "text"},
      {"title ended by ESC backslash", "\x1b]2;t\x1b\\text", "text"},
      {"charset and keypad",
       "\x1b(B\x1b=text\x1b"
       "7",
       "text"},
      {"eight-bit CSI",
       "\xc2\x9b"
       "31mred",
       "red"},
      {"bell and backspace",
       "a\x07"
       "b\x08"
       "c\td",
       "abc\td"},
      {"cut short at the end", "text\x1b[1", "text"},
      {"lone ESC at the end", "text\x1b", "text"},
      {"line breaks stay", "esptool v5.3.0\n\x1b[K5.3.0\r\n", "esptool v5.3.0\n5.3.0\r\n"},
      {"brackets of the bar stay", "[====] 100.0%", "[====] 100.0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tabs, carriage returns and line feeds must survive, since later code splits the output into
    // lines. A sequence cut off at the end is dropped whole and not left as stray characters.
    EXPECT_EQ(stripTerminalEscapes(QString::fromUtf8(c.raw)).toStdString(), c.plain);
  }
}

TEST(FlashImageTest, FilesMustExistAndFitTheFlash) {
  QTemporaryDir work;
  QDir(work.path()).mkpath("Firmwares");
  // Opening for writing truncates, so each call replaces the earlier file of that name and the
  // steps below can change one size at a time.
  const auto put = [&](const char* name, qint64 size) {
    QFile f(work.filePath(QString("Firmwares/") + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, '\xff'));
  };
  // The layout has six regions but four different files, and a missing file is reported once
  // however many regions use it.
  const QList<FlashRegion> layout = kitFlashLayout("kit.bin");
  EXPECT_EQ(checkFlashImage(work.path(), layout).size(), 4) << "four files, none there";
  put("boot_v1.7.bin", 4096);
  put("kit.bin", 0x7D000);  // exactly up to the blank area at 0x7E000
  put("esp_init_data_default.bin", 128);
  put("blank.bin", 4096);
  EXPECT_EQ(checkFlashImage(work.path(), layout), QStringList());

  // One byte more than fits: 0x01000 + 0x7D001 = 0x7E001, which is past the blank area's start at
  // 0x7E000. The message gives the size in decimal, 512001.
  put("kit.bin", 0x7D001);
  EXPECT_EQ(checkFlashImage(work.path(), layout),
            QStringList{"Firmwares/kit.bin (512001 bytes em 0x01000) invade a área de "
                        "Firmwares/blank.bin em 0x7E000."});
  // An empty file overlaps nothing and would pass the range checks, so it has a message of its
  // own.
  put("kit.bin", 0);
  EXPECT_EQ(checkFlashImage(work.path(), layout), QStringList{"Arquivo vazio: Firmwares/kit.bin"});
  put("kit.bin", 1000);
  put("blank.bin", 9000);  // the copy at 0xFE000 runs past 1 MB
  // At 0xFE000 there are 8192 bytes left before 1 MB, so 9000 is too many. The test looks for this
  // message among the others, because the same file at 0xFB000 also runs past 0xFC000.
  EXPECT_TRUE(checkFlashImage(work.path(), layout)
                  .contains("Firmwares/blank.bin (9000 bytes em 0xFE000) passa do fim da flash "
                            "de 1024 KB."));
}

// The places are filled from the lowest priority to the highest, so each new file has to win over
// those already there. The order is the configured path, ESP8266/esptool, ESP8266/esptool.py and
// then PATH.
TEST(EsptoolLookupTest, ConfiguredThenLocalFolderThenPath) {
  QTemporaryDir work;
  QTemporaryDir elsewhere;
  const QString configured = elsewhere.filePath("my-esptool");
  const QString local = work.filePath("ESP8266/esptool");
  const QString localPy = work.filePath("ESP8266/esptool.py");
  const QString onPath = elsewhere.filePath("bin/esptool.py");
  const QByteArray oldPath = qgetenv("PATH");
  // PATH is cut down to one folder of the test, so an esptool installed on the machine cannot be
  // found by accident.
  qputenv("PATH", QFile::encodeName(elsewhere.filePath("bin")));

  EXPECT_THROW(findEsptool(work.path(), {}), EsptoolNotFound);
  writeStandIn(onPath);
  EXPECT_EQ(findEsptool(work.path(), {}).program, onPath);
  writeStandIn(localPy);
  EXPECT_EQ(findEsptool(work.path(), {}).program, localPy);
  writeStandIn(local);
  EXPECT_EQ(findEsptool(work.path(), {}).program, local);
  EXPECT_EQ(findEsptool(work.path(), configured).program, local);  // configured but missing
  writeStandIn(configured);
  EXPECT_EQ(findEsptool(work.path(), configured).program, configured);
  qputenv("PATH", oldPath);
}

TEST(EsptoolLookupTest, NothingFoundSaysWhereItLooked) {
  QTemporaryDir work;
  QTemporaryDir emptyBin;
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(emptyBin.path()));
  // The exception is caught by hand because its text is what is tested: it must name the
  // configured path, both local names and both names tried on PATH.
  try {
    findEsptool(work.path(), "/nowhere/esptool");
    FAIL() << "found an esptool";
  } catch (const EsptoolNotFound& e) {
    const QString text = QString::fromStdString(e.what());
    for (const QString& place : {QString("/nowhere/esptool"), work.filePath("ESP8266/esptool"),
                                 work.filePath("ESP8266/esptool.py"), QString("esptool (PATH)"),
                                 QString("esptool.py (PATH)")}) {
      EXPECT_TRUE(text.contains(place)) << text.toStdString();
    }
    // and how to get one: Debian 12 has no esptool package.
    EXPECT_TRUE(text.contains("pipx install esptool")) << text.toStdString();
  }
  qputenv("PATH", oldPath);
}

// The firmware window over a work folder holding the stand-in esptool and a real database,
// with a socat pseudo-terminal as the module's port.
class FlashTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.ready());
    writeStandIn(standIn());
    database = std::make_unique<kubrio::store::DataModule>(work.path().toStdString());
    ASSERT_TRUE(database->startupError().empty());
    kubrio::testing::applyRowOrder(*database, GetParam());
    FirmwareWindowNeeds needs;
    needs.database = database.get();
    // The callback reads the pair's name at each call, and it is the one port the window can list,
    // whatever the machine has.
    needs.listPorts = [this] { return QStringList{pair.A()}; };
    needs.esptoolPath = [] { return QString(); };
    // Short intervals keep the tests quick: one sets how often ports are polled, the other how
    // long a cancelled esptool gets before it is killed.
    needs.portPollInterval = 50ms;
    needs.cancelGrace = 200ms;
    window = std::make_unique<FirmwareWindow>(std::move(needs));
    window->show();
    // Two entries are the placeholder and the pair's port. Without this wait, choosePort could
    // select an index that is not filled yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->findChild<QComboBox*>("CbUART")->count() == 2; }, 5000));
    writeImage("kit.bin", 2048);
  }

  // The boot loader, the data files and the kit firmware under this name, all small enough.
  void writeImage(const QString& firmware, qint64 size) {
    QDir(work.path()).mkpath("Firmwares");
    const std::pair<QString, qint64> files[] = {{"Firmwares/boot_v1.7.bin", 3856},
                                                {"Firmwares/" + firmware, size},
                                                {"Firmwares/esp_init_data_default.bin", 128},
                                                {"Firmwares/blank.bin", 4096}};
    for (const auto& [name, bytes] : files) writeFile(name, QByteArray(bytes, '\xff'));
  }

  // The data goes in as plain text and is not checked here, so tests can store broken JSON or an
  // empty string.
  void storeRow(int model, const QString& data, const QString& file) {
    kubrio::testing::addFirmwareRow(*database, model, std::nullopt, data, file);
  }
  void clearRows() {
    // Runs on the database object's shared connection, so the table is emptied in the same
    // database the window was given.
    kubrio::store::SqlRunner(database->sharedConnection()).run([](SQLite::Database& db) {
      db.exec("DELETE FROM TabFirmwares");
    });
  }

  QString standIn() const { return work.filePath("ESP8266/esptool"); }
  // The window's own buttons, clicked where they are drawn.
  void click(const char* name) {
    auto* button = window->findChild<QPushButton*>(name);
    // A failed ASSERT leaves this helper but not the test that called it, so the test's later
    // checks still run and may fail as a consequence.
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void clickErase() { click("BtFlashErase"); }
  void clickUart() {
    // This one is a QToolButton, which the QPushButton search in click would not find. Clicking it
    // connects the console, and clicking it again disconnects it.
    auto* uart = window->findChild<QToolButton*>("BtUART");
    ASSERT_TRUE(uart->isVisible() && uart->isEnabled());
    QTest::mouseClick(uart, Qt::LeftButton);
  }
  void clickRecord() { click("BtRecord"); }
  // Index 0 is the placeholder, so 1 is the socat port.
  void choosePort() { window->findChild<QComboBox*>("CbUART")->setCurrentIndex(1); }
  void exitWith(int status) { writeFile("ESP8266/status", QByteArray::number(status)); }
  void print(const QByteArray& output) { writeFile("ESP8266/output", output); }
  void writeFile(const QString& name, const QByteArray& content) {
    QFile f(work.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // The stand-in's record of its last run: "cwd=..." then "arg=..." lines.
  QStringList call() const {
    QFile f(work.filePath("ESP8266/call.log"));
    // No record means no run, which is how the refusal tests prove that esptool was not started.
    // The version query leaves no record here, so these tests can still expect an empty list after
    // it.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // Builds the expected record in the same form as call returns it, with the working folder first
  // and then one line for each argument.
  static QStringList Recorded(const QString& cwd, const QStringList& args) {
    QStringList lines{"cwd=" + cwd};
    for (const QString& a : args) lines << "arg=" + a;
    return lines;
  }
  void waitForEnd() {
    // Keeps the event loop turning, which the window needs to notice the end of the process. It
    // returns at once when nothing is running, so it can also follow a refused click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->esptoolRunning(); }, 10000));
  }
  // A pipe the stand-in waits on until Release.
  QString gateFile() {
    const QString gate = work.filePath("ESP8266/gate");
    // mkfifo fails if the path already exists, so a test that makes a gate in a loop has to remove
    // it after each round.
    EXPECT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    return gate;
  }
  // Waits for the stand-in to read the pipe; a blocking open would stop the window's events.
  void release(const QString& gate) {
    const QByteArray path = QFile::encodeName(gate);
    int fd = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 10000));
    EXPECT_EQ(::write(fd, "go\n", 3), 3);
    ::close(fd);
  }
  bool memoHas(const QString& line) {
    // Matches a whole line, not a part of one, and gives the window up to ten seconds to show it.
    return QTest::qWaitFor([&] { return window->memoLines().contains(line); }, 10000);
  }
  QString memo() const { return window->memoLines().join('|'); }

  // The version and date here are the ones the write test expects in the console as "Firmware: 12"
  // and "Data: 2024-05-01".
  const QString entry = R"({"brd_model":3,"fmw_version":12,"fmw_file":"https://h/f.bin",)"
                        R"("fmw_date":"2024-05-01"})";
  QTemporaryDir work;
  kubrio::testing::SocatPair pair;
  // Members are destroyed in reverse order, so the window goes before the database it points to,
  // and both go before the port and the work folder. Keep this order when adding members.
  std::unique_ptr<kubrio::store::DataModule> database;
  std::unique_ptr<FirmwareWindow> window;
};

}  // namespace

TEST_P(FlashTest, EraseRunsInTheEsp8266FolderAndReportsSuccessOnlyOnZero) {
  choosePort();
  clickErase();
  // Checked right after the click, with no wait: the port must be marked as taken before control
  // returns to the event loop.
  EXPECT_EQ(window->serialUse(), SerialUse::FirmwareUpdate);
  waitForEnd();
  EXPECT_EQ(call(), Recorded(work.filePath("ESP8266"), eraseArguments(pair.A(), kV4)));
  EXPECT_EQ(window->memoLines(), (QStringList{"Limpando a flash. Aguarde ...", "esptool stand-in",
                                              "Connecting...", "Concluído com sucesso."}));

  exitWith(1);
  clickErase();
  waitForEnd();
  // The error is the line before last, because the advice about a new flash follows it. The text
  // after the status is checked in a separate test.
  EXPECT_TRUE(window->memoLines().value(window->memoLines().size() - 2).startsWith("Erro: 1 - "));
  EXPECT_EQ(window->memoLines().last(), "O módulo pode precisar de uma nova gravação.");
  // The console keeps its lines from run to run, so the single success line is the one from the
  // first erase, and the failed one added none.
  EXPECT_EQ(window->memoLines().count("Concluído com sucesso."), 1);
}

TEST_P(FlashTest, WriteRunsInTheWorkFolderWithTheModel3File) {
  struct Case {
    int status;
    QString last;
  };
  // A decoy: it has a higher version number but another model, so choosing by version alone would
  // flash the wrong file.
  storeRow(1, R"({"brd_model":1,"fmw_version":99,"fmw_date":"x"})", "other.bin");
  storeRow(3, entry, "kit fw.bin");
  writeImage("kit fw.bin", 1000);
  for (const Case& c :
       {Case{0, "Gravação concluída"}, Case{2, "O módulo pode precisar de uma nova gravação."}}) {
    SCOPED_TRACE(c.status);
    exitWith(c.status);
    choosePort();
    clickRecord();
    waitForEnd();
    // The write runs in the work folder because its file arguments are relative, as in
    // "Firmwares/kit fw.bin". The space in that name also shows that it reaches the process as one
    // argument.
    EXPECT_EQ(call(), Recorded(QDir(work.path()).absolutePath(),
                               writeArguments(pair.A(), "kit fw.bin", kV4)));
    const QStringList lines = window->memoLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{"Firmware: 12", "Data: 2024-05-01", "Gravando firmware. Aguarde ..."}));
    EXPECT_TRUE(lines.last().startsWith(c.last)) << lines.last().toStdString();
  }
}

TEST_P(FlashTest, NothingStartsWithoutPortOrUsableRow) {
  struct Row {
    int model;
    QString data, file;
  };
  struct Case {
    const char* name;
    bool choosePort;
    std::vector<Row> rows;
    QString message;
  };
  // Exactly one model-3 row is accepted: none and two both lead to this message. The other message
  // is for a single row whose data or file name cannot be used.
  const QString noRow = "Clique em buscar atualizações para baixar o firmware mais recente";
  const QString unusable = "Erro ao carregar arquivo de firmware";
  const Case cases[] = {
      {"placeholder",
       false,
       {{3, entry, "kit.bin"}},
       "Selecione a COM que está conectada no módulo Kubrio"},
      {"no model-3 row", true, {{5, entry, "kit.bin"}}, noRow},
      {"two model-3 rows", true, {{3, entry, "a.bin"}, {3, entry, "b.bin"}}, noRow},
      {"empty Data", true, {{3, "", "kit.bin"}}, unusable},
      {"null Data", true, {{3, "null", "kit.bin"}}, unusable},
      {"Data not an object", true, {{3, "[1]", "kit.bin"}}, unusable},
      {"file outside Firmwares", true, {{3, entry, "../x.bin"}}, unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRows();
    for (const Row& r : c.rows) storeRow(r.model, r.data, r.file);
    // Hiding and showing the window empties the console and puts the port choice back on the
    // placeholder. Each case therefore starts fresh, and the exact comparison of the console below
    // depends on that.
    window->hide();
    window->show();
    if (c.choosePort) choosePort();
    clickRecord();
    // A refused start must leave the serial port assigned to the console, not to an update that is
    // not running.
    EXPECT_EQ(window->serialUse(), SerialUse::Console);
    EXPECT_EQ(window->memoLines(), QStringList{c.message});
    EXPECT_FALSE(window->esptoolRunning());
    EXPECT_TRUE(call().isEmpty());
  }
  window->hide();
  window->show();
  // Erasing needs no stored firmware, so the missing port is the only reason for refusal here.
  clickErase();
  EXPECT_EQ(window->memoLines(),
            QStringList{"Selecione a COM que está conectada no módulo Kubrio"});
  EXPECT_TRUE(call().isEmpty());
}

TEST_P(FlashTest, ConsolePortIsReleasedWhileEsptoolRunsAndTakenBack) {
  const QString gate = gateFile();
  choosePort();
  clickUart();
  ASSERT_TRUE(window->console().connected());

  clickErase();
  // The console has to let go of the port before esptool opens it, so the release is already
  // visible when the click returns.
  EXPECT_FALSE(window->console().connected());
  EXPECT_TRUE(window->memoLines().contains("Porta " + pair.A() + " liberada para o esptool"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window->memoLines().contains("esptool stand-in"); }, 10000));
  // The window keeps working while esptool runs, and refuses a second run meanwhile.
  EXPECT_TRUE(window->esptoolRunning());
  // The erase button stays enabled during a run, so the second click gets an answer in the console
  // instead of being ignored.
  clickErase();
  EXPECT_EQ(window->memoLines().last(), "Aguarde: o esptool ainda está em execução.");

  release(gate);
  waitForEnd();
  EXPECT_TRUE(window->console().connected());
  // The result comes first and the reconnection after it, because the port is taken back once
  // esptool has ended.
  EXPECT_EQ(window->memoLines().mid(window->memoLines().size() - 2),
            (QStringList{"Concluído com sucesso.", "Conectado na " + pair.A()}));
}

// esptool 4 and 5 end every fatal error with status 2 and a serial exception with status 1; only
// its own words tell what went wrong. They follow a Portuguese sentence, in parentheses; its
// closing boilerplate is no reason; and a failed run may have left the flash half written.
TEST_P(FlashTest, FailureShowsEsptoolsReasonAndAHint) {
  const QString mayNeed = "O módulo pode precisar de uma nova gravação.";
  // Expected only when esptool says it failed to connect to the chip; a cable pulled during
  // writing does not bring this hint.
  const QString bootHint =
      "Dica: o módulo não respondeu. Segure o botão de boot (FLASH) do "
      "módulo ao iniciar e tente de novo.";
  // Expected when permission is denied on the port. The same Errno 13 for Firmwares/kit.bin must
  // not bring it, because joining dialout would not make that file readable.
  const QString dialoutHint =
      "Dica: sem permissão na porta. O usuário precisa estar no grupo "
      "dialout (sudo usermod -aG dialout $USER) e entrar de novo na sessão.";
  // Used for every failure that gives a reason, except those esptool announces as a serial
  // exception, which get the cable sentence. The traceback case names SerialException but lacks
  // that announcement, so it belongs here.
  const QString stopped = "o esptool parou com um erro. Veja as mensagens acima e tente de novo. ";
  const QString cable =
      "a comunicação com o módulo pela porta serial falhou. Confira o cabo USB e tente de novo. ";
  const QByteArray trailer =
      "Note: This error originates from pySerial. It is likely not a problem with esptool, but "
      "with the hardware connection or drivers.\n"
      "For troubleshooting steps visit: "
      "https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html\n";
  const struct {
    const char* name;
    int status;
    QByteArray output;
    // Compared with the same number of lines at the end of the console. Endings that begin with
    // "Gravando firmware" also prove that nothing else was printed between the start and the
    // error.
    QStringList ending;
  } cases[] = {
      {"esptool 4, module not in boot mode",
       2,
       "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\nConnecting......................\n\n"
       "A fatal error occurred: Failed to connect to ESP8266: No serial data received.\n"
       "For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/"
       "troubleshooting.html\n",
       {"Erro: 2 - " + stopped + "(Failed to connect to ESP8266: No serial data received.)",
        mayNeed, bootHint}},
      {"esptool 4, no permission on the port",
       2,
       "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\n\nA fatal error occurred: Could not open "
       "/dev/ttyUSB0, the port is busy or doesn't exist.\n([Errno 13] could not open port "
       "/dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0')\n\n"
       "Hint: Try to add user into dialout or uucp group.\n\n",
       {"Erro: 2 - " + stopped +
            "(Could not open /dev/ttyUSB0, the port is busy or doesn't exist.)",
        mayNeed, dialoutHint}},
      {"esptool 4.8, cable pulled while writing",
       1,
       "Writing at 0x00004000... (40 %)\n\nA serial exception error occurred: Could not "
       "configure port: (5, 'Input/output error')\n" +
           trailer,
       {"Erro: 1 - " + cable + "(Could not configure port: (5, 'Input/output error'))", mayNeed}},
      {"esptool 5.3, cable pulled while writing, in colour",
       1,
       "\r\x1b[KWriting at 0x00004000 [=====>     ]  40.0% 4096/8192 bytes... \x1b[1;31m\n"
       "A serial exception error occurred: read failed: device reports readiness to read but "
       "returned no data (device disconnected or multiple access on port?)\x1b[0m\n"
       "\x1b[1;31mNote: This error originates from pySerial. It is likely not a problem with "
       "esptool, but with the hardware connection or drivers.\x1b[0m\n"
       "\x1b[1;31mFor troubleshooting steps visit: "
       "https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html\x1b[0m\n",
       {"Erro: 1 - " + cable +
            "(read failed: device reports readiness to read but returned no data (device "
            "disconnected or multiple access on port?))",
        mayNeed}},
      {"esptool 3, traceback without a fatal line",
       1,
       "esptool.py v3.0\nTraceback (most recent call last):\n  File \"esptool.py\", line 1\n"
       "serial.serialutil.SerialException: [Errno 13] could not open port /dev/ttyUSB0: "
       "[Errno 13] Permission denied: '/dev/ttyUSB0'\n",
       {"Erro: 1 - " + stopped +
            "(serial.serialutil.SerialException: [Errno 13] could not open port "
            "/dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0')",
        mayNeed, dialoutHint}},
      {"refused argument, no hint",
       2,
       "usage: esptool write_flash [-h]\nesptool: error: argument <address> <filename>: "
       "[Errno 2] No such file or directory: 'Firmwares/boot_v1.7.bin'\n",
       {"Gravando firmware. Aguarde ...", "usage: esptool write_flash [-h]",
        "esptool: error: argument <address> <filename>: [Errno 2] No such file or directory: "
        "'Firmwares/boot_v1.7.bin'",
        "Erro: 2 - " + stopped +
            "(esptool: error: argument <address> <filename>: [Errno 2] No such file or "
            "directory: 'Firmwares/boot_v1.7.bin')",
        mayNeed}},
      {"unreadable file, no port hint",
       2,
       "esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
       "'Firmwares/kit.bin'\n",
       {"Gravando firmware. Aguarde ...",
        "esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
        "'Firmwares/kit.bin'",
        "Erro: 2 - " + stopped +
            "(esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
            "'Firmwares/kit.bin')",
        mayNeed}},
      {"nothing printed",
       2,
       "",
       {"Gravando firmware. Aguarde ...",
        "Erro: 2 - o esptool terminou com falha sem dizer o motivo. Tente de novo.", mayNeed}},
  };
  storeRow(3, entry, "kit.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    print(c.output);
    exitWith(c.status);
    choosePort();
    clickRecord();
    waitForEnd();
    const QStringList lines = window->memoLines();
    // Only the tail is compared, since esptool's own output comes before it. Joining the lines
    // makes a mismatch readable as text.
    EXPECT_EQ(lines.mid(lines.size() - c.ending.size()).join('\n').toStdString(),
              c.ending.join('\n').toStdString());
    EXPECT_FALSE(lines.join('\n').contains(QChar(0x1b)));
  }
}

// esptool has the port to itself until it ends; then the console is back, module output shown.
TEST_P(FlashTest, SerialControlsWaitForEsptoolAndTheModuleIsShownAfterwards) {
  const QString gate = gateFile();
  auto* ports = window->findChild<QComboBox*>("CbUART");
  auto* uart = window->findChild<QToolButton*>("BtUART");
  choosePort();
  clickUart();
  ASSERT_TRUE(window->console().connected());

  // The refused start is tried first to show that the controls are locked by a running esptool and
  // not by the click itself.
  clickRecord();  // no stored firmware: nothing starts, the controls stay
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_TRUE(uart->isEnabled());
  clickErase();
  ASSERT_TRUE(window->esptoolRunning());
  EXPECT_FALSE(ports->isEnabled());
  EXPECT_FALSE(uart->isEnabled());
  // Sent directly because clickUart insists on an enabled button, while the point here is that a
  // click on the disabled one changes nothing.
  QTest::mouseClick(uart, Qt::LeftButton);
  EXPECT_FALSE(window->console().connected());

  release(gate);
  waitForEnd();
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_TRUE(uart->isEnabled());
  ASSERT_TRUE(window->console().connected());
  EXPECT_EQ(window->serialUse(), SerialUse::Console);
  // Data sent from the other end of the pair shows that the console really reads the port again,
  // beyond just reporting itself connected.
  ASSERT_TRUE(pair.writeB("ready"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->memoLines().last() == "raw: ready"; }, 5000))
      << window->memoLines().join('|').toStdString();
}

TEST_P(FlashTest, FailedStartGivesTheSystemReason) {
  // With no execute bit at all, even root cannot start the file, so this also works when the tests
  // run as root. Error 13 is the system's "Permission denied".
  QFile::setPermissions(standIn(), QFile::ReadOwner | QFile::WriteOwner);  // not executable
  choosePort();
  clickErase();
  EXPECT_EQ(window->memoLines().last(),
            "Erro: 13 - o esptool não pôde ser iniciado: falta permissão de execução. Dê permissão "
            "de execução ao arquivo (chmod +x) ou escolha outro esptool em Configurações. "
            "(Permission denied)");
  EXPECT_FALSE(window->esptoolRunning());
}

// Everything esptool would only fail on after starting is said before it starts.
TEST_P(FlashTest, PreFlightChecksRefuseBeforeEsptoolStarts) {
  storeRow(3, entry, "kit.bin");
  const QString regular = work.filePath("notes.txt");
  writeFile("notes.txt", "x");
  // Plays the other program: it opens the same port the window is about to use.
  QSerialPort holder;
  holder.setPortName(pair.A());
  // The cases run in this order on one window and build on each other: each arrange step clears
  // the obstacle left by the one before, so that only its own problem remains.
  const struct {
    const char* name;
    std::function<void()> arrange;
    QString port;
    QStringList said;
  } cases[] = {
      {"missing port",
       [] {},
       pair.A() + "-gone",
       {"A porta " + pair.A() + "-gone não existe. Confira o cabo e escolha a porta de novo."}},
      {"not a serial device", [] {}, regular, {regular + " não é um dispositivo serial."}},
      {"port held by another program",
       [&] { ASSERT_TRUE(holder.open(QIODevice::ReadWrite)); },
       pair.A(),
       {"A porta " + pair.A() + " está em uso por outro programa. Feche-o e tente de novo."}},
      {"boot loader missing",
       [&] {
         // The port is freed first; otherwise it would still be in use and could be the reason for
         // the refusal.
         holder.close();
         QFile::remove(work.filePath("Firmwares/boot_v1.7.bin"));
       },
       pair.A(),
       {"Arquivo não encontrado: Firmwares/boot_v1.7.bin"}},
      {"firmware too large",
       [&] { writeImage("kit.bin", 0x7E000); },
       pair.A(),
       {"Firmwares/kit.bin (516096 bytes em 0x01000) invade a área de Firmwares/blank.bin em "
        "0x7E000."}},
      {"esptool that does not say its version",
       [&] {
         // Puts back a kit file that fits, since the case before left one of 0x7E000 bytes that
         // reached 0x7F000.
         writeImage("kit.bin", 2048);
         writeFile("ESP8266/noversion", "");
       },
       pair.A(),
       {"Não foi possível saber a versão do esptool: o esptool respondeu: usage: esptool [-h]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // The text is typed in because the missing port and the plain file are not entries of the
    // list.
    window->findChild<QComboBox*>("CbUART")->setEditText(c.port);
    clickRecord();
    waitForEnd();
    const QStringList lines = window->memoLines();
    EXPECT_EQ(lines.mid(lines.size() - c.said.size()), c.said) << memo().toStdString();
    EXPECT_TRUE(call().isEmpty()) << "esptool ran";
    EXPECT_TRUE(window->findChild<QComboBox*>("CbUART")->isEnabled());
  }
}

// With the console connected, whatever refuses a flash before esptool starts leaves the console
// as it was: what the module goes on sending is shown and reaches the same session log. (A port
// without permission cannot be made here: the tests run as root.)
TEST_P(FlashTest, RefusedFlashLeavesTheConsoleShowingAndLogging) {
  storeRow(3, entry, "kit.bin");
  const QByteArray path = qgetenv("PATH");
  QTemporaryDir emptyBin;
  // Each case has its own undo because the console must stay connected through all of them, so the
  // window cannot be reset in between.
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
  } cases[] = {
      {"no port chosen", [&] { window->findChild<QComboBox*>("CbUART")->setCurrentIndex(0); },
       [] {}},
      {"esptool missing",
       [&] {
         // Both steps are needed: with the local file gone, the search would go on to PATH and
         // might find an installed esptool.
         QFile::rename(standIn(), standIn() + ".away");
         qputenv("PATH", QFile::encodeName(emptyBin.path()));
       },
       [&] {
         qputenv("PATH", path);
         QFile::rename(standIn() + ".away", standIn());
       }},
      {"boot loader missing", [&] { QFile::remove(work.filePath("Firmwares/boot_v1.7.bin")); },
       [&] { writeImage("kit.bin", 2048); }},
      {"firmware too large", [&] { writeImage("kit.bin", 0x7E000); },
       [&] { writeImage("kit.bin", 2048); }},
      {"port missing",
       [&] { window->findChild<QComboBox*>("CbUART")->setEditText(pair.A() + "-gone"); }, [] {}},
  };
  choosePort();
  clickUart();
  ASSERT_TRUE(window->console().connected());
  // The path is kept to show that no refusal closes this log and starts another.
  const QString log = window->sessionLogPath();
  ASSERT_FALSE(log.isEmpty());
  int tick = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    clickRecord();
    EXPECT_FALSE(window->esptoolRunning());
    EXPECT_TRUE(call().isEmpty()) << "esptool ran";
    EXPECT_EQ(window->serialUse(), SerialUse::Console);
    EXPECT_TRUE(window->console().connected());
    // The number makes each message unique, so a line left from an earlier round cannot satisfy
    // the checks on the console and the log.
    const QByteArray said = "tick " + QByteArray::number(++tick);
    ASSERT_TRUE(pair.writeB(said));
    EXPECT_TRUE(memoHas("raw: " + said)) << memo().toStdString();
    EXPECT_EQ(window->sessionLogPath(), log);
    // Read as soon as the console shows the line, so the entry must already be in the file by then
    // and not wait in a buffer.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(" raw: " + said));
    c.undo();
    // Selecting the port again also undoes the two cases that changed only the port box, which is
    // why their undo steps are empty.
    choosePort();
  }
}

TEST_P(FlashTest, Esptool5GetsTheDashedCommands) {
  writeFile("ESP8266/version", "esptool v5.0.2\n5.0.2\n");
  storeRow(3, entry, "kit.bin");
  choosePort();
  clickRecord();
  waitForEnd();
  EXPECT_EQ(call(), Recorded(QDir(work.path()).absolutePath(),
                             writeArguments(pair.A(), "kit.bin", EsptoolVersion{5, 0, 2})));
  EXPECT_EQ(window->memoLines().last(), "Gravação concluída");
}

// The bar follows esptool's own lines, which stay out of the console; a format it cannot read
// is said once and then shown as it comes.
TEST_P(FlashTest, ProgressBarFollowsEsptoolsWritingLines) {
  storeRow(3, entry, "kit.bin");
  auto* bar = window->findChild<QProgressBar*>("PbFlash");
  auto* phase = window->findChild<QLabel*>("LbFlashPhase");
  // A write has six regions, so one finished file and half of the second give (1 + 0.5) / 6 = 25
  // %. Both readable samples stop there with a carriage return and no line feed, so progress must
  // be taken from such lines too.
  const struct {
    const char* name;
    QByteArray output;
    int percent;
    bool unknown;
  } cases[] = {
      {"esptool 4",
       "Connecting....\nCompressed 3856 bytes to 2771...\n"
       "Writing at 0x00000000... (50 %)\rWriting at 0x00000000... (100 %)\n"
       "Wrote 3856 bytes (2771 compressed) at 0x00000000 in 0.1 seconds\n"
       "Writing at 0x00001000... (50 %)\r",
       25, false},
      {"esptool 5",
       "Connecting....\nWriting at 0x00000000 [==============================] "
       "100.0% 3856/3856 bytes...\nWrote 3856 bytes at 0x00000000 in 0.1 seconds\n"
       "Writing at 0x00001000 [===============               ]  50.0% 1024/2048 "
       "bytes...\r",
       25, false},
      {"unknown", "Connecting....\nWriting at 0x00000000, half of it\n", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    print(c.output);
    const QString gate = gateFile();
    choosePort();
    clickRecord();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // A maximum of 0 is Qt's busy bar, used when the percentage is unknown. In that case the
          // raw line must also have reached the console.
          return !c.unknown ? bar->value() == c.percent
                            : bar->maximum() == 0 && memo().contains("half");
        },
        10000))
        << bar->value() << " " << memo().toStdString();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(memo().contains("Writing at"), c.unknown);
    EXPECT_EQ(window->memoLines().contains(
                  "Progresso do esptool num formato desconhecido; ele segue aqui no console."),
              c.unknown);
    EXPECT_FALSE(phase->text().isEmpty());
    release(gate);
    waitForEnd();
    EXPECT_FALSE(bar->isVisible());
    // Without this, the next round could not create its gate at the same path.
    QFile::remove(gate);
  }
}

// esptool 5 under a terminal's TERM: it is asked for plain output, and what escapes it writes
// anyway are taken out before the bar, the phase and the console read its lines.
TEST_P(FlashTest, Esptool5TerminalEscapesAreAskedOffAndStripped) {
  const QByteArray term = qgetenv("TERM");
  qputenv("TERM", "xterm-256color");
  // With NO_COLOR unset and TERM naming a colour terminal, the values checked at the end can only
  // come from the code that starts esptool.
  qunsetenv("NO_COLOR");
  // The version text carries colour codes as well, so they must be removed before the version is
  // read.
  writeFile("ESP8266/version", "\x1b[0;33mWarning:\x1b[0m DEPRECATED\nesptool v5.3.0\n5.3.0\n");
  storeRow(3, entry, "kit.bin");
  print(
      "esptool v5.3.0\nConnecting....\n"
      "Flash will be erased from 0x00000000 to 0x00000fff...\n"
      "\r\x1b[KWriting at 0x00000000 [                              ]   0.0% 0/2771 bytes... "
      "\r\x1b[KWriting at 0x00000000 [==============================] 100.0% 2771/2771 bytes... \n"
      "\x1b[1A\x1b[2KWrote 3856 bytes (2771 compressed) at 0x00000000 in 0.1 seconds.\n"
      "\x1b[0;33mWarning:\x1b[0m flash size 1MB\n"
      "Flash will be erased from 0x00001000 to 0x00001fff...\n"
      "\r\x1b[KWriting at 0x00001000 [===============>              ]  50.0% 1024/2048 bytes... ");
  const QString gate = gateFile();
  choosePort();
  clickRecord();
  auto* bar = window->findChild<QProgressBar*>("PbFlash");
  auto* phase = window->findChild<QLabel*>("LbFlashPhase");
  // Half of the second of six files gives 25 %, read from a last line that has no line ending yet.
  // The maximum of 100 rules out the busy bar.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == 100 && bar->value() == 25; }, 10000))
      << bar->value() << " " << memo().toStdString();
  EXPECT_EQ(phase->text(), "Gravando arquivo 2 de 6");
  release(gate);
  waitForEnd();
  // Put back as soon as the run is over, before the assertions that could leave the test early.
  qputenv("TERM", term);
  const QStringList lines = window->memoLines();
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QChar(0x1b))) << line.toStdString();
  EXPECT_TRUE(lines.contains("Wrote 3856 bytes (2771 compressed) at 0x00000000 in 0.1 seconds."))
      << memo().toStdString();
  EXPECT_TRUE(lines.contains("Warning: flash size 1MB"));
  EXPECT_FALSE(memo().contains("Writing at"));
  EXPECT_EQ(lines.last(), "Gravação concluída");
  for (const char* log : {"ESP8266/env.log", "ESP8266/env-version.log"}) {
    QFile env(work.filePath(log));
    ASSERT_TRUE(env.open(QIODevice::ReadOnly)) << log;
    EXPECT_EQ(env.readAll().trimmed(), "TERM=dumb NO_COLOR=1") << log;
  }
}

// "Cancelar" asks esptool to end, and kills one that does not listen.
TEST_P(FlashTest, CancelEndsEsptoolAndSaysTheModuleMayNeedANewFlash) {
  for (bool ignoresTerm : {false, true}) {
    SCOPED_TRACE(ignoresTerm ? "ignores SIGTERM" : "ends on SIGTERM");
    if (ignoresTerm) writeFile("ESP8266/ignore-term", "");
    const QString gate = gateFile();
    // Cleared so that the wait below sees this round's output and not a line from the round
    // before.
    window->clearMemo();
    choosePort();
    clickUart();
    clickErase();
    ASSERT_TRUE(memoHas("esptool stand-in")) << memo().toStdString();
    auto* cancel = window->findChild<QPushButton*>("BtCancelFlash");
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Disabled by the first click, so the request cannot be sent twice while esptool is ending.
    EXPECT_FALSE(cancel->isEnabled());
    waitForEnd();
    const QStringList lines = window->memoLines();
    // Both ways of ending must look the same to the user, and the console takes its port back
    // after each.
    const QStringList said{"Cancelado.", "O módulo pode precisar de uma nova gravação.",
                           "Conectado na " + pair.A()};
    EXPECT_EQ(lines.mid(lines.size() - 3), said) << memo().toStdString();
    // Disconnects the console, because the same button at the start of the next round has to
    // connect it.
    clickUart();
    QFile::remove(gate);
  }
}

// A screen reader hears the elapsed time itself, not only its name.
TEST_P(FlashTest, ElapsedTimeIsReadAsTheLabelsDescription) {
  const QString gate = gateFile();
  choosePort();
  clickErase();
  ASSERT_TRUE(memoHas("esptool stand-in"));
  auto* time = window->findChild<QLabel*>("LbFlashTime");
  // Qt owns this interface, so the test must not delete it.
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(time);
  EXPECT_EQ(a11y->text(QAccessible::Name), "Tempo decorrido");
  EXPECT_EQ(time->text(), "0:00");
  // Compared with the label's current text, so the description has to follow the time and not
  // repeat the fixed name.
  EXPECT_EQ(a11y->text(QAccessible::Description), time->text());
  release(gate);
  waitForEnd();
}

TEST_P(FlashTest, EsptoolKilledFromOutsideIsReported) {
  const QString gate = gateFile();
  choosePort();
  clickErase();
  ASSERT_TRUE(memoHas("esptool stand-in"));
  QFile pidFile(work.filePath("ESP8266/pid"));
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const pid_t pid = pidFile.readAll().trimmed().toInt();
  // An empty or unreadable number would give 0, and kill with 0 signals the test's own process
  // group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  waitForEnd();
  const QStringList lines = window->memoLines();
  // The 9 is the number of the signal that ended the process. The gate is not released here, since
  // nobody is left to read it.
  EXPECT_EQ(lines.mid(lines.size() - 2),
            (QStringList{"Erro: 9 - o esptool foi interrompido antes de terminar",
                         "O módulo pode precisar de uma nova gravação."}))
      << memo().toStdString();
}

TEST_P(FlashTest, PortThatVanishesMidFlashIsSaidAndTakenBackWhenItReturns) {
  const QString gate = gateFile();
  choosePort();
  clickUart();
  clickErase();
  ASSERT_TRUE(memoHas("esptool stand-in"));
  pair.stop();
  ASSERT_TRUE(memoHas("Cabo desconectado durante a gravação: a porta " + pair.A() + " sumiu."))
      << memo().toStdString();
  writeFile("ESP8266/status", "2");
  release(gate);
  waitForEnd();
  // The end of the run cannot bring the console back, because the port does not exist at this
  // point.
  EXPECT_FALSE(window->console().connected());
  // The port returns under the same name, and no button is clicked afterwards: the window must
  // reconnect by itself.
  ASSERT_TRUE(pair.start());
  EXPECT_TRUE(memoHas("Cabo conectado de novo: reconectado na " + pair.A()))
      << memo().toStdString();
}

// Runs every FlashTest twice, with false and true as the row order that SetUp applies.
INSTANTIATE_TEST_SUITE_P(RowOrder, FlashTest, ::testing::Bool(), kubrio::testing::rowOrderName);
