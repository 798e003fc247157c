// `kubrio --simulate` end to end, composed as main.cpp composes it: the main screen on a fixed
// "KBRIO-SIM" network, sending to the real kitsim with its window, both on loopback.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <vector>

#include "fixtures/FrameReceiver.h"
#include "fixtures/KitLinkRig.h"
#include "shell/KitSimulator.h"
#include "shell/UMain.h"
#include "store/UFormDatabase.h"

namespace kubrio {
namespace {

using namespace std::chrono_literals;

// What the simulator reported after each frame: the "kit" object of its JSON lines.
class Reports {
 public:
  explicit Reports(shell::KitSimulator& sim) {
    QObject::connect(&sim, &shell::KitSimulator::Reported, [this](const QString& line) {
      kits_.push_back(QJsonDocument::fromJson(line.toUtf8()).object()[u"kit"].toObject());
    });
  }
  // Waits for a report from index `from` on that `match` accepts; returns it (empty if none).
  QJsonObject WaitFor(std::size_t from, const std::function<bool(const QJsonObject&)>& match) {
    QJsonObject found;
    test::WaitUntil(
        [&] {
          for (std::size_t i = from; i < kits_.size(); ++i) {
            if (match(kits_[i])) {
              found = kits_[i];
              return true;
            }
          }
          return false;
        },
        10s);
    return found;
  }
  std::size_t Count() const { return kits_.size(); }

 private:
  std::vector<QJsonObject> kits_;
};

TEST(Simulate, ForwardHeldForOneSecondMovesTheSimulatedCarForward) {
  QApplication::setQuitOnLastWindowClosed(false);
  const link::KitAddress kit = test::LoopbackKit(test::FreeLoopbackPort());
  shell::KitSimulator simulator;
  Reports reports(simulator);
  ASSERT_EQ(simulator.Start(QStringLiteral(KITSIM_PATH), kit, {QStringLiteral("--mute")}),
            QString());
  ASSERT_TRUE(test::WaitUntil([&] { return shell::KitSimulator::IsPortTaken(kit); }, 10s));

  QTemporaryDir dir;
  shell::TFMainOptions options;
  options.kit = kit;
  options.fixedSsid = QStringLiteral("KBRIO-SIM");
  options.refreshLinkAfterShow = true;
  options.slide = 0ms;
  auto db = std::make_unique<store::TDMdatabase>(dir.path().toStdString());
  auto main = std::make_unique<shell::TFMain>(std::move(options));
  main->AttachDataModule(db.get());
  main->show();

  main->LVMenuItemClickEx(shell::EXPLORADOR);
  ASSERT_FALSE(reports
                   .WaitFor(0,
                            [](const QJsonObject& k) {
                              return k[u"activity_name"] == QStringLiteral("KBRIO_EXPLORADOR");
                            })
                   .isEmpty());
  main->findChild<QAbstractButton*>(QStringLiteral("SwCarStart"))->click();
  const QJsonObject started = reports.WaitFor(0, [](const QJsonObject& k) {
    return k[u"car_mode_name"] == QStringLiteral("MCAR_MODE_MANUAL");
  });
  ASSERT_FALSE(started.isEmpty());

  auto* forward = main->findChild<QAbstractButton*>(QStringLiteral("BtFrente"));
  const std::size_t pressedAt = reports.Count();
  QTest::mousePress(forward, Qt::LeftButton);
  test::FrameReceiver::Pump(1s);
  QTest::mouseRelease(forward, Qt::LeftButton);
  const QJsonObject moving = reports.WaitFor(
      pressedAt, [](const QJsonObject& k) { return k[u"move_name"] == QStringLiteral("FRENTE"); });
  ASSERT_FALSE(moving.isEmpty());
  const std::size_t movingAt = reports.Count();
  const QJsonObject stopped = reports.WaitFor(movingAt - 1, [](const QJsonObject& k) {
    return k[u"move_name"] == QStringLiteral("PARADO");
  });
  ASSERT_FALSE(stopped.isEmpty());

  // About a second at full speed, 0.3 m/s, straight ahead (+x from the start).
  const double dx = stopped[u"x"].toDouble() - started[u"x"].toDouble();
  EXPECT_GT(dx, 0.2) << "moved " << dx << " m";
  EXPECT_LT(dx, 0.45) << "moved " << dx << " m";
  EXPECT_NEAR(stopped[u"y"].toDouble(), started[u"y"].toDouble(), 0.005);
  EXPECT_NEAR(stopped[u"heading_deg"].toDouble(), 0.0, 0.5);

  main.reset();
  simulator.Stop();
  EXPECT_FALSE(simulator.Running());
}

}  // namespace
}  // namespace kubrio
