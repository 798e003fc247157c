// A machine without NetworkManager: first no system bus at all (the process' system bus address
// points at a socket that does not exist), then a bus on which NetworkManager is absent.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "link/NetworkManagerBackend.h"
#include "link/UKubConnectivity.h"
#include "link/fixtures/ConnectivityNmMock.h"

namespace kubrio::link {
namespace {

using testing::NmMock;

class NoSystemBusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            ("unix:path=" + FDir.filePath(QStringLiteral("no-such-bus"))).toUtf8());
  }

 private:
  QTemporaryDir FDir;
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NoSystemBusEnvironment);

// Everything reads false or empty, and the reason is told once however often the link is asked.
void ExpectQuietlyDown(TKubConnectivity& monitor, const QString& reason) {
  QStringList told;
  monitor.SetOnUnavailableCallback([&](const QString& text) { told << text; });
  for (int trigger = 0; trigger < 3; ++trigger) {
    EXPECT_FALSE(monitor.IsKubrioConnection());
    monitor.Check();
    EXPECT_FALSE(monitor.IsConnectedToInternet());
    EXPECT_TRUE(monitor.GetSSID().isEmpty());
    EXPECT_TRUE(monitor.GetMacAddress().isEmpty());
    EXPECT_TRUE(monitor.GetIPAddress().AsString.isEmpty());
    EXPECT_FALSE(monitor.IsWifiConnectedAt(QStringLiteral("KBRIO-1234")));
  }
  EXPECT_FALSE(monitor.IsWifiConnected());
  EXPECT_FALSE(monitor.IsNorvaneConnection());
  EXPECT_EQ(monitor.UnavailableReason(), reason);
  EXPECT_EQ(told, QStringList{reason});
}

TEST(ConnectivityNoNetworkManagerTest, NoSystemBus) {
  TKubConnectivity monitor(CreatePlatformConnectivity());
  ExpectQuietlyDown(
      monitor,
      QStringLiteral("Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível."));
}

TEST(ConnectivityNoNetworkManagerTest, BusWithoutNetworkManager) {
  if (QString missing = NmMock::MissingTools(); !missing.isEmpty()) {
    GTEST_SKIP() << "private D-Bus unavailable: " << missing.toStdString();
  }
  NmMock bus;
  QString error;
  ASSERT_TRUE(bus.StartBus(&error)) << error.toStdString();
  TKubConnectivity monitor(std::make_unique<NetworkManagerBackend>(bus.Control()));
  // The bus tells that nobody owns the name in answer to the first call made in the background.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.UnavailableReason().isEmpty(); }, 10000));
  ExpectQuietlyDown(
      monitor,
      QStringLiteral("Não foi possível observar o Wi-Fi: o NetworkManager não está disponível."));
}

}  // namespace
}  // namespace kubrio::link
