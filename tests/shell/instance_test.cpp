// SPDX-License-Identifier: GPL-3.0-or-later
// One program per data folder, as a desktop starts it twice: the second start hands its lab
// files to the first and ends with 0, never opening the library or a port itself; a lock left by
// a killed program is taken over. And the program's log: written, rotated, free of the keys.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>

#include "fixtures/ChildProcess.h"
#include "fixtures/FrameReceiver.h"
#include "shell/LogFile.h"

namespace kubrio::test {
namespace {

using namespace std::chrono_literals;

const QString kApiKey = QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666");

// A home of its own (with the catalogue key planted in its settings) and a data folder.
struct Desk {
  Desk() {
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QSettings ini(home.filePath(QStringLiteral("config/Kubrio/kubrio.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("firmware/apiKey"), kApiKey);
  }
  QString data() const { return home.filePath(QStringLiteral("labs")); }
  QString log() const { return data() + QStringLiteral("/Logs/kubrio.log"); }

  // The program that stays: its own UDP port, a fixed network.
  std::unique_ptr<QProcess> startFirst(const QStringList& files = {}) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    kubrio::testing::endWithTest(*p);
    p->start(QStringLiteral(KUBRIO_PATH),
             QStringList{QStringLiteral("--data-dir"), data(), QStringLiteral("--bind-port"),
                         QStringLiteral("0"), QStringLiteral("--ssid"), QStringLiteral("REDE")} +
                 files);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // A later start on the same folder; its status, or -1 when it did not end by itself.
  int startAgain(const QStringList& files) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(KUBRIO_PATH), QStringList{QStringLiteral("--data-dir"), data()} + files);
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  QString labFile(const QString& name, const QByteArray& text) const {
    const QString path = home.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
  }
  // The names in the library, read as another reader of the file would.
  QStringList labNames() const {
    QStringList names;
    sqlite3* db = nullptr;
    const QByteArray path = (data() + QStringLiteral("/Data/KubrioData.s3db")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT Nome FROM TabLabFiles ORDER BY ID", -1, &st, nullptr) ==
          SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
          names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return names;
  }
  QString logText() const {
    QFile f(log());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static void end(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished();
  }

  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

QByteArray buzzerLab(const char* name) {
  return QByteArray(R"j({"format": "kubrio-lab", "version": 1, "kind": "buzzer", "name": ")j") +
         name +
         R"j(", "events": [{"ID": 7, "IDArquivo": 3, "EvtOrder": 1, "Detail": "Beep (500ms, 535Hz)",
         "LedColor": 1, "LedFreq": 0, "LedTime": 500, "BuzFreq": 0, "BuzTime": 500,
         "PgCarTime": 1, "PgCarMov": 0, "PgCarVel": 100, "PgCarCurve": 100}]})j";
}

TEST(OneProgramPerFolder, ASecondStartHandsOverItsFilesAndEnds) {
  Desk desk;
  const QString toque = desk.labFile(QStringLiteral("toque.kubrio-lab"), buzzerLab("Toque"));
  const QString notLab = desk.labFile(QStringLiteral("notas.txt"), "uma lista de compras");
  std::unique_ptr<QProcess> first = desk.startFirst({toque});
  ASSERT_TRUE(waitUntil([&] { return desk.labNames().contains(QStringLiteral("Toque")); }, 20s))
      << desk.logText().toStdString();

  EXPECT_EQ(desk.startAgain({toque, notLab}), 0);
  // The running program imports it under a new name and refuses the other with the import's
  // words; the log holds one start only.
  EXPECT_TRUE(waitUntil([&] { return desk.labNames().contains(QStringLiteral("Toque (2)")); }, 20s))
      << desk.labNames().join(',').toStdString();
  EXPECT_TRUE(
      waitUntil([&] { return desk.logText().contains(QStringLiteral("import refused:")); }, 20s));
  EXPECT_TRUE(desk.logText().contains(QStringLiteral("notas.txt")));
  EXPECT_EQ(desk.logText().count(QStringLiteral(" starts, Qt ")), 1)
      << desk.logText().toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
  // No key ever reaches the log.
  EXPECT_FALSE(desk.logText().contains(kApiKey));
  EXPECT_TRUE(desk.logText().contains(QStringLiteral("data folder ") + desk.data()));
  Desk::end(*first);
}

TEST(OneProgramPerFolder, AKilledProgramsLockIsTakenOver) {
  Desk desk;
  std::unique_ptr<QProcess> killed = desk.startFirst();
  ASSERT_TRUE(
      waitUntil([&] { return desk.logText().contains(QStringLiteral(" starts, Qt ")); }, 20s));
  ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
  killed->waitForFinished();
  ASSERT_TRUE(QFile::exists(desk.data() + QStringLiteral("/Data/kubrio.lock")));

  const QString luz = desk.labFile(QStringLiteral("luz.kubrio-lab"), buzzerLab("Luz"));
  std::unique_ptr<QProcess> next = desk.startFirst({luz});
  EXPECT_TRUE(waitUntil([&] { return desk.labNames().contains(QStringLiteral("Luz")); }, 20s))
      << desk.logText().toStdString();
  EXPECT_EQ(next->state(), QProcess::Running);
  Desk::end(*next);
}

// The log on its own: time-stamped lines, rotated by size, secrets replaced.
TEST(LogFileTest, WritesRotatesAndKeepsSecretsOut) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Logs"));
  {
    shell::LogFile log(folder, false, 4096);
    ASSERT_TRUE(log.install().isEmpty());
    log.addSecrets({kApiKey});
    for (int i = 0; i < 200; ++i) qInfo("line %d of the log, key %s", i, qPrintable(kApiKey));
  }
  const QString base = folder + QStringLiteral("/kubrio.log");
  QStringList files;
  for (const QString& f : {base, base + ".1", base + ".2", base + ".3"}) {
    ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_LE(file.size(), 4096) << f.toStdString();
    EXPECT_FALSE(text.contains(kApiKey)) << f.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("default info: line "))) << f.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "))
            .match(text)
            .hasMatch());
  }
  EXPECT_FALSE(QFile::exists(base + ".4"));
  QFile last(base);
  last.open(QIODevice::ReadOnly);
  EXPECT_TRUE(QString::fromUtf8(last.readAll()).contains(QStringLiteral("line 199 ")));
}

// A folder the log cannot be written in: said by install, and the program carries on.
TEST(LogFileTest, AnUnwritableFolderIsSaidAndTheProgramCarriesOn) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("Logs")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  shell::LogFile log(dir.filePath(QStringLiteral("Logs")), false);
  EXPECT_FALSE(log.install().isEmpty());
  qInfo("still running");
  qWarning("and again");
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Logs"))).isFile());
}

}  // namespace
}  // namespace kubrio::test
