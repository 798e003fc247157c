// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor read from worker threads (the firmware window's catalogue check) while change
// events arrive on the UI thread. Run under ThreadSanitizer with the "threads" label.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <atomic>

#include "link/WifiMonitor.h"

namespace kubrio::link {
namespace {

// A fixed network whose change event the test raises by hand.
class FixedWithEvents : public NetworkBackend {
 public:
  QString getSSID() override { return QStringLiteral("KBRIO-1234"); }
  QString getIPAddress() override { return QStringLiteral("127.0.0.1"); }
  QString getMacAddress() override { return QStringLiteral("02-00-00-00-00-01"); }
  bool isConnectedToInternet() override { return false; }
  void raise(bool isConnected) { raiseConnectivityChange(isConnected); }
};

TEST(ConnectivityThreadsTest, WorkersReadWhileEventsArrive) {
  auto owned = std::make_unique<FixedWithEvents>();
  FixedWithEvents* backend = owned.get();
  WifiMonitor monitor(std::move(owned));
  std::atomic<int> callbacks{0};
  monitor.setOnConnectivityChangeCallback([&](bool) { callbacks.fetch_add(1); });

  QThreadPool pool;
  std::atomic<int> kitAnswers{0};
  for (int worker = 0; worker < 4; ++worker) {
    pool.start([&] {
      for (int i = 0; i < 200; ++i) {
        if (monitor.isKubrioConnection() && !monitor.isConnectedToInternet() &&
            monitor.ssid() == QStringLiteral("KBRIO-1234")) {
          kitAnswers.fetch_add(1);
        }
      }
    });
  }
  for (int i = 0; i < 200; ++i) backend->raise(i % 2 == 0);
  pool.waitForDone();

  EXPECT_EQ(kitAnswers.load(), 800);
  EXPECT_EQ(callbacks.load(), 200);
  EXPECT_TRUE(monitor.isWifiConnected());
  EXPECT_EQ(monitor.ipAddress().text, QStringLiteral("127.0.0.1"));
}

}  // namespace
}  // namespace kubrio::link
