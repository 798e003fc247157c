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
#include "link/NetworkManagerBackend.h"
#include "link/UKubConnectivity.h"
#include "link/fixtures/ConnectivityNmMock.h"

namespace kubrio::link {
namespace {

using kubrio::test::WaitUntil;
using testing::NmMock;
using namespace std::chrono_literals;

constexpr uint kFull = 4;
constexpr uint kLimited = 3;
constexpr uint kNone = 1;

// Stopped inside the test run, while the application object still exists.
std::unique_ptr<NmMock>& MockHolder() {
  static std::unique_ptr<NmMock> mock;
  return mock;
}
NmMock& Mock() { return *MockHolder(); }

QString& StartProblem() {
  static QString problem;
  return problem;
}

class NmMockEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartProblem() = NmMock::MissingTools();
    if (!StartProblem().isEmpty()) return;
    MockHolder() = std::make_unique<NmMock>();
    QString error;
    if (!Mock().StartBus(&error)) {
      StartProblem() = error;
      return;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", Mock().Address().toUtf8());
  }
  void TearDown() override { MockHolder().reset(); }
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NmMockEnvironment);

class ConnectivityNmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StartProblem().isEmpty()) {
      GTEST_SKIP() << "NetworkManager mock unavailable: " << StartProblem().toStdString();
    }
    QString error;
    ASSERT_TRUE(Mock().RestartNetworkManager(&error)) << error.toStdString();
  }

  // Events in arrival order, with whether each came on the UI thread.
  struct Event {
    bool isConnected;
    bool onUiThread;
  };

  std::unique_ptr<NetworkManagerBackend> MakeBackend() {
    auto backend = std::make_unique<NetworkManagerBackend>();
    backend->SetOnConnectivityChange([this](bool isConnected) {
      FEvents.push_back({isConnected, QThread::currentThread() == qApp->thread()});
    });
    return backend;
  }

  bool WaitForEvents(std::size_t count) {
    return QTest::qWaitFor([&] { return FEvents.size() >= count; }, 10000);
  }

  // The backend answers from what it reads in the background: its first answer takes a moment.
  static bool WaitForSSID(TConnectivity& backend, const QString& ssid) {
    return WaitUntil([&] { return backend.GetSSID() == ssid; }, 10s);
  }

  std::vector<Event> FEvents;
};

TEST_F(ConnectivityNmTest, ReadsTheJoinedWifiNetwork) {
  const QString active = Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  Mock().SetIp4Address(active, QStringLiteral("10.42.0.2"));
  auto backend = MakeBackend();

  ASSERT_TRUE(WaitForSSID(*backend, QStringLiteral("KBRIO-1234")));
  EXPECT_EQ(backend->GetIPAddress(), QStringLiteral("10.42.0.2"));
  EXPECT_EQ(backend->GetMacAddress(), QStringLiteral("11-22-33-44-55-66"));
  EXPECT_TRUE(backend->IsConnectedToInternet());
  EXPECT_TRUE(backend->UnavailableReason().isEmpty());
}

TEST_F(ConnectivityNmTest, MonitorOverTheSystemBusClassifiesTheNetwork) {
  Mock().SetIp4Address(Mock().JoinWifi(QStringLiteral("KBRIO-1234")), QStringLiteral("10.42.0.2"));
  TKubConnectivity monitor(CreatePlatformConnectivity());

  ASSERT_TRUE(WaitUntil([&] { return monitor.IsKubrioConnection(); }, 10s));
  EXPECT_EQ(monitor.SSID(), QStringLiteral("KBRIO-1234"));
  EXPECT_TRUE(monitor.IsWifiConnected());
  EXPECT_EQ(monitor.IPAddress().AsString, QStringLiteral("10.42.0.2"));
  EXPECT_EQ(monitor.IPAddress().AsValue, 0x02002A0Au);
  EXPECT_TRUE(monitor.IsWifiConnectedAt(QStringLiteral("KBRIO-1234")));
  EXPECT_TRUE(monitor.UnavailableReason().isEmpty());
}

TEST_F(ConnectivityNmTest, LeavingTheNetworkReadsNoSSID) {
  Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  TKubConnectivity monitor(CreatePlatformConnectivity());
  ASSERT_TRUE(WaitUntil([&] { return monitor.IsKubrioConnection(); }, 10s));

  Mock().LeaveWifi();

  ASSERT_TRUE(WaitUntil([&] { return !monitor.IsKubrioConnection(); }, 10s));
  EXPECT_TRUE(monitor.SSID().isEmpty());
  EXPECT_FALSE(monitor.IsWifiConnected());
  EXPECT_TRUE(monitor.GetSSID().isEmpty());
}

TEST_F(ConnectivityNmTest, ReachabilityFlipsRaiseOneEventEachOnTheUiThread) {
  Mock().JoinWifi(QStringLiteral("NRVAN-1"));
  auto backend = MakeBackend();
  ASSERT_TRUE(WaitForSSID(*backend, QStringLiteral("NRVAN-1")));

  Mock().SetConnectivity(kNone);
  ASSERT_TRUE(WaitForEvents(1));
  Mock().SetConnectivity(kLimited);  // still not full: no event
  Mock().SetConnectivity(kFull);
  ASSERT_TRUE(WaitForEvents(2));

  ASSERT_EQ(FEvents.size(), 2u);
  EXPECT_FALSE(FEvents[0].isConnected);
  EXPECT_TRUE(FEvents[1].isConnected);
  EXPECT_TRUE(FEvents[0].onUiThread && FEvents[1].onUiThread);
}

