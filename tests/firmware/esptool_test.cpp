#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "firmware/UFormFirmware.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "fixtures/RowOrder.h"
#include "fixtures/SocatPair.h"

using namespace kubrio::firmware;

namespace {

constexpr auto kPort = "/dev/ttyUSB7";

QStringList Expected(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* i : items) list << QString::fromUtf8(i);
  return list;
}

TEST(EsptoolArgumentsTest, EraseAndWriteListsArgumentByArgument) {
  EXPECT_EQ(EraseArguments(kPort), Expected({"--port", kPort, "erase_flash"}));
  // A stored name with a space stays one argument.
  EXPECT_EQ(WriteArguments(kPort, "kit fw.bin"),
            Expected({"-p", kPort, "-b", "460800", "write_flash", "-ff", "40m", "-fm", "qio",
                      "-fs", "1MB", "0x00000", "Firmwares/boot_v1.7.bin", "0x01000",
                      "Firmwares/kit fw.bin", "0xFC000", "Firmwares/esp_init_data_default.bin",
                      "0xFB000", "Firmwares/blank.bin", "0xFE000", "Firmwares/blank.bin",
                      "0x7E000", "Firmwares/blank.bin"}));
}

// A stand-in for esptool: records its working directory and arguments (one per line), prints the
// file "output" (a fixed line without it), waits on the gate pipe when there is one, and exits
// with the status in the file "status" (0 without it).
void WriteStandIn(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile script(path);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(
      "#!/bin/sh\n"
      "here=$(dirname \"$0\")\n"
      "{ echo \"cwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } > \"$here/call.log\"\n"
      "if [ -f \"$here/output\" ]; then cat \"$here/output\" >&2;\n"
      "else printf 'esptool stand-in\\r\\nConnecting...'; fi\n"
      "if [ -p \"$here/gate\" ]; then read x < \"$here/gate\"; fi\n"
      "exit $(cat \"$here/status\" 2>/dev/null || echo 0)\n");
  script.close();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(EsptoolLookupTest, ConfiguredThenLocalFolderThenPath) {
  QTemporaryDir work;
  QTemporaryDir elsewhere;
  const QString configured = elsewhere.filePath("my-esptool");
  const QString local = work.filePath("ESP8266/esptool");
  const QString localPy = work.filePath("ESP8266/esptool.py");
  const QString onPath = elsewhere.filePath("bin/esptool.py");
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(elsewhere.filePath("bin")));

  EXPECT_THROW(FindEsptool(work.path(), {}), TEsptoolNotFound);
  WriteStandIn(onPath);
  EXPECT_EQ(FindEsptool(work.path(), {}).Program, onPath);
  WriteStandIn(localPy);
  EXPECT_EQ(FindEsptool(work.path(), {}).Program, localPy);
  WriteStandIn(local);
  EXPECT_EQ(FindEsptool(work.path(), {}).Program, local);
  EXPECT_EQ(FindEsptool(work.path(), configured).Program, local);  // configured but missing
  WriteStandIn(configured);
  EXPECT_EQ(FindEsptool(work.path(), configured).Program, configured);
  qputenv("PATH", oldPath);
}

TEST(EsptoolLookupTest, NothingFoundSaysWhereItLooked) {
  QTemporaryDir work;
  QTemporaryDir emptyBin;
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(emptyBin.path()));
  try {
    FindEsptool(work.path(), "/nowhere/esptool");
    FAIL() << "found an esptool";
  } catch (const TEsptoolNotFound& e) {
    const QString text = QString::fromStdString(e.what());
    for (const QString& place :
         {QString("/nowhere/esptool"), work.filePath("ESP8266/esptool"),
          work.filePath("ESP8266/esptool.py"), QString("esptool (PATH)"),
          QString("esptool.py (PATH)")}) {
      EXPECT_TRUE(text.contains(place)) << text.toStdString();
    }
  }
  qputenv("PATH", oldPath);
}

