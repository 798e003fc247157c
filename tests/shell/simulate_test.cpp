// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "link/KitLink.h"
#include "shell/KitSimulator.h"
#include "shell/MainWindow.h"
#include "store/DataModule.h"

namespace kubrio {
namespace {

using namespace std::chrono_literals;

// What the simulator reported after each frame: the "kit" object of its JSON lines.
class Reports {
 public:
  explicit Reports(shell::KitSimulator& sim) {
    QObject::connect(&sim, &shell::KitSimulator::reported, [this](const QString& line) {
      kits_.push_back(QJsonDocument::fromJson(line.toUtf8()).object()[u"kit"].toObject());
    });
  }
  // Waits for a report from index `from` on that `match` accepts; returns it (empty if none).
  QJsonObject waitFor(std::size_t from, const std::function<bool(const QJsonObject&)>& match) {
    QJsonObject found;
    test::waitUntil(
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
  std::size_t count() const { return kits_.size(); }

 private:
  std::vector<QJsonObject> kits_;
};

// kitsim comes in a package of its own: without it the user is told which one to install.
TEST(simulate, MissingSimulatorNamesItsPackage) {
  QTemporaryDir dir;
  shell::KitSimulator simulator;
  const QString program = dir.filePath(QStringLiteral("kitsim"));
  EXPECT_EQ(
      simulator.start(program, test::loopbackKit(test::freeLoopbackPort())),
      QStringLiteral("Simulador não encontrado: %1. Instale o pacote kubrio-sim.").arg(program));
}

TEST(simulate, ForwardHeldForOneSecondMovesTheSimulatedCarForward) {
  QApplication::setQuitOnLastWindowClosed(false);
  const link::KitAddress kit = test::loopbackKit(test::freeLoopbackPort());
  shell::KitSimulator simulator;
  Reports reports(simulator);
  ASSERT_EQ(simulator.start(QStringLiteral(KITSIM_PATH), kit, {QStringLiteral("--mute")}),
            QString());
  ASSERT_TRUE(test::waitUntil([&] { return shell::KitSimulator::isPortTaken(kit); }, 10s));

  QTemporaryDir dir;
  shell::MainWindowOptions options;
  options.refreshLinkAfterShow = true;
  options.slide = 0ms;
  auto db = std::make_unique<store::DataModule>(dir.path().toStdString());
  link::KitLink kitLink(kit, link::Timing{}, nullptr, QStringLiteral("KBRIO-SIM"));
  auto main = std::make_unique<shell::MainWindow>(kitLink, db.get(), options);
  main->show();

  main->openMenuEntry(shell::EXPLORADOR);
  ASSERT_FALSE(reports
                   .waitFor(0,
                            [](const QJsonObject& k) {
                              return k[u"activity_name"] == QStringLiteral("KBRIO_EXPLORADOR");
                            })
                   .isEmpty());
  main->findChild<QAbstractButton*>(QStringLiteral("SwCarStart"))->click();
  const QJsonObject started = reports.waitFor(0, [](const QJsonObject& k) {
    return k[u"car_mode_name"] == QStringLiteral("MCAR_MODE_MANUAL");
  });
  ASSERT_FALSE(started.isEmpty());

  auto* forward = main->findChild<QAbstractButton*>(QStringLiteral("BtFrente"));
  const std::size_t pressedAt = reports.count();
  QTest::mousePress(forward, Qt::LeftButton);
  test::FrameReceiver::pump(1s);
  QTest::mouseRelease(forward, Qt::LeftButton);
  const QJsonObject moving = reports.waitFor(
      pressedAt, [](const QJsonObject& k) { return k[u"move_name"] == QStringLiteral("FRENTE"); });
  ASSERT_FALSE(moving.isEmpty());
  const std::size_t movingAt = reports.count();
  const QJsonObject stopped = reports.waitFor(movingAt - 1, [](const QJsonObject& k) {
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
  simulator.stop();
  EXPECT_FALSE(simulator.running());
}

}  // namespace
}  // namespace kubrio
