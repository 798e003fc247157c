// SPDX-License-Identifier: GPL-3.0-or-later
// Where the kit is and which local port is bound: defaults, settings, command line.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "language/Language.h"
#include "shell/KitSimulator.h"

namespace kubrio::shell {
namespace {

// Gives argument lists and settings to parseCommandLine and compares the ShellOptions it returns:
// kit address, local port, network name, data folder, files to import and the texts for bad input.
// The settings live in an ini file in a temporary folder made for the test, so the user's own are
// not read. A bad value on the command line ends the run through exitText and exitWithError, while
// a bad kit address or port in the settings adds a line to problems and the run goes on with the
// default. A last group starts a simulator file that cannot run and checks the message.
struct CliCase {
  const char* name;
  QStringList args;
  QString settingAddress;  // empty: not set
  QString settingBind;
  QString kit;
  quint16 bindPort;
  QString ssid;
  bool simulate;
  // How many bad settings are reported, not which: BadPortSettings expects 2, one for the address
  // with port 0 and one for the local port "x".
  int problems;
  bool exits;
};

// GoogleTest finds this by argument type and prints the case name in its output; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CliCase> {};

// The program name goes in front of the arguments, as in argv, because the parser does not treat
// the first entry as an option or a file.
TEST_P(CommandLineTest, Resolves) {
  const CliCase& c = GetParam();
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  if (!c.settingAddress.isEmpty())
    settings.setValue(QStringLiteral("kit/address"), c.settingAddress);
  // An empty text leaves the key out, which is the way to ask for the default. "0" is not empty,
  // so it is written and must come back as port 0.
  if (!c.settingBind.isEmpty()) settings.setValue(QStringLiteral("kit/bindPort"), c.settingBind);

  const ShellOptions o = parseCommandLine(QStringList{QStringLiteral("kubrio")} + c.args, settings);
  EXPECT_EQ(!o.exitText.isEmpty(), c.exits) << o.exitText.toStdString();
  // A run that ends has no options worth comparing; the kit, port and network in those rows are
  // only fillers.
  if (c.exits) return;
  EXPECT_EQ(o.kit.toString(), c.kit);
  EXPECT_EQ(o.kit.bindPort, c.bindPort);
  EXPECT_EQ(o.fixedSsid, c.ssid);
  EXPECT_EQ(o.simulate, c.simulate);
  EXPECT_EQ(o.problems.size(), c.problems) << o.problems.join(QLatin1Char('|')).toStdString();
}

// The address expected when neither the command line nor the settings give a valid one and the
// simulator is not asked for.
const QString kKit = QStringLiteral("192.168.4.1:1025");

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        CliCase{"Defaults", {}, {}, {}, kKit, 1025, {}, false, 0, false},
        CliCase{"Settings", {}, "127.0.0.1:5000", "0", "127.0.0.1:5000", 0, {}, false, 0, false},
        CliCase{"CommandLineWins",
                {"--kit", "127.0.0.1:6000", "--bind-port", "7000"},
                "127.0.0.1:5000",
                "0",
                "127.0.0.1:6000",
                7000,
                {},
                false,
                0,
                false},
        CliCase{
            "Localhost", {"--kit=localhost:9"}, {}, {}, "127.0.0.1:9", 1025, {}, false, 0, false},
        CliCase{"Simulate",
                {"--simulate"},
                "10.0.0.9:1025",
                {},
                "127.0.0.1:41025",
                1025,
                "KBRIO-SIM",
                true,
                0,
                false},
        CliCase{"SimulateOtherPort",
                {"--simulate", "--kit", "127.0.0.1:42000", "--ssid", "KBRIO-B"},
                {},
                {},
                "127.0.0.1:42000",
                1025,
                "KBRIO-B",
                true,
                0,
                false},
        CliCase{"FixedNetwork",
                {"--ssid", "KBRIO-LAB"},
                {},
                {},
                kKit,
                1025,
                "KBRIO-LAB",
                false,
                0,
                false},
        // Bad values in the settings: said in the window, and the defaults kept for them.
        CliCase{"BadAddressSetting", {}, "1.2.3.4", {}, kKit, 1025, {}, false, 1, false},
        CliCase{"BadPortSettings", {}, "127.0.0.1:0", "x", kKit, 1025, {}, false, 2, false},
        CliCase{"UnknownOption", {"--fly"}, {}, {}, {}, 0, {}, false, 0, true},
        CliCase{"Help", {"--help"}, {}, {}, {}, 0, {}, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  QStringList args;
  QString text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CommandLineRefusal : public ::testing::TestWithParam<RefusalCase> {};

// With Qt's own translation in place, as main() installs it before parsing, the user reads what
// is wrong and what to do in Portuguese: Qt's words for a value, the program's for an option Qt
// would name without its dashes.
TEST_P(CommandLineRefusal, SaysWhatIsWrongInPortuguese) {
  // These come before the parser runs because the error text is put together during that call, in
  // whatever language is installed then. The object stays alive until the texts have been
  // compared.
  language::Translations translations(language::UiLanguage::Portuguese);
  translations.install();
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  const ShellOptions o =
      parseCommandLine(QStringList{QStringLiteral("kubrio")} + GetParam().args, settings);
  EXPECT_TRUE(o.exitWithError);
  // The whole text is compared, line breaks included. For --fly it reads "kubrio: Opção
  // desconhecida: --fly. Use --help para ver as opções.", then the usage on a line of its own.
  EXPECT_EQ(o.exitText,
            QStringLiteral("kubrio: ") + GetParam().text +
                QStringLiteral(" Use --help para ver as opções.\nUso: kubrio [opções]\n"));
}

// Two unknown options are told in one plural sentence, in the order typed, so the parser must not
// stop at the first. The rows cover both kinds of value error: --kit with none, and --simulate,
// which takes none, with one.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRefusal,
    ::testing::Values(
        RefusalCase{"UnknownLong", {"--fly"}, "Opção desconhecida: --fly."},
        RefusalCase{"UnknownShort", {"-x"}, "Opção desconhecida: -x."},
        RefusalCase{"TwoUnknown", {"--fly", "--swim"}, "Opções desconhecidas: --fly, --swim."},
        RefusalCase{"MissingValue", {"--kit"}, "Faltando valor após '--kit'."},
        RefusalCase{"UnexpectedValue", {"--simulate=sim"}, "Valor inesperado após '--simulate'."}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad --kit or --bind-port ends the program as a bad option does, before any window: what is
// wrong with the value, in Portuguese, and the usage.
struct ValueRefusalCase {
  const char* name;
  QStringList args;
  QString text;
};

void PrintTo(const ValueRefusalCase& c, std::ostream* os) { *os << c.name; }

class CommandLineValueRefusal : public ::testing::TestWithParam<ValueRefusalCase> {};

// Unlike the test for bad options, this one installs no translation, and the text goes straight
// from the reason to the usage, without the sentence about --help.
TEST_P(CommandLineValueRefusal, EndsWithWhatIsWrong) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  const ShellOptions o =
      parseCommandLine(QStringList{QStringLiteral("kubrio")} + GetParam().args, settings);
  EXPECT_TRUE(o.exitWithError);
  EXPECT_EQ(o.exitText, QStringLiteral("kubrio: ") + GetParam().text +
                            QStringLiteral("\nUso: kubrio [opções]\n"));
}

// The hint on how to write an address. It is expected where a part is missing altogether, the port
// or the address, but not where a part is present and wrong.
const QString kKitForm = QStringLiteral("(use ENDEREÇO:PORTA, por exemplo 127.0.0.1:1025)");

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineValueRefusal,
    ::testing::Values(
        ValueRefusalCase{
            "KitWithoutPort",
            {"--kit", "127.0.0.1"},
            "Endereço do kit inválido em --kit: \"127.0.0.1\": falta a porta " + kKitForm + "."},
        ValueRefusalCase{
            "KitWithoutAddress",
            {"--kit=:1025"},
            "Endereço do kit inválido em --kit: \":1025\": falta o endereço " + kKitForm + "."},
        ValueRefusalCase{"KitHostName",
                         {"--kit", "kit.local:1025"},
                         "Endereço do kit inválido em --kit: \"kit.local:1025\": o endereço "
                         "precisa ser IPv4, como 127.0.0.1, ou localhost."},
        ValueRefusalCase{"KitPortEmpty",
                         {"--kit", "127.0.0.1:"},
                         "Endereço do kit inválido em --kit: \"127.0.0.1:\": falta o número da "
                         "porta."},
        ValueRefusalCase{"KitPortZero",
                         {"--kit", "127.0.0.1:0"},
                         "Endereço do kit inválido em --kit: \"127.0.0.1:0\": a porta 0 está fora "
                         "do intervalo de 1 a 65535."},
        ValueRefusalCase{"KitPortTooBig",
                         {"--kit", "127.0.0.1:70000"},
                         "Endereço do kit inválido em --kit: \"127.0.0.1:70000\": a porta 70000 "
                         "está fora do intervalo de 1 a 65535."},
        ValueRefusalCase{"BindPortTooBig",
                         {"--bind-port", "99999"},
                         "Porta local inválida em --bind-port: \"99999\": a porta 99999 está fora "
                         "do intervalo de 0 a 65535."},
        // 2^64 written out is a number, only far too big; "2^64" as typed is not a number.
        ValueRefusalCase{"BindPortTwoToThe64",
                         {"--bind-port", "18446744073709551616"},
                         "Porta local inválida em --bind-port: \"18446744073709551616\": a porta "
                         "18446744073709551616 está fora do intervalo de 0 a 65535."},
        ValueRefusalCase{"BindPortNotANumber",
                         {"--bind-port", "2^64"},
                         "Porta local inválida em --bind-port: \"2^64\": a porta precisa ser um "
                         "número inteiro de 0 a 65535."},
        ValueRefusalCase{"BindPortNegative",
                         {"--bind-port=-1"},
                         "Porta local inválida em --bind-port: \"-1\": a porta precisa ser um "
                         "número inteiro de 0 a 65535."}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings' bad values are told in the window with the same reasons.
TEST(CommandLineText, BadSettingsSayWhatIsWrong) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  // A valid IPv4 address, refused only because the port is missing.
  settings.setValue(QStringLiteral("kit/address"), QStringLiteral("1.2.3.4"));
  // One above the highest port, so it is the range that fails and not the reading of the number.
  settings.setValue(QStringLiteral("kit/bindPort"), QStringLiteral("65536"));
  const ShellOptions o = parseCommandLine({QStringLiteral("kubrio")}, settings);
  // No exit text means the program would still start; the bad values are only reported. The order
  // in problems is fixed too: the kit's address first, then the local port.
  EXPECT_TRUE(o.exitText.isEmpty());
  EXPECT_EQ(o.problems,
            (QStringList{QStringLiteral("Endereço do kit inválido em configurações: \"1.2.3.4\": "
                                        "falta a porta ") +
                             kKitForm + QLatin1Char('.'),
                         QStringLiteral("Porta local inválida em configurações: \"65536\": a "
                                        "porta 65536 está fora do intervalo de 0 a 65535.")}));
}

}  // namespace
}  // namespace kubrio::shell

namespace kubrio::shell {
namespace {

// Which base folder a run uses: --data-dir, then the setting, then --user-data, then the
// current directory. Nothing is created while choosing.
struct DataDirCase {
  const char* name;
  QStringList args;
  QString setting;   // "data/dir"; empty: not set
  QString expected;  // "<cwd>" and "<user>" stand for the current and the user's folder
  // Which source the folder came from. It is checked apart from the path, since two sources could
  // name the same folder.
  DataDirOrigin origin;
};

void PrintTo(const DataDirCase& c, std::ostream* os) { *os << c.name; }

class DataDirTest : public ::testing::TestWithParam<DataDirCase> {};

// Needs a run that does not end: an exit text would mean the arguments were refused, so the
// assertion stops there and shows it.
TEST_P(DataDirTest, Chooses) {
  const DataDirCase& c = GetParam();
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  if (!c.setting.isEmpty()) settings.setValue(QStringLiteral("data/dir"), c.setting);

  const ShellOptions o = parseCommandLine(QStringList{QStringLiteral("kubrio")} + c.args, settings);
  ASSERT_TRUE(o.exitText.isEmpty()) << o.exitText.toStdString();
  QString expected = c.expected;
  // The placeholders are filled in here because both folders depend on the machine and on where
  // the tests are started: "<cwd>/turma" becomes the current directory followed by /turma.
  expected.replace(QStringLiteral("<cwd>"), QDir::currentPath());
  expected.replace(QStringLiteral("<user>"), userDataFolder());
  EXPECT_EQ(o.dataDir, expected);
  EXPECT_EQ(o.dataDirOrigin, c.origin);
  // The Setting row names this folder as its data folder, so finding it on disk would mean that
  // choosing had created it.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-kubrio")));
}

// The rows set the sources against each other. CommandLineWins gives all three, and /tmp/a from
// --data-dir beats /tmp/b from the setting and the user's folder; SettingWinsOverUserData drops
// --data-dir, and /tmp/b is used. Relative shows that a path is joined to the current directory
// and tidied: "sala/../turma" loses "sala/..", though no such folder is needed.
INSTANTIATE_TEST_SUITE_P(
    Table, DataDirTest,
    ::testing::Values(
        DataDirCase{"CurrentDirectory", {}, {}, "<cwd>", DataDirOrigin::CurrentDir},
        DataDirCase{"Relative",
                    {"--data-dir", "sala/../turma"},
                    {},
                    "<cwd>/turma",
                    DataDirOrigin::CommandLine},
        DataDirCase{
            "Setting", {}, "/nonexistent-kubrio", "/nonexistent-kubrio", DataDirOrigin::Settings},
        DataDirCase{"CommandLineWins",
                    {"--data-dir=/tmp/a", "--user-data"},
                    "/tmp/b",
                    "/tmp/a",
                    DataDirOrigin::CommandLine},
        DataDirCase{"SettingWinsOverUserData",
                    {"--user-data"},
                    "/tmp/b",
                    "/tmp/b",
                    DataDirOrigin::Settings},
        DataDirCase{"UserData", {"--user-data"}, {}, "<user>", DataDirOrigin::UserData},
        // Qt's own options belong to QApplication, which takes them out of argv later.
        DataDirCase{"QtOptionsPass",
                    {"-platform", "offscreen", "-style", "Fusion", "-reverse"},
                    {},
                    "<cwd>",
                    DataDirOrigin::CurrentDir}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineText, HelpShowsTheFolderInUseAndErrorsShowTheUsage) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  const auto run = [&](const QStringList& args) {
    return parseCommandLine(QStringList{QStringLiteral("kubrio")} + args, settings);
  };

  // The folder is given in the same call as -h, so the help must work out the data folder first
  // and then name it with its source. Help fills exitText but leaves exitWithError false, which is
  // how a caller tells a wanted exit from a refused one.
  const ShellOptions help = run({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("-h")});
  EXPECT_FALSE(help.exitWithError);
  EXPECT_TRUE(help.exitText.startsWith(QStringLiteral("Uso: kubrio")))
      << help.exitText.toStdString();
  EXPECT_TRUE(help.exitText.contains(
      QStringLiteral("Pasta de dados em uso: %1 (linha de comando)").arg(dir.path())))
      << help.exitText.toStdString();
  EXPECT_FALSE(help.exitText.contains(QStringLiteral("platform")));  // Qt's options stay hidden

  // An option nobody knows and a known one with an empty value: "--data-dir=" counts as an error
  // and does not fall back to the current directory.
  for (const QStringList& bad :
       {QStringList{QStringLiteral("--fly")}, QStringList{QStringLiteral("--data-dir=")}}) {
    const ShellOptions o = run(bad);
    EXPECT_TRUE(o.exitWithError) << bad.join(' ').toStdString();
    EXPECT_TRUE(o.exitText.contains(QStringLiteral("Uso: kubrio [opções]")))
        << o.exitText.toStdString();
  }
}

}  // namespace
}  // namespace kubrio::shell

namespace kubrio::shell {
namespace {

// A simulator file that cannot run: what went wrong and what to check come first, in
// Portuguese; the system's words only after them, in parentheses.
TEST(KitSimulatorText, StartFailureSaysWhatToCheck) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("kitsim"));
  QFile file(program);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a program\n");
  // Closed before the start, so the text is on disk and no open write handle can be what stops the
  // program from running.
  file.close();
  // With the execute bit set, the start gets past the permission check and fails on the content,
  // which is plain text and not a program.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  KitSimulator simulator;
  link::KitAddress address;
  address.host = QHostAddress(QHostAddress::LocalHost);
  address.port = 0;
  const QString text = simulator.start(program, address);
  // Only the program's own sentence and the closing parenthesis are compared. The words between
  // them come from the system and may differ from one machine to another.
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("Não foi possível iniciar o simulador %1. Confira se ele foi instalado junto "
                     "com o Kubrio e se pode ser executado. (")
          .arg(program)))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QLatin1Char(')'))) << text.toStdString();
}

// `kubrio FILE...`: what follows the options are lab files to import, made absolute here, since
// a running program with another current folder may be the one to read them.
TEST(CommandLineFiles, ArgumentsAreFilesToImport) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kubrio.ini")), QSettings::IniFormat);
  // --user-data takes no value, so the word after it is already a file. Neither file is created by
  // the test: the paths are worked out from their text alone.
  const ShellOptions o = parseCommandLine(
      {QStringLiteral("kubrio"), QStringLiteral("--user-data"), QStringLiteral("toque.kubrio-lab"),
       QStringLiteral("/tmp/b/../luz.kubrio-lab")},
      settings);
  EXPECT_TRUE(o.exitText.isEmpty()) << o.exitText.toStdString();
  // The files keep the order typed. The first is joined to the current directory; the second is
  // absolute already and is only tidied, from /tmp/b/../luz.kubrio-lab to /tmp/luz.kubrio-lab.
  EXPECT_EQ(o.files,
            QStringList({QDir::current().absoluteFilePath(QStringLiteral("toque.kubrio-lab")),
                         QStringLiteral("/tmp/luz.kubrio-lab")}));
}

}  // namespace
}  // namespace kubrio::shell
