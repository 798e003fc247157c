// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor's rules over a backend that answers what the test says.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <thread>

#include "link/FixedNetworkBackend.h"
#include "link/WifiMonitor.h"

namespace kubrio::link {
namespace {

// Checks how WifiMonitor turns a backend's answers into the state of the link, and how address
// texts are parsed and formatted. Control runs both ways: the monitor reads the backend when
// asked, and a change raised by the backend makes the monitor read again and then call back. A
// fixed backend serves the naming rules, while a scripted one lets a test change answers, fail
// reads and raise events under a living monitor. Callbacks belong to the thread that made the
// monitor, so the thread tests turn its event loop before expecting them.
struct SSIDCase {
  const char* name;
  const char* ssid;
  bool kubrio;
};

class ConnectivitySSIDTest : public ::testing::TestWithParam<SSIDCase> {};

TEST_P(ConnectivitySSIDTest, PrefixRules) {
  const SSIDCase& c = GetParam();
  WifiMonitor monitor(std::make_unique<FixedNetworkBackend>(QString::fromUtf8(c.ssid)));

  // Asked before check(), so the answer must be right without one.
  EXPECT_EQ(monitor.isKubrioConnection(), c.kubrio);
  monitor.check();
  EXPECT_EQ(monitor.ssid(), QString::fromUtf8(c.ssid));
  // Being on Wi-Fi needs only a name, not the prefix: "NRVAN-OFICINA" is connected yet is no
  // Kubrio connection.
  EXPECT_EQ(monitor.isWifiConnected(), *c.ssid != '\0');
}

// The prefix is matched exactly, at the very start, in upper case and without trimming: " KBRIO"
// fails on its space, while "KBRIO" needs nothing after it.
INSTANTIATE_TEST_SUITE_P(Table, ConnectivitySSIDTest,
                         ::testing::Values(SSIDCase{"PrefixAndNumber", "KBRIO-1234", true},
                                           SSIDCase{"PrefixAlone", "KBRIO", true},
                                           SSIDCase{"PrefixThenNonAscii", "KBRIOÇ ☺", true},
                                           SSIDCase{"LowerCase", "kbrio-1234", false},
                                           SSIDCase{"MixedCase", "Kbrio-1234", false},
                                           SSIDCase{"PrefixNotAtTheStart", "MEU-KBRIO", false},
                                           SSIDCase{"LeadingSpace", " KBRIO", false},
                                           SSIDCase{"PrefixCutShort", "KBRI", false},
                                           SSIDCase{"NoNetwork", "", false},
                                           SSIDCase{"OtherNetwork", "NRVAN-OFICINA", false},
                                           SSIDCase{"PrefixThenOtherName", "KBRIO-NRVAN", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectivityIPAddressTest, ConvertsDottedText) {
  struct Case {
    const char* text;
    std::array<uint8_t, 4> array;
    uint32_t value;
  };
  const Case cases[] = {
      {"192.168.4.2", {192, 168, 4, 2}, 0x0204A8C0u},  // lowest byte 192, highest 2
      {"127.0.0.1", {127, 0, 0, 1}, 0x0100007Fu},
      {"255.255.255.255", {255, 255, 255, 255}, 0xFFFFFFFFu},
      {"", {}, 0},
      {"192.168.4", {}, 0},  // not an address: the text is kept, the numbers stay zero
      {"256.1.1.1", {}, 0},
      {"1.2.3.4.5", {}, 0},
      {"+1.2.3.4", {}, 0},
      {"fe80::1", {}, 0},
  };
  for (const Case& c : cases) {
    const Ipv4Address address = Ipv4Address::fromString(QString::fromLatin1(c.text));
    EXPECT_EQ(address.text, QString::fromLatin1(c.text));
    EXPECT_EQ(address.octets, c.array) << c.text;
    EXPECT_EQ(address.value, c.value) << c.text;
  }
}

TEST(ConnectivityHardwareAddressTest, FormatsSixUpperCaseGroups) {
  // Groups may be split by ':' or '-', but not by '.', and there must be exactly six of two hex
  // digits. Anything else gives an empty text, and so does the all-zero address.
  const std::pair<const char*, const char*> cases[] = {
      {"11:22:33:aa:bb:cc", "11-22-33-AA-BB-CC"},
      {"11-22-33-44-55-66", "11-22-33-44-55-66"},
      {"00:00:00:00:00:00", ""},
      {"", ""},
      {"11:22:33:44:55", ""},
      {"11:22:33:44:55:6G", ""},
      {"11:22:33:44:55:66:77", ""},
      {"+1:22:33:44:55:66", ""},
      {"11.22.33.44.55.66", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(formatHardwareAddress(QString::fromLatin1(text)), QString::fromLatin1(expected))
        << text;
  }
}

TEST(ConnectivityFixedNetworkTest, AnswersTheSimulatorNetwork) {
  // Given a network name, the factory answers with a fixed network instead of asking the system.
  WifiMonitor monitor(createPlatformConnectivity(QStringLiteral("KBRIO-SIM")));

  EXPECT_TRUE(monitor.isKubrioConnection());
  EXPECT_EQ(monitor.ipAddress().text, QStringLiteral("127.0.0.1"));
  EXPECT_FALSE(monitor.isConnectedToInternet());
  // The formatter returns an empty text for a malformed address, so a non-empty result proves the
  // shape of the simulator's address without fixing its digits.
  EXPECT_FALSE(formatHardwareAddress(monitor.readMacAddress().replace('-', ':')).isEmpty());
  EXPECT_EQ(monitor.readSsid(), QStringLiteral("KBRIO-SIM"));
  EXPECT_TRUE(monitor.unavailableReason().isEmpty());
}

// Answers what the test sets; throws on every read while failing.
class ScriptedBackend : public NetworkBackend {
 public:
  QString ssid;
  bool failing = false;
  // Served without going through serveAnswer, so the reason stays readable while reads are
  // failing.
  QString reason;

  QString getSSID() override { return serveAnswer(ssid); }
  QString getIPAddress() override { return serveAnswer(QStringLiteral("10.0.0.7")); }
  QString getMacAddress() override { return serveAnswer(QStringLiteral("11-22-33-44-55-66")); }
  // Goes through serveAnswer only so that it throws while failing; otherwise the text is not empty
  // and the answer is true.
  bool isConnectedToInternet() override { return !serveAnswer(QStringLiteral("yes")).isEmpty(); }
  QString unavailableReason() const override { return reason; }
  // Plays the platform's event on whichever thread calls it.
  void raise(bool isConnected) { raiseConnectivityChange(isConnected); }

 private:
  QString serveAnswer(const QString& value) const {
    if (failing) throw ConnectivityError("scripted failure");
    return value;
  }
};

// Members are initialised in the order declared, and that order matters: the raw pointer is taken
// before owned is moved into the monitor, and owned is null afterwards. The pointer is good for as
// long as the monitor lives.
struct ScriptedMonitor {
  std::unique_ptr<ScriptedBackend> owned = std::make_unique<ScriptedBackend>();
  ScriptedBackend* backend = owned.get();  // owned by monitor from here on
  WifiMonitor monitor{std::move(owned)};
};

TEST(ConnectivityFailureTest, FailingReadsAnswerFalseOrEmpty) {
  ScriptedMonitor s;
  s.backend->ssid = QStringLiteral("KBRIO-1");
  // One good read first, so the empty answers below show that old state was cleared, not that
  // there was none.
  s.monitor.check();
  ASSERT_TRUE(s.monitor.isWifiConnected());

  s.backend->failing = true;
  // This failing read must also drop what was known: the two checks after it see no connection and
  // no name.
  EXPECT_FALSE(s.monitor.isKubrioConnection());
  EXPECT_FALSE(s.monitor.isWifiConnected());
  EXPECT_TRUE(s.monitor.ssid().isEmpty());
  EXPECT_FALSE(s.monitor.isConnectedToInternet());
  EXPECT_TRUE(s.monitor.readMacAddress().isEmpty());
  EXPECT_TRUE(s.monitor.readIpAddress().text.isEmpty());
  EXPECT_TRUE(s.monitor.readSsid().isEmpty());

  s.monitor.check();
  EXPECT_FALSE(s.monitor.isWifiConnected());
}

TEST(ConnectivityChangeTest, EventChecksThenCallsBackAndSwallowsErrors) {
  ScriptedMonitor s;
  s.backend->raise(true);  // no callback yet: harmless

  std::vector<std::pair<bool, QString>> calls;
  s.monitor.setOnConnectivityChangeCallback(
      [&](bool isConnected) { calls.emplace_back(isConnected, s.monitor.ssid()); });
  s.backend->ssid = QStringLiteral("KBRIO-2");
  // The event's flag tells of the internet, not of Wi-Fi: after false the monitor still reports
  // Wi-Fi connected, because the backend has a name.
  s.backend->raise(false);
  // Exactly one call: the event raised before the callback was set is not kept for later.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].first);
  EXPECT_EQ(calls[0].second, QStringLiteral("KBRIO-2"));  // checked before the call
  EXPECT_TRUE(s.monitor.isWifiConnected());
  EXPECT_EQ(s.monitor.ipAddress().text, QStringLiteral("10.0.0.7"));

  // The handler's exception must not travel back into the backend that raised the event.
  s.monitor.setOnConnectivityChangeCallback([](bool) { throw std::runtime_error("handler"); });
  EXPECT_NO_THROW(s.backend->raise(true));
  s.backend->failing = true;
  // Now the read fails as well as the handler; the event must still leave the link down.
  EXPECT_NO_THROW(s.backend->raise(true));
  EXPECT_FALSE(s.monitor.isWifiConnected());
}

TEST(ConnectivityUnavailableTest, ReasonIsToldOnceWhenKnownOrWhenFound) {
  const QString reason = QStringLiteral("Não foi possível observar o Wi-Fi: teste.");
  // A reason known at the start is told as soon as the callback is set; one that appears later is
  // told by the next failing read.
  for (const bool knownBeforeInstall : {true, false}) {
    ScriptedMonitor s;
    s.backend->failing = true;
    if (knownBeforeInstall) s.backend->reason = reason;
    QStringList told;
    s.monitor.setOnUnavailableCallback([&](const QString& text) { told << text; });
    EXPECT_EQ(told.size(), knownBeforeInstall ? 1 : 0);

    s.backend->reason = reason;
    // Four more failing questions, yet the list still holds the reason once.
    for (int i = 0; i < 3; ++i) s.monitor.isKubrioConnection();
    s.monitor.isConnectedToInternet();
    EXPECT_EQ(told, QStringList{reason}) << knownBeforeInstall;
  }
}

}  // namespace
}  // namespace kubrio::link

namespace kubrio::link {
namespace {

// The platform's event and a failing read on a worker thread: both reach their callbacks once,
// on the thread that made the monitor, after it turns its event loop; never on the worker.
TEST(ConnectivityThreadTest, CallbacksComeOnTheMonitorsThread) {
  ScriptedMonitor s;
  s.backend->ssid = QStringLiteral("KBRIO-3");
  std::vector<QThread*> changes;
  QStringList told;
  std::vector<QThread*> toldOn;
  s.monitor.setOnConnectivityChangeCallback(
      [&](bool) { changes.push_back(QThread::currentThread()); });
  s.monitor.setOnUnavailableCallback([&](const QString& text) {
    told << text;
    toldOn.push_back(QThread::currentThread());
  });

  std::thread platform([&] {
    // Raised on the worker, so the monitor may only queue the callback for its own thread.
    s.backend->raise(true);
    s.backend->reason = QStringLiteral("Não foi possível observar o Wi-Fi: teste.");
    s.backend->failing = true;
    // The failing read is what makes the monitor look for a reason and hand it over.
    s.monitor.isKubrioConnection();
  });
  // After the join the worker no longer touches the backend or the lists, so this thread can read
  // them without a lock.
  platform.join();
  EXPECT_TRUE(changes.empty()) << "handed over, not run on the worker";
  EXPECT_TRUE(told.isEmpty());

  QCoreApplication::processEvents();
  // Comparing whole vectors checks two things at once: one call only, and on this thread.
  EXPECT_EQ(changes, std::vector<QThread*>{QThread::currentThread()});
  EXPECT_EQ(toldOn, std::vector<QThread*>{QThread::currentThread()});
  EXPECT_EQ(told.size(), 1);
}

// A hand-over still queued when the monitor goes is dropped with it.
TEST(ConnectivityThreadTest, QueuedEventDiesWithTheMonitor) {
  // Declared outside the block, so the counter outlives the monitor and could still record a late
  // call.
  int calls = 0;
  {
    ScriptedMonitor s;
    s.monitor.setOnConnectivityChangeCallback([&](bool) { ++calls; });
    std::thread platform([&] { s.backend->raise(true); });
    // The join ensures the event is already queued when the block ends and the monitor is
    // destroyed.
    platform.join();
  }
  // Gives a call that had survived the monitor its chance to run; without this the count would be
  // zero in either case.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kubrio::link
