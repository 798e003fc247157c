// SPDX-License-Identifier: GPL-3.0-or-later
// At true time: a stopped car's stop packets never come closer than 100 ms, and the idle loop
// ticks every 10 ms.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "ShellHarness.h"

namespace kubrio::test {
namespace {

TEST(TrueTimeTest, FramePacingAndLoopInterval) {
  ShellHarness h(QStringLiteral("KBRIO-T"), link::Timing{});
  h.show();
  h.network->raise(true);

  // Idle on the menu: the loop ticks at its interval (never faster).
  QSignalSpy ticks(&h.main->loop(), &link::ControlLoop::ticked);
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(300);
  const double idleTicks = ticks.count();
  const double elapsed = clock.elapsed();
  EXPECT_LE(idleTicks, elapsed / 10.0 + 1);
  EXPECT_GE(idleTicks, elapsed / 10.0 / 3) << "far fewer ticks than one per 10 ms";

  h.main->carPage();  // built before the stand-in car, since the page publishes its own idle one
  StoppedCar car(h.S());
  h.S().carTarget = &car;
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);
  ASSERT_TRUE(h.kit.waitFor(8, std::chrono::seconds(3)));
  h.S().carTarget = nullptr;
  const auto frames = h.kit.frames();
  EXPECT_EQ(frames[0].cmd(), link::CMD_CONTEXT);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].cmd(), link::CMD_CAR);
    EXPECT_GE(frames[i].at - frames[i - 1].at, std::chrono::milliseconds(100)) << i;
  }
}

}  // namespace
}  // namespace kubrio::test