TEST_F(ConnectivityNmTest, NetworkChangeThatKeepsReachabilityRaisesNoEvent) {
  Mock().JoinWifi(QStringLiteral("Casa"));
  auto backend = MakeBackend();
  ASSERT_TRUE(WaitForSSID(*backend, QStringLiteral("Casa")));

  Mock().LeaveWifi();
  Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  Mock().SetConnectivity(kFull);  // re-announced, unchanged
  // Signals arrive in order: once this flip is seen, the changes above have been handled.
  Mock().SetConnectivity(kNone);
  ASSERT_TRUE(WaitForEvents(1));

  ASSERT_EQ(FEvents.size(), 1u);
  EXPECT_FALSE(FEvents[0].isConnected);
  EXPECT_EQ(backend->GetSSID(), QStringLiteral("KBRIO-1234"));
}

// The first answer, then each flip: the monitor has read the network before its callback runs.
TEST_F(ConnectivityNmTest, ChangeEventRefreshesTheMonitorBeforeItsCallback) {
  Mock().JoinWifi(QStringLiteral("NRVAN-LAB"));
  TKubConnectivity monitor(CreatePlatformConnectivity());
  std::vector<std::pair<bool, bool>> calls;  // (AIsConnected, IsNorvaneConnection at the time)
  monitor.SetOnConnectivityChangeCallback(
      [&](bool isConnected) { calls.emplace_back(isConnected, monitor.IsNorvaneConnection()); });
  ASSERT_TRUE(WaitUntil([&] { return calls.size() == 1; }, 10s));

  Mock().SetConnectivity(kLimited);
  ASSERT_TRUE(WaitUntil([&] { return calls.size() == 2; }, 10s));

  EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
  EXPECT_EQ(monitor.SSID(), QStringLiteral("NRVAN-LAB"));
}

// NetworkManager tells of a new access point on the Wi-Fi connection, and of a new name on that
// access point, only on those objects: the monitor follows both.
TEST_F(ConnectivityNmTest, ChangesOfTheWifiConnectionAndItsAccessPointArrive) {
  const QString home = Mock().JoinWifi(QStringLiteral("Casa"));
  Mock().JoinWifi(QStringLiteral("KBRIO-1234"));  // the first Wi-Fi connection stays the one read
  const QString kitAccessPoint = Mock().AccessPoint();
  TKubConnectivity monitor(CreatePlatformConnectivity());
  ASSERT_TRUE(WaitUntil([&] { return monitor.GetSSID() == QStringLiteral("Casa"); }, 10s));

  Mock().SetProperty(home, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                     QStringLiteral("SpecificObject"),
                     QVariant::fromValue(QDBusObjectPath(kitAccessPoint)));
  EXPECT_TRUE(WaitUntil([&] { return monitor.IsKubrioConnection(); }, 10s));

  Mock().SetProperty(kitAccessPoint, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                     QStringLiteral("Ssid"), QByteArray("NRVAN-9"));
  EXPECT_TRUE(WaitUntil([&] { return monitor.GetSSID() == QStringLiteral("NRVAN-9"); }, 10s));
}

// NetworkManager owns its name but answers nothing. A 10 ms timer stands for the window's
// repaints, and each beat asks the monitors what a menu selection or a repaint asks: one that
// knew the network before the hang keeps it, one started during the hang reports the link down,
// and no call holds the UI thread. Once NetworkManager answers again, its state and its changes
// arrive.
TEST_F(ConnectivityNmTest, HungNetworkManagerNeverBlocksTheUiThread) {
  static constexpr int kTimeoutMs = 200;
  auto makeMonitor = [] {
    return std::make_unique<TKubConnectivity>(
        std::make_unique<NetworkManagerBackend>(QDBusConnection::systemBus(), kTimeoutMs));
  };
  Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  const auto known = makeMonitor();
  ASSERT_TRUE(WaitUntil([&] { return known->IsKubrioConnection(); }, 10s));

  Mock().SetHung(true);
  QElapsedTimer clock;
  clock.start();
  const auto fresh = makeMonitor();
  int freshCallbacks = 0;
  fresh->SetOnConnectivityChangeCallback([&](bool) { ++freshCallbacks; });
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
    knownStayedUp = known->IsKubrioConnection() && knownStayedUp;
    freshCameUp = fresh->IsKubrioConnection() || freshCameUp;
    known->IsConnectedToInternet();
    fresh->Check();
    fresh->GetMacAddress();
    longestCall = std::max(longestCall, call.elapsed());
    lastBeat = clock.elapsed();
  });
  beat.start(10);
  // An observation window: several timeouts, and retries, of the calls made in the background.
  QTest::qWait(6 * kTimeoutMs);
  beat.stop();
  Mock().SetHung(false);

  EXPECT_LT(longestCall, 50);
  EXPECT_LT(longestGap, 150);
  EXPECT_TRUE(knownStayedUp);
  EXPECT_FALSE(freshCameUp);
  EXPECT_EQ(freshCallbacks, 0);

  // The first answer re-evaluates the link through the monitor's callback.
  ASSERT_TRUE(WaitUntil([&] { return freshCallbacks > 0; }, 10s));
  EXPECT_TRUE(fresh->IsKubrioConnection());
  Mock().LeaveWifi();
  EXPECT_TRUE(
      WaitUntil([&] { return !known->IsKubrioConnection() && !fresh->IsKubrioConnection(); }, 10s));
}

}  // namespace
}  // namespace kubrio::link
