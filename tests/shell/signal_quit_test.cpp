// SPDX-License-Identifier: GPL-3.0-or-later
// The real kubrio executable stopped by SIGTERM or SIGINT (Ctrl+C in the terminal that started
// it) quits the normal way: it exits on its own, the kit hears the car stop, and the kit simulator
// it started is gone. The keys come through Qt's own evdev keyboard plugin, fed through a pipe in
// the kernel's input event format, so the program is driven as from a keyboard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <optional>

#include "fixtures/ChildProcess.h"
#include "fixtures/FrameReceiver.h"
#include "fixtures/KitLinkRig.h"
#include "fixtures/LabPlayFixtures.h"
#include "fixtures/TrueTime.h"
#include "store/DataModule.h"

namespace kubrio::test {
namespace {

using namespace std::chrono_literals;

// A loopback UDP port nobody holds right now.
quint16 freePort() {
  QUdpSocket probe;
  EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
  return probe.localPort();
}

bool portTaken(quint16 port) {
  QUdpSocket probe;
  return !probe.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
}

// The field of /proc/<pid>/stat after the command name: state, then parent.
struct ProcStat {
  QString comm;
  char state = '?';
  qint64 ppid = 0;
};
std::optional<ProcStat> readStat(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString line = QString::fromLatin1(f.readAll());
  const int open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return std::nullopt;
  const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
  if (rest.size() < 2) return std::nullopt;
  return ProcStat{line.mid(open + 1, close - open - 1), rest[0].at(0).toLatin1(),
                  rest[1].toLongLong()};
}

std::optional<qint64> childNamed(qint64 parent, const QString& comm) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    if (auto s = readStat(pid); s && s->ppid == parent && s->comm == comm) return pid;
  }
  return std::nullopt;
}

bool running(qint64 pid) {
  const auto s = readStat(pid);
  return s && s->state != 'Z';
}

// Kernel input events written into a pipe that Qt's evdev keyboard plugin in the program reads as
// its keyboard device (/dev/fd/N of the read end the program inherits).
class PipeKeyboard {
 public:
  PipeKeyboard() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
    ::fcntl(fds_[0], F_SETFD, 0);  // the program inherits the read end
  }
  ~PipeKeyboard() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  QString spec() const { return QStringLiteral("evdevkeyboard:/dev/fd/%1").arg(fds_[0]); }
  void click(uint16_t code) {
    send(code, 1);
    send(code, 0);
  }

 private:
  void send(uint16_t code, int32_t value) {
    input_event e{};
    e.type = EV_KEY;
    e.code = code;
    e.value = value;
    ASSERT_EQ(::write(fds_[1], &e, sizeof e), static_cast<ssize_t>(sizeof e));
  }
  int fds_[2] = {-1, -1};
};

struct SignalCase {
  const char* name;
  int signal;
  bool simulate;  // --simulate: kubrio starts kitsim on the kit's address
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalQuitTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    process_.setWorkingDirectory(dir_.path());  // Data, Logs and Firmwares go there
    process_.setProcessChannelMode(QProcess::ForwardedChannels);  // its words in the test log
    kubrio::testing::endWithTest(process_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env_ = env;
  }
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
    if (kitsim_ && running(*kitsim_)) ::kill(static_cast<pid_t>(*kitsim_), SIGKILL);
  }
  void start(const QStringList& args) {
    process_.setProcessEnvironment(env_);
    process_.start(QStringLiteral(KUBRIO_PATH), args);
    ASSERT_TRUE(process_.waitForStarted(10000));
  }
  // kubrio towards `kit`, on a fixed kit network, its keyboard `keys`.
  void startWithKit(const FrameReceiver& kit, const PipeKeyboard& keys) {
    env_.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), keys.spec());
    start({QStringLiteral("--kit"), QStringLiteral("127.0.0.1:%1").arg(kit.port()),
           QStringLiteral("--bind-port"), QStringLiteral("0"), QStringLiteral("--ssid"),
           QStringLiteral("KBRIO-SINAL")});
  }
  // Presses `codes` again and again until `heard` holds: the window may not be up for the first
  // keys, nor a page for the keys that follow it.
  static bool pressUntil(PipeKeyboard& keys, const std::vector<uint16_t>& codes,
                         const std::function<bool()>& heard) {
    for (int attempt = 0; attempt < 30; ++attempt) {
      for (uint16_t code : codes) keys.click(code);
      if (waitUntil(heard, 300ms)) return true;
    }
    return false;
  }
  // Sends the signal, then waits for a normal exit.
  void stop(int signal) {
    ASSERT_EQ(::kill(static_cast<pid_t>(process_.processId()), signal), 0);
    ASSERT_TRUE(process_.waitForFinished(10000)) << "still running after the signal";
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(process_.exitCode(), 0);
  }

  QTemporaryDir dir_;
  QProcessEnvironment env_;
  QProcess process_;
  std::optional<qint64> kitsim_;
};

