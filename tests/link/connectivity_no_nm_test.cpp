// SPDX-License-Identifier: GPL-3.0-or-later
// A machine without NetworkManager: first no system bus at all (the process' system bus address
// points at a socket that does not exist), then a bus on which NetworkManager is absent.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "fixtures/MissingPeer.h"
#include "link/NetworkManagerBackend.h"
#include "link/WifiMonitor.h"
#include "link/fixtures/ConnectivityNmMock.h"

namespace kubrio::link {
namespace {

using testing::NmMock;

class NoSystemBusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            ("unix:path=" + dir_.filePath(QStringLiteral("no-such-bus"))).toUtf8());
  }

 private:
  QTemporaryDir dir_;
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NoSystemBusEnvironment);

// Everything reads false or empty, and the reason is told once however often the link is asked.
void expectQuietlyDown(WifiMonitor& monitor, const QString& reason) {
  QStringList told;
  monitor.setOnUnavailableCallback([&](const QString& text) { told << text; });
  for (int trigger = 0; trigger < 3; ++trigger) {
    EXPECT_FALSE(monitor.isKubrioConnection());
    monitor.check();
    EXPECT_FALSE(monitor.isConnectedToInternet());
    EXPECT_TRUE(monitor.readSsid().isEmpty());
    EXPECT_TRUE(monitor.readMacAddress().isEmpty());
    EXPECT_TRUE(monitor.readIpAddress().text.isEmpty());
  }
  EXPECT_FALSE(monitor.isWifiConnected());
  EXPECT_EQ(monitor.unavailableReason(), reason);
  EXPECT_EQ(told, QStringList{reason});
}

TEST(ConnectivityNoNetworkManagerTest, NoSystemBus) {
  WifiMonitor monitor(createPlatformConnectivity());
  expectQuietlyDown(
      monitor,
      QStringLiteral("Não foi possível observar o Wi-Fi: o D-Bus do sistema não está disponível."));
}

TEST(ConnectivityNoNetworkManagerTest, BusWithoutNetworkManager) {
  if (QString missing = NmMock::missingTools(); !missing.isEmpty()) {
    KUBRIO_PEER_MISSING("private D-Bus unavailable: " << missing.toStdString());
  }
  NmMock bus;
  QString error;
  ASSERT_TRUE(bus.startBus(&error)) << error.toStdString();
  WifiMonitor monitor(std::make_unique<NetworkManagerBackend>(bus.control()));
  // The bus tells that nobody owns the name in answer to the first call made in the background.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.unavailableReason().isEmpty(); }, 10000));
  expectQuietlyDown(
      monitor,
      QStringLiteral("Não foi possível observar o Wi-Fi: o NetworkManager não está disponível."));
}

}  // namespace
}  // namespace kubrio::link
