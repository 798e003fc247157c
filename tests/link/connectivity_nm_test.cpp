// SPDX-License-Identifier: GPL-3.0-or-later
// The NetworkManager backend against python3-dbusmock's NetworkManager template, reached as the
// system bus. Qt keeps one system bus connection per process, so the mock is started once, before
// any test touches the bus; each test gets a fresh NetworkManager on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "fixtures/FrameReceiver.h"
#include "fixtures/MissingPeer.h"
#include "link/NetworkManagerBackend.h"
#include "link/WifiMonitor.h"
#include "link/fixtures/ConnectivityNmMock.h"

namespace kubrio::link {
namespace {

using kubrio::test::waitUntil;
using testing::NmMock;
using namespace std::chrono_literals;

constexpr uint kFull = 4;
constexpr uint kLimited = 3;
constexpr uint kNone = 1;

// Stopped inside the test run, while the application object still exists.
std::unique_ptr<NmMock>& mockHolder() {
  static std::unique_ptr<NmMock> mock;
  return mock;
}
NmMock& mock() { return *mockHolder(); }

QString& startProblem() {
  static QString problem;
  return problem;
}

class NmMockEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    startProblem() = NmMock::missingTools();
    if (!startProblem().isEmpty()) return;
    mockHolder() = std::make_unique<NmMock>();
    QString error;
    if (!mock().startBus(&error)) {
      startProblem() = error;
      return;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", mock().address().toUtf8());
  }
  void TearDown() override { mockHolder().reset(); }
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NmMockEnvironment);

class ConnectivityNmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!startProblem().isEmpty()) {
      KUBRIO_PEER_MISSING("NetworkManager mock unavailable: " << startProblem().toStdString());
    }
    QString error;
    ASSERT_TRUE(mock().restartNetworkManager(&error)) << error.toStdString();
  }

  // Events in arrival order, with whether each came on the UI thread.
  struct Event {
    bool isConnected;
    bool onUiThread;
  };

  std::unique_ptr<NetworkManagerBackend> makeBackend() {
    auto backend = std::make_unique<NetworkManagerBackend>();
    backend->setOnConnectivityChange([this](bool isConnected) {
      events_.push_back({isConnected, QThread::currentThread() == qApp->thread()});
    });
    return backend;
  }

  bool waitForEvents(std::size_t count) {
    return QTest::qWaitFor([&] { return events_.size() >= count; }, 10000);
  }

  // The backend answers from what it reads in the background: its first answer takes a moment.
  static bool waitForSSID(NetworkBackend& backend, const QString& ssid) {
    return waitUntil([&] { return backend.getSSID() == ssid; }, 10s);
  }

  std::vector<Event> events_;
};

TEST_F(ConnectivityNmTest, ReadsTheJoinedWifiNetwork) {
  const QString active = mock().joinWifi(QStringLiteral("KBRIO-1234"));
  mock().setIp4Address(active, QStringLiteral("10.42.0.2"));
  auto backend = makeBackend();

  ASSERT_TRUE(waitForSSID(*backend, QStringLiteral("KBRIO-1234")));
  EXPECT_EQ(backend->getIPAddress(), QStringLiteral("10.42.0.2"));
  EXPECT_EQ(backend->getMacAddress(), QStringLiteral("11-22-33-44-55-66"));
  EXPECT_TRUE(backend->isConnectedToInternet());
  EXPECT_TRUE(backend->unavailableReason().isEmpty());
}

TEST_F(ConnectivityNmTest, MonitorOverTheSystemBusClassifiesTheNetwork) {
  mock().setIp4Address(mock().joinWifi(QStringLiteral("KBRIO-1234")), QStringLiteral("10.42.0.2"));
  WifiMonitor monitor(createPlatformConnectivity());

  ASSERT_TRUE(waitUntil([&] { return monitor.isKubrioConnection(); }, 10s));
  EXPECT_EQ(monitor.ssid(), QStringLiteral("KBRIO-1234"));
  EXPECT_TRUE(monitor.isWifiConnected());
  EXPECT_EQ(monitor.ipAddress().text, QStringLiteral("10.42.0.2"));
  EXPECT_EQ(monitor.ipAddress().value, 0x02002A0Au);
  EXPECT_TRUE(monitor.unavailableReason().isEmpty());
}

TEST_F(ConnectivityNmTest, LeavingTheNetworkReadsNoSSID) {
  mock().joinWifi(QStringLiteral("KBRIO-1234"));
  WifiMonitor monitor(createPlatformConnectivity());
  ASSERT_TRUE(waitUntil([&] { return monitor.isKubrioConnection(); }, 10s));

  mock().leaveWifi();

  ASSERT_TRUE(waitUntil([&] { return !monitor.isKubrioConnection(); }, 10s));
  EXPECT_TRUE(monitor.ssid().isEmpty());
  EXPECT_FALSE(monitor.isWifiConnected());
  EXPECT_TRUE(monitor.readSsid().isEmpty());
}

TEST_F(ConnectivityNmTest, ReachabilityFlipsRaiseOneEventEachOnTheUiThread) {
  mock().joinWifi(QStringLiteral("NRVAN-1"));
  auto backend = makeBackend();
  ASSERT_TRUE(waitForSSID(*backend, QStringLiteral("NRVAN-1")));

  mock().setConnectivity(kNone);
  ASSERT_TRUE(waitForEvents(1));
  mock().setConnectivity(kLimited);  // still not full: no event
  mock().setConnectivity(kFull);
  ASSERT_TRUE(waitForEvents(2));

  ASSERT_EQ(events_.size(), 2u);
  EXPECT_FALSE(events_[0].isConnected);
  EXPECT_TRUE(events_[1].isConnected);
  EXPECT_TRUE(events_[0].onUiThread && events_[1].onUiThread);
}