TEST_P(SignalQuitTest, QuitsTheNormalWay) {
  const SignalCase& c = GetParam();
  if (c.simulate) {
    const quint16 port = freePort();
    start({QStringLiteral("--simulate"), QStringLiteral("--kit"),
           QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--bind-port"),
           QStringLiteral("0")});
    ASSERT_TRUE(waitUntil(
        [&] {
          kitsim_ = childNamed(process_.processId(), QStringLiteral("kitsim"));
          return kitsim_ && portTaken(port);
        },
        10s))
        << "kitsim listening";
    stop(c.signal);
    EXPECT_TRUE(waitUntil([&] { return !running(*kitsim_); }, 3s)) << "kitsim still runs";
    EXPECT_FALSE(portTaken(port)) << "the kit's port is free again";
    return;
  }

  FrameReceiver kit;
  PipeKeyboard keys;
  startWithKit(kit, keys);
  // The first item of the menu, "EXPLORADOR", until the kit hears it.
  ASSERT_TRUE(pressUntil(keys, {KEY_HOME, KEY_ENTER}, [&] {
    return inOrder(describeAll(kit.frames()), {"ctx 1"});
  })) << "the Explorer was not entered";
  keys.click(KEY_SPACE);  // the start switch has the focus: the car starts
  ASSERT_TRUE(waitUntil(
      [&] {
        return inOrder(describeAll(kit.frames()), {"ctx 1", "mode 2"});
      },
      5s));
  const std::size_t before = kit.count();

  stop(c.signal);
  FrameReceiver::pump(200ms);
  const auto frames = kit.frames();
  Words after;
  for (std::size_t i = before; i < frames.size(); ++i) after.push_back(describe(frames[i].bytes));
  ASSERT_FALSE(after.empty()) << "nothing reached the kit after the signal";
  const Words cars = without(without(after, "drive"), "ctx");
  EXPECT_EQ(cars, Words{"stop"}) << "the car is told to stop";
}

INSTANTIATE_TEST_SUITE_P(Table, SignalQuitTest,
                         ::testing::Values(SignalCase{"TermWithKit", SIGTERM, false},
                                           SignalCase{"InterruptWithKit", SIGINT, false},
                                           SignalCase{"TermWithSimulator", SIGTERM, true},
                                           SignalCase{"InterruptWithSimulator", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM while a 300-event buzzer lab is being sent (30 s at the kit's pace): the frames not sent
// yet are dropped, the kit hears one stop frame and nothing after it, and the program has ended
// within a second of the signal.
class SignalQuitDuringPlay : public SignalQuitTest {};

TEST_F(SignalQuitDuringPlay, DropsTheUnsentEventsAndEndsWithinASecond) {
  {
    // The library in the folder kubrio starts in, with the program's own schema.
    store::DataModule library(dir_.path().toStdString());
    insertLab(library.databasePath(), 5, "Longo", 300);
  }
  FrameReceiver kit;
  PipeKeyboard keys;
  startWithKit(kit, keys);
  // "LAB BUZZER", the seventh item of the menu, until the kit hears it.
  ASSERT_TRUE(pressUntil(
      keys, {KEY_HOME, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER},
      [&] { return inOrder(describeAll(kit.frames()), {"ctx 5"}); }))
      << "the buzzer lab was not entered";
  // The file list has the focus: its first file opens; PLAY is then the first control.
  keys.click(KEY_HOME);
  keys.click(KEY_ENTER);
  ASSERT_TRUE(pressUntil(keys, {KEY_SPACE}, [&] { return !labWords(kit).empty(); }))
      << "PLAY was not pressed";
  ASSERT_TRUE(waitUntil([&] { return labWords(kit).size() >= 10; }, 5s));

  const std::size_t atSignal = labWords(kit).size();
  QElapsedTimer took;
  took.start();
  stop(SIGTERM);
  EXPECT_LT(took.elapsed(), trueTimeTolerance(1000)) << "the program took that long to end";
  FrameReceiver::pump(300ms);
  expectCutShort(labWords(kit), atSignal);
}

}  // namespace
}  // namespace kubrio::test
