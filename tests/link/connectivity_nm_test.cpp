// The NetworkManager backend against python3-dbusmock's NetworkManager template, reached as the
// system bus. Qt keeps one system bus connection per process, so the mock is started once, before
// any test touches the bus; each test gets a fresh NetworkManager on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <vector>

#include "link/NetworkManagerBackend.h"
#include "link/UKubConnectivity.h"
#include "link/fixtures/ConnectivityNmMock.h"

namespace kubrio::link {
namespace {

using testing::NmMock;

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

  std::vector<Event> FEvents;
};

TEST_F(ConnectivityNmTest, ReadsTheJoinedWifiNetwork) {
  const QString active = Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  Mock().SetIp4Address(active, QStringLiteral("10.42.0.2"));
  auto backend = MakeBackend();

  EXPECT_EQ(backend->GetSSID(), QStringLiteral("KBRIO-1234"));
  EXPECT_EQ(backend->GetIPAddress(), QStringLiteral("10.42.0.2"));
  EXPECT_EQ(backend->GetMacAddress(), QStringLiteral("11-22-33-44-55-66"));
  EXPECT_TRUE(backend->IsConnectedToInternet());
  EXPECT_TRUE(backend->UnavailableReason().isEmpty());
}

TEST_F(ConnectivityNmTest, MonitorOverTheSystemBusClassifiesTheNetwork) {
  Mock().SetIp4Address(Mock().JoinWifi(QStringLiteral("KBRIO-1234")), QStringLiteral("10.42.0.2"));
  TKubConnectivity monitor(CreatePlatformConnectivity());

  EXPECT_TRUE(monitor.IsKubrioConnection());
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
  ASSERT_TRUE(monitor.IsKubrioConnection());

  Mock().LeaveWifi();

  EXPECT_FALSE(monitor.IsKubrioConnection());
  EXPECT_TRUE(monitor.SSID().isEmpty());
  EXPECT_FALSE(monitor.IsWifiConnected());
  EXPECT_TRUE(monitor.GetSSID().isEmpty());
}

TEST_F(ConnectivityNmTest, ReachabilityFlipsRaiseOneEventEachOnTheUiThread) {
  Mock().JoinWifi(QStringLiteral("NRVAN-1"));
  auto backend = MakeBackend();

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

TEST_F(ConnectivityNmTest, ChangeEventRefreshesTheMonitorBeforeItsCallback) {
  Mock().JoinWifi(QStringLiteral("NRVAN-LAB"));
  TKubConnectivity monitor(CreatePlatformConnectivity());
  std::vector<std::pair<bool, bool>> calls;  // (AIsConnected, IsNorvaneConnection at the time)
  monitor.SetOnConnectivityChangeCallback(
      [&](bool isConnected) { calls.emplace_back(isConnected, monitor.IsNorvaneConnection()); });

  Mock().SetConnectivity(kLimited);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 10000));

  EXPECT_FALSE(calls[0].first);
  EXPECT_TRUE(calls[0].second);
  EXPECT_EQ(monitor.SSID(), QStringLiteral("NRVAN-LAB"));
}

TEST_F(ConnectivityNmTest, HungNetworkManagerAnswersNothingAfterTheTimeout) {
  Mock().JoinWifi(QStringLiteral("KBRIO-1234"));
  TKubConnectivity monitor(
      std::make_unique<NetworkManagerBackend>(QDBusConnection::systemBus(), /*timeoutMs=*/200));
  ASSERT_TRUE(monitor.IsKubrioConnection());

  Mock().SetHung(true);
  EXPECT_FALSE(monitor.IsKubrioConnection());
  EXPECT_FALSE(monitor.IsConnectedToInternet());
  EXPECT_TRUE(monitor.SSID().isEmpty());
  EXPECT_TRUE(monitor.UnavailableReason().isEmpty());  // slow is not absent
  Mock().SetHung(false);

  EXPECT_TRUE(monitor.IsKubrioConnection());
}

}  // namespace
}  // namespace kubrio::link
