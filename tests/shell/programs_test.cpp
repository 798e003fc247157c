// SPDX-License-Identifier: GPL-3.0-or-later
// The three programs as a shell or a desktop menu runs them: --help, --version and unknown
// options answered alike, without a display; and kubrio's data folder chosen on the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "Version.h"
#include "fixtures/FrameReceiver.h"

namespace {

using namespace std::chrono_literals;

// An outcome that counts as an answer needs a normal exit: status stays -1 when the program never
// started, ran out of time or crashed, and as no test expects -1, each of these fails the status
// check.
struct Result {
  int status = -1;
  QString out;
  QString err;
};

// No display and no platform: answering --help must not need one.
QProcessEnvironment plainEnvironment(const QString& home) {
  // Starts from the caller's own environment, so PATH and library paths still work, and changes
  // only what matters here. The config and data homes point below the given home, where a stray
  // write shows up in tree().
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  return env;
}

Result runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  const QString& workDir) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(workDir);
  process.start(program, args);
  Result result;
  // False after 30 seconds, but also when the program could not be started; both leave out and err
  // empty.
  if (!process.waitForFinished(30000)) {
    process.kill();
    // Waits for the killed process to be gone before the caller looks at, or removes, its folder.
    process.waitForFinished();
    return result;
  }
  // exitCode() means something only after a normal exit, so a crash is mapped to -1 instead.
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

// Lists everything below root as sorted relative paths, hidden entries included. Sorting matters
// because QDirIterator promises no order and callers compare whole lists. It sees names, not
// contents.
QStringList tree(const QString& root) {
  QStringList entries;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(root).relativeFilePath(it.next());
  entries.sort();
  return entries;
}

struct MannersCase {
  const char* name;
  const char* program;
  QStringList args;
  int status;
  bool onStdout;  // where the text is expected
  QString text;   // the text starts with it
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const MannersCase& c, std::ostream* os) { *os << c.name; }

class ProgramMannersTest : public ::testing::TestWithParam<MannersCase> {};

TEST_P(ProgramMannersTest, Answers) {
  const MannersCase& c = GetParam();
  // One empty folder serves as both home and working folder, so a file written to either makes the
  // last check fail.
  QTemporaryDir temp;
  const Result r =
      runProgram(QString::fromUtf8(c.program), c.args, plainEnvironment(temp.path()), temp.path());
  EXPECT_EQ(r.status, c.status) << r.out.toStdString() << r.err.toStdString();
  const QString& text = c.onStdout ? r.out : r.err;
  EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
  EXPECT_TRUE(tree(temp.path()).isEmpty()) << tree(temp.path()).join(' ').toStdString();
}

// The newline pins the end of the version: were it 1.2, an answer of "kubrio 1.2.1" would not
// start with "kubrio 1.2\n".
const QString kVersion = QStringLiteral(KUBRIO_VERSION "\n");

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramMannersTest,
    ::testing::Values(
        MannersCase{"KubrioHelp", KUBRIO_PATH, {"--help"}, 0, true, "Uso: kubrio [opções]\n"},
        MannersCase{"KubrioVersion", KUBRIO_PATH, {"--version"}, 0, true, "kubrio " + kVersion},
        MannersCase{"KubrioUnknown", KUBRIO_PATH, {"--fly"}, 2, false, "kubrio: "},
        // Without a display, a window would abort the program: the values are refused first.
        MannersCase{"KubrioKitWithoutPort",
                    KUBRIO_PATH,
                    {"--kit", "127.0.0.1"},
                    2,
                    false,
                    "kubrio: Endereço do kit inválido em --kit: \"127.0.0.1\": falta a porta"},
        MannersCase{"KubrioBindPortTooBig",
                    KUBRIO_PATH,
                    {"--bind-port", "99999"},
                    2,
                    false,
                    "kubrio: Porta local inválida em --bind-port: \"99999\": a porta 99999 está "
                    "fora do intervalo de 0 a 65535.\nUso: kubrio [opções]\n"},
        MannersCase{"KitsimHelp", KITSIM_PATH, {"-h"}, 0, true, "Uso: kitsim "},
        MannersCase{"KitsimVersion", KITSIM_PATH, {"--version"}, 0, true, "kitsim " + kVersion},
        MannersCase{"KitsimUnknown",
                    KITSIM_PATH,
                    {"--fly"},
                    2,
                    false,
                    "kitsim: opção desconhecida: --fly\nUso: kitsim "},
        MannersCase{"BinforgeHelp", BINFORGE_PATH, {"--help"}, 0, true, "Uso: binforge text.bin"},
        MannersCase{
            "BinforgeVersion", BINFORGE_PATH, {"--version"}, 0, true, "binforge " + kVersion},
        MannersCase{"BinforgeUnknown",
                    BINFORGE_PATH,
                    {"a", "--fly"},
                    2,
                    true,
                    "opção desconhecida: --fly\nusage: binforge "}),
    [](const auto& info) { return std::string(info.param.name); });

// A --data-dir that cannot be used ends kubrio before any window, with status 2 and a message
// naming the folder, and nothing is written anywhere.
struct BadFolderCase {
  const char* name;
  const char* folder;  // under the temporary root, which holds "file" and "locked" (0555)
  // What follows "kubrio: " at the start of standard error; the folder's full path is checked
  // separately.
  QString message;
};