TEST_F(ConnectivityNmTest, NetworkChangeThatKeepsReachabilityRaisesNoEvent) {
  mock().joinWifi(QStringLiteral("Casa"));
  auto backend = makeBackend();
  ASSERT_TRUE(waitForSSID(*backend, QStringLiteral("Casa")));

  mock().leaveWifi();
  mock().joinWifi(QStringLiteral("KBRIO-1234"));
  mock().setConnectivity(kFull);  // re-announced, unchanged
  // Signals arrive in order: once this flip is seen, the changes above have been handled.
  mock().setConnectivity(kNone);
  ASSERT_TRUE(waitForEvents(1));

  ASSERT_EQ(events_.size(), 1u);
  EXPECT_FALSE(events_[0].isConnected);
  EXPECT_EQ(backend->getSSID(), QStringLiteral("KBRIO-1234"));
}

// The first answer, then each flip: the monitor has read the network before its callback runs.
TEST_F(ConnectivityNmTest, ChangeEventRefreshesTheMonitorBeforeItsCallback) {
  mock().joinWifi(QStringLiteral("NRVAN-LAB"));
  WifiMonitor monitor(createPlatformConnectivity());
  std::vector<std::pair<bool, QString>> calls;  // (connected, the network's name at the time)
  monitor.setOnConnectivityChangeCallback(
      [&](bool isConnected) { calls.emplace_back(isConnected, monitor.ssid()); });
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 1; }, 10s));

  mock().setConnectivity(kLimited);
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }, 10s));

  const QString lab = QStringLiteral("NRVAN-LAB");
  EXPECT_EQ(calls, (std::vector<std::pair<bool, QString>>{{true, lab}, {false, lab}}));
  EXPECT_EQ(monitor.ssid(), QStringLiteral("NRVAN-LAB"));
}

// NetworkManager tells of a new access point on the Wi-Fi connection, and of a new name on that
// access point, only on those objects: the monitor follows both.
TEST_F(ConnectivityNmTest, ChangesOfTheWifiConnectionAndItsAccessPointArrive) {
  const QString home = mock().joinWifi(QStringLiteral("Casa"));
  mock().joinWifi(QStringLiteral("KBRIO-1234"));  // the first Wi-Fi connection stays the one read
  const QString kitAccessPoint = mock().accessPoint();
  WifiMonitor monitor(createPlatformConnectivity());
  ASSERT_TRUE(waitUntil([&] { return monitor.readSsid() == QStringLiteral("Casa"); }, 10s));

  mock().setProperty(home, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                     QStringLiteral("SpecificObject"),
                     QVariant::fromValue(QDBusObjectPath(kitAccessPoint)));
  EXPECT_TRUE(waitUntil([&] { return monitor.isKubrioConnection(); }, 10s));

  mock().setProperty(kitAccessPoint, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                     QStringLiteral("Ssid"), QByteArray("NRVAN-9"));
  EXPECT_TRUE(waitUntil([&] { return monitor.readSsid() == QStringLiteral("NRVAN-9"); }, 10s));
}

// NetworkManager owns its name but answers nothing. A 10 ms timer stands for the window's
// repaints, and each beat asks the monitors what a menu selection or a repaint asks: one that
// knew the network before the hang keeps it, one started during the hang reports the link down,
// and no call holds the UI thread. Once NetworkManager answers again, its state and its changes
// arrive.
TEST_F(ConnectivityNmTest, HungNetworkManagerNeverBlocksTheUiThread) {
  static constexpr int kTimeoutMs = 200;
  auto makeMonitor = [] {
    return std::make_unique<WifiMonitor>(
        std::make_unique<NetworkManagerBackend>(QDBusConnection::systemBus(), kTimeoutMs));
  };
  mock().joinWifi(QStringLiteral("KBRIO-1234"));
  const auto known = makeMonitor();
  ASSERT_TRUE(waitUntil([&] { return known->isKubrioConnection(); }, 10s));

  mock().setHung(true);
  QElapsedTimer clock;
  clock.start();
  const auto fresh = makeMonitor();
  int freshCallbacks = 0;
  fresh->setOnConnectivityChangeCallback([&](bool) { ++freshCallbacks; });
  qint64 longestCall = clock.elapsed();
  qint64 longestGap = 0;
  qint64 lastBeat = clock.elapsed();
  bool knownStayedUp = true;
  bool freshCameUp = false;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - lastBeat);
    QElapsedTimer call;
    call.start();
    knownStayedUp = known->isKubrioConnection() && knownStayedUp;
    freshCameUp = fresh->isKubrioConnection() || freshCameUp;
    known->isConnectedToInternet();
    fresh->check();
    fresh->readMacAddress();
    longestCall = std::max(longestCall, call.elapsed());
    lastBeat = clock.elapsed();
  });
  beat.start(10);
  // An observation window: several timeouts, and retries, of the calls made in the background.
  QTest::qWait(6 * kTimeoutMs);
  beat.stop();
  mock().setHung(false);

  EXPECT_LT(longestCall, 50);
  EXPECT_LT(longestGap, 150);
  EXPECT_TRUE(knownStayedUp);
  EXPECT_FALSE(freshCameUp);
  EXPECT_EQ(freshCallbacks, 0);

  // The first answer re-evaluates the link through the monitor's callback.
  ASSERT_TRUE(waitUntil([&] { return freshCallbacks > 0; }, 10s));
  EXPECT_TRUE(fresh->isKubrioConnection());
  mock().leaveWifi();
  EXPECT_TRUE(
      waitUntil([&] { return !known->isKubrioConnection() && !fresh->isKubrioConnection(); }, 10s));
}

}  // namespace
}  // namespace kubrio::link
