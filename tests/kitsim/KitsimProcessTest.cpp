// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUdpSocket>
#include <random>

#include "fixtures/FrameReceiver.h"

namespace {

// Tests the kitsim program from outside: datagrams go in over loopback UDP, and stdout, stderr and
// the exit code are compared with what is expected. The Kitsim class owns the process; a test
// first waits for the listening message, then sends, then collects a known number of lines, and
// may end the process itself to look at its exit. Reading stderr consumes it, so text seen while
// waiting is kept in the class and later reads return only what came after. This limit, in
// milliseconds, bounds the waits, so a silent process makes a test fail instead of hang.
constexpr int kWaitMs = 10000;

// Runs the real kitsim binary; stops it with SIGTERM when the test is done.
class Kitsim {
 public:
  // EXPECT rather than ASSERT, because googletest's fatal assertions return from the function and
  // cannot be used in a constructor.
  explicit Kitsim(const QStringList& args) {
    process_.start(QStringLiteral(KITSIM_PATH), args);
    EXPECT_TRUE(process_.waitForStarted(kWaitMs));
  }
  // Covers tests that leave early through a failed ASSERT; a process the test has already ended is
  // left alone.
  ~Kitsim() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kWaitMs);
    }
  }

  // kitsim says on stderr when it listens; datagrams sent before that could be lost.
  bool waitListening() {
    // One deadline for the whole loop, so output arriving in small pieces cannot stretch the wait
    // beyond kWaitMs.
    const QDeadlineTimer deadline(kWaitMs);
    process_.setReadChannel(QProcess::StandardError);
    while (!stderr_.contains("escutando em")) {
      if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) break;
      process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
      // Appended rather than replaced, since the phrase may arrive split over two reads.
      stderr_ += process_.readAllStandardError();
    }
    // Done on success and failure alike: canReadLine and readLine in readLines work on the current
    // channel, which has to be stdout again.
    process_.setReadChannel(QProcess::StandardOutput);
    return stderr_.contains("escutando em");
  }

  // Returns fewer than count lines when time runs out, so callers check the size before indexing.
  QStringList readLines(int count) {
    QStringList lines;
    const QDeadlineTimer deadline(kWaitMs);
    while (lines.size() < count && !deadline.hasExpired()) {
      // Buffered lines are taken before waiting. One chunk can hold several lines, and
      // waitForReadyRead would then wait for new data that may never come.
      if (!process_.canReadLine()) {
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        continue;
      }
      lines << QString::fromUtf8(process_.readLine()).trimmed();
    }
    return lines;
  }

  QProcess& process() { return process_; }
  QByteArray& stderrText() { return stderr_; }

 private:
  QProcess process_;
  QByteArray stderr_;
};

// Bad JSON records a failure and gives an empty object, so the caller's further checks fail too
// instead of stopping the test.
QJsonObject json(const QString& line) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  return doc.object();
}

struct Sent {
  QByteArray bytes;
  const char* verdict;
  // A null pointer means the kind is not checked.
  const char* kind;  // empty for a datagram that is not a frame
};

