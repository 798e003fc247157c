// The monitor read from worker threads (the firmware window's catalogue check) while change
// events arrive on the UI thread. Run under ThreadSanitizer with the "threads" label.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <atomic>

#include "link/UKubConnectivity.h"

namespace kubrio::link {
namespace {

// A fixed network whose change event the test raises by hand.
class FixedWithEvents : public TConnectivity {
 public:
  QString GetSSID() override { return QStringLiteral("KBRIO-1234"); }
  QString GetIPAddress() override { return QStringLiteral("127.0.0.1"); }
  QString GetMacAddress() override { return QStringLiteral("02-00-00-00-00-01"); }
  bool IsConnectedToInternet() override { return false; }
  void Raise(bool isConnected) { RaiseConnectivityChange(isConnected); }
};

TEST(ConnectivityThreadsTest, WorkersReadWhileEventsArrive) {
  auto owned = std::make_unique<FixedWithEvents>();
  FixedWithEvents* backend = owned.get();
  TKubConnectivity monitor(std::move(owned));
  std::atomic<int> callbacks{0};
  monitor.SetOnConnectivityChangeCallback([&](bool) { callbacks.fetch_add(1); });

  QThreadPool pool;
  std::atomic<int> kitAnswers{0};
  for (int worker = 0; worker < 4; ++worker) {
    pool.start([&] {
      for (int i = 0; i < 200; ++i) {
        if (monitor.IsKubrioConnection() && !monitor.IsConnectedToInternet() &&
            monitor.SSID() == QStringLiteral("KBRIO-1234")) {
          kitAnswers.fetch_add(1);
        }
      }
    });
  }
  for (int i = 0; i < 200; ++i) backend->Raise(i % 2 == 0);
  pool.waitForDone();

  EXPECT_EQ(kitAnswers.load(), 800);
  EXPECT_EQ(callbacks.load(), 200);
  EXPECT_TRUE(monitor.IsWifiConnected());
  EXPECT_EQ(monitor.IPAddress().AsString, QStringLiteral("127.0.0.1"));
}

}  // namespace
}  // namespace kubrio::link