// The firmware window over a work folder holding the stand-in esptool and a real database,
// with a socat pseudo-terminal as the module's port.
class FlashTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pair.Ready());
    WriteStandIn(StandIn());
    database = std::make_unique<kubrio::store::TDMdatabase>(work.path().toStdString());
    ASSERT_TRUE(database->StartupError().empty());
    kubrio::testing::ApplyRowOrder(*database, GetParam());
    TFrmFirmwareNeeds needs;
    needs.Database = database.get();
    needs.ListPorts = [this] { return QStringList{pair.A()}; };
    needs.EsptoolPath = [] { return QString(); };
    window = std::make_unique<TFrmFirmware>(std::move(needs));
    window->show();
  }

  void StoreRow(int model, const QString& data, const QString& file) {
    namespace schema = kubrio::store::schema;
    auto query = database->getFDQuery();
    kubrio::store::InsertRow(*query, schema::kTabFirmwares, schema::kModel,
                             std::to_string(model));
    query->SetField(schema::kData, data.toStdString());
    query->SetField(schema::kFilepath, file.toStdString());
    query->Post();
    query->Close();
  }
  void ClearRows() { database->getFDQuery()->ExecSQL("DELETE FROM TabFirmwares"); }

  QString StandIn() const { return work.filePath("ESP8266/esptool"); }
  void ChoosePort() { window->findChild<QComboBox*>("CbUART")->setCurrentIndex(1); }
  void ExitWith(int status) { WriteFile("ESP8266/status", QByteArray::number(status)); }
  void Print(const QByteArray& output) { WriteFile("ESP8266/output", output); }
  void WriteFile(const QString& name, const QByteArray& content) {
    QFile f(work.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // The stand-in's record of its last run: "cwd=..." then "arg=..." lines.
  QStringList Call() const {
    QFile f(work.filePath("ESP8266/call.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  static QStringList Recorded(const QString& cwd, const QStringList& args) {
    QStringList lines{"cwd=" + cwd};
    for (const QString& a : args) lines << "arg=" + a;
    return lines;
  }
  void WaitForEnd() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->EsptoolRunning(); }, 10000));
  }

  const QString entry = R"({"brd_model":3,"fmw_version":12,"fmw_file":"https://h/f.bin",)"
                        R"("fmw_date":"2024-05-01"})";
  QTemporaryDir work;
  kubrio::testing::SocatPair pair;
  std::unique_ptr<kubrio::store::TDMdatabase> database;
  std::unique_ptr<TFrmFirmware> window;
};

}  // namespace

TEST_P(FlashTest, EraseRunsInTheEsp8266FolderAndReportsSuccessOnlyOnZero) {
  ChoosePort();
  window->BtFlashEraseClick();
  EXPECT_EQ(window->ComState(), TComState::csFmwUpdt);
  WaitForEnd();
  EXPECT_EQ(Call(), Recorded(work.filePath("ESP8266"), EraseArguments(pair.A())));
  EXPECT_EQ(window->MemoLines(), (QStringList{"Limpando a flash. Aguarde ...", "esptool stand-in",
                                              "Connecting...", "Concluído com sucesso."}));

  ExitWith(1);
  window->BtFlashEraseClick();
  WaitForEnd();
  EXPECT_TRUE(window->MemoLines().last().startsWith("Erro: 1 - "));
  EXPECT_EQ(window->MemoLines().count("Concluído com sucesso."), 1);
}

