// SPDX-License-Identifier: GPL-3.0-or-later
// kitsim --floor: the car starts where the floor file puts it; a bad file is refused before
// kitsim listens, with the reason in Portuguese.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "fixtures/FrameReceiver.h"
#include "kitsim/KitFrames.h"

namespace {

// Starts the real kitsim program with floor files written to a temporary directory and checks both
// outcomes. A complete floor must show up as the car's pose in the first JSON line on stdout; a
// floor with no start pose must end the program with an error. The first test sends its datagram
// only after kitsim has reported on stderr that it listens, because UDP does not keep a datagram
// for a port nobody has opened yet.
constexpr int kWaitMs = 10000;

// The QFile closes when the function returns, which flushes the text, so a process started
// afterwards reads the whole file.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return path;
}

TEST(KitsimFloor, CarStartsWhereTheFloorFileSays) {
  QTemporaryDir dir;
  const QString floor = writeFile(dir, "mesa.json", R"({"name": "Mesa", "width_m": 1.2,
      "height_m": 0.8, "start": {"x": 0.3, "y": 0.2, "heading_deg": 90}, "tapes": []})");
  const quint16 port = kubrio::test::freeLoopbackPort();
  QProcess sim;
  sim.start(QStringLiteral(KITSIM_PATH),
            {QStringLiteral("--json"), QStringLiteral("--floor"), floor, QStringLiteral("--bind"),
             QStringLiteral("127.0.0.1:%1").arg(port)});
  ASSERT_TRUE(sim.waitForStarted(kWaitMs));
  QByteArray err;
  // waitForReadyRead and canReadLine look only at the current read channel, so it is stderr for
  // the start message and stdout for the JSON.
  sim.setReadChannel(QProcess::StandardError);
  while (!err.contains("escutando em") && sim.waitForReadyRead(kWaitMs))
    err += sim.readAllStandardError();
  ASSERT_TRUE(err.contains("escutando em")) << err.toStdString();
  sim.setReadChannel(QProcess::StandardOutput);
  QUdpSocket out;
  out.writeDatagram(kubrio::test::kit::context(1), QHostAddress::LocalHost, port);
  ASSERT_TRUE(sim.waitForReadyRead(kWaitMs));
  while (!sim.canReadLine()) ASSERT_TRUE(sim.waitForReadyRead(kWaitMs));
  const QJsonObject kit =
      QJsonDocument::fromJson(sim.readLine()).object().value(QStringLiteral("kit")).toObject();
  EXPECT_NEAR(kit.value(QStringLiteral("x")).toDouble(), 0.3, 1e-9);
  EXPECT_NEAR(kit.value(QStringLiteral("y")).toDouble(), 0.2, 1e-9);
  EXPECT_NEAR(kit.value(QStringLiteral("heading_deg")).toDouble(), 90, 1e-9);
  sim.kill();
  sim.waitForFinished(kWaitMs);
}

TEST(KitsimFloor, BadFloorFileIsRefused) {
  QTemporaryDir dir;
  const QString floor = writeFile(dir, "ruim.json", R"({"width_m": 2, "height_m": 1.4})");
  QProcess sim;
  sim.start(QStringLiteral(KITSIM_PATH),
            {QStringLiteral("--floor"), floor, QStringLiteral("--bind"),
             QStringLiteral("127.0.0.1:%1").arg(kubrio::test::freeLoopbackPort())});
  ASSERT_TRUE(sim.waitForFinished(kWaitMs));
  // Code 2 marks a refused floor file; a busy address ends with 1.
  EXPECT_EQ(sim.exitCode(), 2);
  EXPECT_EQ(QString::fromUtf8(sim.readAllStandardError()).trimmed(),
            QStringLiteral("kitsim: O chão não tem pose de partida (\"start\")."));
}

}  // namespace