TEST(KitsimProcess, PrintsOneJsonLinePerDatagramAndSurvivesGarbage) {
  const quint16 port = kubrio::test::freeLoopbackPort();
  Kitsim sim({QStringLiteral("--bind"), QStringLiteral("127.0.0.1:%1").arg(port),
              QStringLiteral("--json")});
  ASSERT_TRUE(sim.waitListening()) << sim.stderrText().toStdString();

  // A fixed seed gives the same bytes on every run, so the verdict on their 12-byte prefix cannot
  // vary.
  std::mt19937 random(7);
  QByteArray noise(5000, '\0');
  for (char& b : noise) b = static_cast<char>(random());
  // Good frames here are 12 bytes. The first and fourth differ only in the last byte, 6A against
  // 6B, which turns ok into bad_crc while the kind is still named. The fifth is the first without
  // its last byte, 11 bytes, so it fails on length.
  const std::vector<Sent> sent = {
      {QByteArray::fromHex("00010100000000000000006A"), "ok", "CMD_CONTEXT/CTX_SUB_SET"},
      {QByteArray::fromHex("020002006400640000000030"), "ok", "CMD_CAR/CAR_SUB_DRIVE"},
      {QByteArray::fromHex("03 00 01 02 00 01 F4 03 E8 00 00 A0"), "ok", "CMD_LAB/LAB_SUB_EVENT"},
      {QByteArray::fromHex("00010100000000000000006B"), "bad_crc", "CMD_CONTEXT/CTX_SUB_SET"},
      {QByteArray::fromHex("0001010000000000000000"), "wrong_length", ""},
      {noise, "wrong_length", ""},
      {QByteArray(), "wrong_length", ""},
      {noise.left(12), "bad_crc", nullptr},
      // Still alive after the garbage.
      {QByteArray::fromHex("03 02 02 00 00 00 00 00 00 00 00 B2"), "ok", "CMD_LAB/LAB_SUB_PLAY"},
  };
  QUdpSocket sender;
  // Binding first fixes the source port, which the expected source text below needs.
  ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
  for (const Sent& s : sent) {
    // For the empty datagram the expected result is 0: it is still sent, and kitsim must print a
    // line for it as well.
    ASSERT_EQ(sender.writeDatagram(s.bytes, QHostAddress::LocalHost, port), s.bytes.size());
  }

  const QStringList lines = sim.readLines(static_cast<int>(sent.size()));
  ASSERT_EQ(lines.size(), static_cast<int>(sent.size())) << lines.join('\n').toStdString();
  const QString source = QStringLiteral("127.0.0.1:%1").arg(sender.localPort());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(lines[static_cast<int>(i)].toStdString());
    const QJsonObject line = json(lines[static_cast<int>(i)]);
    EXPECT_EQ(line[u"verdict"].toString(), QString::fromUtf8(sent[i].verdict));
    if (sent[i].kind != nullptr) {
      EXPECT_EQ(line[u"kind"].toString(), QString::fromUtf8(sent[i].kind));
    }
    EXPECT_EQ(line[u"length"].toInt(), sent[i].bytes.size());
    EXPECT_EQ(line[u"source"].toString(), source);
    EXPECT_FALSE(line[u"time"].toString().isEmpty());
    // Every line, garbage too, carries the simulated kit's state after it.
    EXPECT_TRUE(line[u"kit"].isObject());
    // The first datagram from a source has no gap; the next ones measure it.
    EXPECT_EQ(line[u"gap_ms"].isNull(), i == 0);
    if (i > 0) {
      EXPECT_GE(line[u"gap_ms"].toDouble(), 0.0);
    }
  }
  // The second datagram, a drive frame. Its kit object must show the activity, after the context
  // frame that came first, together with the movement from this frame; byte 0x64 is speed 100.
  const QJsonObject drive = json(lines[1]);
  EXPECT_EQ(drive[u"fields"][u"move"].toInt(), 2);
  EXPECT_EQ(drive[u"labels"][u"move"].toString(), QStringLiteral("FRENTE"));
  EXPECT_EQ(drive[u"fields"][u"speed"].toInt(), 100);
  EXPECT_EQ(drive[u"kit"][u"activity_name"].toString(), QStringLiteral("KBRIO_EXPLORADOR"));
  EXPECT_EQ(drive[u"kit"][u"move_name"].toString(), QStringLiteral("FRENTE"));
  EXPECT_GT(drive[u"kit"][u"wheel_left"].toDouble(), 0.0);

  sim.process().terminate();  // SIGTERM
  ASSERT_TRUE(sim.process().waitForFinished(kWaitMs));
  // A process that died from the signal itself would be reported as CrashExit, so this shows that
  // kitsim handles SIGTERM and leaves on its own.
  EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sim.process().exitCode(), 0);
  // All nine entries of sent count, malformed and empty ones included. The text is still unread,
  // because waitListening took only what came before.
  EXPECT_TRUE(sim.process().readAllStandardError().contains("9 datagramas recebidos"));
}

TEST(KitsimProcess, TextLinesAreAlignedAndUncolouredInAPipe) {
  const quint16 port = kubrio::test::freeLoopbackPort();
  Kitsim sim({QStringLiteral("--bind"), QStringLiteral("127.0.0.1:%1").arg(port)});
  ASSERT_TRUE(sim.waitListening()) << sim.stderrText().toStdString();
  QUdpSocket sender;
  ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
  sender.writeDatagram(QByteArray::fromHex("020002006400640000000030"), QHostAddress::LocalHost,
                       port);
  sender.writeDatagram(QByteArray::fromHex("0102"), QHostAddress::LocalHost, port);

  // Three lines for two datagrams: text mode prints a title line first, which JSON mode does not.
  const QStringList lines = sim.readLines(3);
  ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("HORA"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("OK"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("CMD_CAR/CAR_SUB_DRIVE")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("move=2 FRENTE  speed=100  curve=100")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("TAMANHO ERRADO")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("2 bytes, esperados 12; 01 02")));
  // Columns line up: the verdict and the frame kind start where their titles do.
  for (const char* title : {"VEREDITO", "QUADRO"}) {
    // A non-blank character at the title's column with a blank just before it means that a value
    // begins exactly there.
    const int column = lines[0].indexOf(QLatin1String(title));
    EXPECT_NE(lines[1].at(column), QLatin1Char(' ')) << title;
    EXPECT_EQ(lines[1].at(column - 1), QLatin1Char(' ')) << title;
  }
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QLatin1Char('\x1b')));

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGINT);  // Ctrl+C
  ASSERT_TRUE(sim.process().waitForFinished(kWaitMs));
  EXPECT_EQ(sim.process().exitCode(), 0);
}

TEST(KitsimProcess, BusyAddressFailsWithAClearMessage) {
  QUdpSocket holder;
  // DontShareAddress keeps another socket from binding the same port, and holder stays open until
  // the test ends.
  ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
  // A plain QProcess, because this run is expected to stop by itself and never reach the listening
  // message that waitListening looks for.
  QProcess process;
  process.start(QStringLiteral(KITSIM_PATH),
                {QStringLiteral("--bind"), QStringLiteral("127.0.0.1:%1").arg(holder.localPort())});
  ASSERT_TRUE(process.waitForFinished(kWaitMs));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).trimmed(),
            QStringLiteral("kitsim: não foi possível escutar em 127.0.0.1:%1: a porta já está em "
                           "uso por outro programa")
                .arg(holder.localPort()));
}

}  // namespace