TEST_P(FlashTest, WriteRunsInTheWorkFolderWithTheModel3File) {
  struct Case {
    int status;
    QString last;
  };
  StoreRow(1, R"({"brd_model":1,"fmw_version":99,"fmw_date":"x"})", "other.bin");
  StoreRow(3, entry, "kit fw.bin");
  for (const Case& c : {Case{0, "Gravação concluída"}, Case{2, "Erro: 2 - "}}) {
    SCOPED_TRACE(c.status);
    ExitWith(c.status);
    ChoosePort();
    window->BtRecordClick();
    WaitForEnd();
    EXPECT_EQ(Call(), Recorded(QDir(work.path()).absolutePath(),
                               WriteArguments(pair.A(), "kit fw.bin")));
    const QStringList lines = window->MemoLines();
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
  const QString noRow = "Clique em buscar atualizações para baixar o firmware mais recente";
  const QString unusable = "Erro ao carregar arquivo de firmware";
  const Case cases[] = {
      {"placeholder", false, {{3, entry, "kit.bin"}},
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
    ClearRows();
    for (const Row& r : c.rows) StoreRow(r.model, r.data, r.file);
    window->hide();
    window->show();
    if (c.choosePort) ChoosePort();
    window->BtRecordClick();
    EXPECT_EQ(window->ComState(), TComState::csFmwUpdt);
    EXPECT_EQ(window->MemoLines(), QStringList{c.message});
    EXPECT_FALSE(window->EsptoolRunning());
    EXPECT_TRUE(Call().isEmpty());
  }
  window->hide();
  window->show();
  window->BtFlashEraseClick();
  EXPECT_EQ(window->MemoLines(),
            QStringList{"Selecione a COM que está conectada no módulo Kubrio"});
  EXPECT_TRUE(Call().isEmpty());
}

TEST_P(FlashTest, ConsolePortIsReleasedWhileEsptoolRunsAndTakenBack) {
  const QString gate = work.filePath("ESP8266/gate");
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  ChoosePort();
  window->BtUARTClick();
  ASSERT_TRUE(window->Console().Connected());

  window->BtFlashEraseClick();
  EXPECT_FALSE(window->Console().Connected());
  EXPECT_TRUE(window->MemoLines().contains("Porta " + pair.A() + " liberada para o esptool"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->MemoLines().contains("esptool stand-in"); },
                              10000));
  // The window keeps working while esptool runs, and refuses a second run meanwhile.
  EXPECT_TRUE(window->EsptoolRunning());
  window->BtFlashEraseClick();
  EXPECT_EQ(window->MemoLines().last(), "Aguarde: o esptool ainda está em execução.");

  QFile release(gate);
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.write("go\n");
  release.close();
  WaitForEnd();
  EXPECT_TRUE(window->Console().Connected());
  EXPECT_EQ(window->MemoLines().mid(window->MemoLines().size() - 2),
            (QStringList{"Concluído com sucesso.", "Conectado na " + pair.A()}));
}

// esptool 4 and 5 end every fatal error with status 2; only its own words tell what went wrong.
TEST_P(FlashTest, FailureShowsEsptoolsLastErrorLineAndAHint) {
  const QString bootHint =
      "Dica: o módulo não respondeu. Segure o botão de boot (FLASH) do "
      "módulo ao iniciar e tente de novo.";
  const QString dialoutHint =
      "Dica: sem permissão na porta. O usuário precisa estar no grupo "
      "dialout (sudo usermod -aG dialout $USER) e entrar de novo na sessão.";
  const struct {
    const char* name;
    int status;
    QByteArray output;
    QStringList ending;
  } cases[] = {
      {"esptool 4, module not in boot mode",
       2,
       "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\nConnecting......................\n\n"
       "A fatal error occurred: Failed to connect to ESP8266: No serial data received.\n"
       "For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/"
       "troubleshooting.html\n",
       {"Erro: 2 - A fatal error occurred: Failed to connect to ESP8266: No serial data received.",
        bootHint}},
      {"esptool 4, no permission on the port",
       2,
       "esptool.py v4.7.0\nSerial port /dev/ttyUSB0\n\nA fatal error occurred: Could not open "
       "/dev/ttyUSB0, the port is busy or doesn't exist.\n([Errno 13] could not open port "
       "/dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0')\n\n"
       "Hint: Try to add user into dialout or uucp group.\n\n",
       {"Erro: 2 - A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or "
        "doesn't exist.",
        dialoutHint}},
      {"esptool 3, traceback without a fatal line",
       1,
       "esptool.py v3.0\nTraceback (most recent call last):\n  File \"esptool.py\", line 1\n"
       "serial.serialutil.SerialException: [Errno 13] could not open port /dev/ttyUSB0: "
       "[Errno 13] Permission denied: '/dev/ttyUSB0'\n",
       {"Erro: 1 - serial.serialutil.SerialException: [Errno 13] could not open port "
        "/dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0'",
        dialoutHint}},
      {"refused argument, no hint",
       2,
       "usage: esptool write_flash [-h]\nesptool: error: argument <address> <filename>: "
       "[Errno 2] No such file or directory: 'Firmwares/boot_v1.7.bin'\n",
       {"Gravando firmware. Aguarde ...", "usage: esptool write_flash [-h]",
        "esptool: error: argument <address> <filename>: [Errno 2] No such file or directory: "
        "'Firmwares/boot_v1.7.bin'",
        "Erro: 2 - esptool: error: argument <address> <filename>: [Errno 2] No such file or "
        "directory: 'Firmwares/boot_v1.7.bin'"}},
      {"unreadable file, no port hint",
       2,
       "esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
       "'Firmwares/kit.bin'\n",
       {"Gravando firmware. Aguarde ...",
        "esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
        "'Firmwares/kit.bin'",
        "Erro: 2 - esptool: error: argument <address> <filename>: [Errno 13] Permission denied: "
        "'Firmwares/kit.bin'"}},
      {"nothing printed",
       2,
       "",
       {"Gravando firmware. Aguarde ...", "Erro: 2 - o esptool terminou com falha"}},
  };
  StoreRow(3, entry, "kit.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Print(c.output);
    ExitWith(c.status);
    ChoosePort();
    window->BtRecordClick();
    WaitForEnd();
    const QStringList lines = window->MemoLines();
    EXPECT_EQ(lines.mid(lines.size() - c.ending.size()).join('\n').toStdString(),
              c.ending.join('\n').toStdString());
  }
}

// esptool has the port to itself until it ends; then the console is back, module output shown.
TEST_P(FlashTest, SerialControlsWaitForEsptoolAndTheModuleIsShownAfterwards) {
  const QString gate = work.filePath("ESP8266/gate");
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  auto* ports = window->findChild<QComboBox*>("CbUART");
  auto* uart = window->findChild<QToolButton*>("BtUART");
  ChoosePort();
  window->BtUARTClick();
  ASSERT_TRUE(window->Console().Connected());

  window->BtRecordClick();  // no stored firmware: nothing starts, the controls stay
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_TRUE(uart->isEnabled());
  window->BtFlashEraseClick();
  ASSERT_TRUE(window->EsptoolRunning());
  EXPECT_FALSE(ports->isEnabled());
  EXPECT_FALSE(uart->isEnabled());
  QTest::mouseClick(uart, Qt::LeftButton);
  EXPECT_FALSE(window->Console().Connected());

  QFile release(gate);
  ASSERT_TRUE(release.open(QIODevice::WriteOnly));
  release.write("go\n");
  release.close();
  WaitForEnd();
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_TRUE(uart->isEnabled());
  ASSERT_TRUE(window->Console().Connected());
  EXPECT_EQ(window->ComState(), TComState::csNone);
  ASSERT_TRUE(pair.WriteB("ready"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->MemoLines().last() == "raw: ready"; }, 5000))
      << window->MemoLines().join('|').toStdString();
}

TEST_P(FlashTest, FailedStartGivesTheSystemReason) {
  QFile::setPermissions(StandIn(), QFile::ReadOwner | QFile::WriteOwner);  // not executable
  ChoosePort();
  window->BtFlashEraseClick();
  EXPECT_EQ(window->MemoLines().last(), "Erro: 13 - Permission denied");
  EXPECT_FALSE(window->EsptoolRunning());
}

INSTANTIATE_TEST_SUITE_P(RowOrder, FlashTest, ::testing::Bool(), kubrio::testing::RowOrderName);