void PrintTo(const BadFolderCase& c, std::ostream* os) { *os << c.name; }

class KubrioBadDataDirTest : public ::testing::TestWithParam<BadFolderCase> {};

TEST_P(KubrioBadDataDirTest, RefusesWithStatus2) {
  const BadFolderCase& c = GetParam();
  QTemporaryDir temp;
  const QString root = temp.path();
  // QTemporaryDir makes its folder for the owner alone (0700). Others get read and search
  // permission (0705), or the other user below could not reach the program's copy or the folders
  // under test.
  QFile::setPermissions(root, QFile::permissions(root) | QFile::ExeOther | QFile::ReadOther);
  QFile file(root + QStringLiteral("/file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("locked")));
  // No write bit for anyone. The owner's bits count in an ordinary run, the others' bits when the
  // program runs as nobody.
  QFile::setPermissions(root + QStringLiteral("/locked"),
                        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

  // Root may write into any folder: the unwritable one is tried as nobody, with a copy of the
  // program where nobody can reach it (the build tree may lie in a closed folder).
  QString program = QStringLiteral(KUBRIO_PATH);
  QStringList args = {QStringLiteral("--data-dir"), root + QLatin1Char('/') + c.folder};
  if (::geteuid() == 0) {
    const QString copy = root + QStringLiteral("/kubrio");
    ASSERT_TRUE(QFile::copy(program, copy));
    // setpriv replaces itself with the copied program, so the status and both streams read later
    // are kubrio's own. The options for setpriv must come before the program's path, and kubrio's
    // after it. Clearing the groups drops root's supplementary ones, which could still grant
    // access.
    args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), copy} +
           args;
    program = QStringLiteral("setpriv");
  }
  // Taken after the set-up, so "file", "locked" and, as root, the program's copy are part of the
  // expected tree.
  const QStringList before = tree(root);
  const Result r = runProgram(program, args, plainEnvironment(root), root);

  EXPECT_EQ(r.status, 2) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith(QStringLiteral("kubrio: ") + c.message)) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(root + QLatin1Char('/') + c.folder)) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_EQ(tree(root), before);
  // Deleting entries inside a folder needs write permission on it, so the owner gets it back
  // before QTemporaryDir cleans up.
  QFile::setPermissions(root + QStringLiteral("/locked"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// With "a/b" the parent "a" is missing too, and that is refused; a missing last level under an
// existing folder is created, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Table, KubrioBadDataDirTest,
    ::testing::Values(BadFolderCase{"ParentMissing", "a/b", "A pasta de dados "},
                      BadFolderCase{"File", "file", "A pasta de dados "},
                      BadFolderCase{"Unwritable", "locked",
                                    "Não é possível gravar na pasta de dados "}),
    [](const auto& info) { return std::string(info.param.name); });

// Started elsewhere with --data-dir on a folder still to be made, kubrio makes it and keeps its
// Data, Logs and Firmwares there; the current folder and the home stay empty.
TEST(KubrioDataDir, WritesOnlyIntoTheChosenFolder) {
  QTemporaryDir temp;
  const QString root = temp.path();
  for (const char* dir : {"cwd", "home"}) ASSERT_TRUE(QDir(root).mkdir(QString::fromLatin1(dir)));
  const QString data = root + QStringLiteral("/data");
  QProcessEnvironment env = plainEnvironment(root + QStringLiteral("/home"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QProcess kubrio;
  kubrio.setProcessEnvironment(env);
  kubrio.setWorkingDirectory(root + QStringLiteral("/cwd"));
  kubrio.start(QStringLiteral(KUBRIO_PATH),
               {QStringLiteral("--data-dir"), data, QStringLiteral("--bind-port"),
                QStringLiteral("0"), QStringLiteral("--ssid"), QStringLiteral("REDE")});
  ASSERT_TRUE(kubrio.waitForStarted());
  const QString database = data + QStringLiteral("/Data/KubrioData.s3db");
  EXPECT_TRUE(kubrio::test::waitUntil([&] { return QFile::exists(database); }, 20s))
      << kubrio.readAllStandardError().toStdString();
  kubrio.terminate();
  if (!kubrio.waitForFinished(5000)) kubrio.kill();
  kubrio.waitForFinished();

  // Outside the data folder only the user's settings file, where the window's size and place
  // are kept for the next start.
  QStringList outside;
  for (const QString& entry : tree(root))
    if (!entry.startsWith(QStringLiteral("data/"))) outside << entry;
  const QString settingsFile = QStringLiteral("home/config/Kubrio/kubrio.ini");
  EXPECT_EQ(outside, QStringList({"cwd", "data", "home", "home/config", "home/config/Kubrio",
                                  settingsFile}));
  const QSettings settings(root + QLatin1Char('/') + settingsFile, QSettings::IniFormat);
  EXPECT_EQ(settings.allKeys(), QStringList{QStringLiteral("window/geometry")});
  const QFile::Permissions others =
      QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  EXPECT_EQ(QFile::permissions(settings.fileName()) & others, QFile::Permissions()) << "0600";
  for (const char* dir : {"Data", "Logs", "Firmwares"})
    EXPECT_TRUE(QFileInfo(data + QLatin1Char('/') + QLatin1String(dir)).isDir()) << dir;
}

}  // namespace
