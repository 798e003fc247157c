// SPDX-License-Identifier: GPL-3.0-or-later
// The path preview's plan: step lists whose end pose is worked out by hand from the drive
// model's documented rule (0.30 m/s at speed 100, arc radius 0.15 m at curve 100), timed as the
// run sends them: the car moves from the drive frame to the stop frame, that is the drive
// frame's 100 ms pause plus the step's units of 0.864 s.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "labs/PathCases.h"
#include "labs/PathPlan.h"

namespace kubrio::labs {
namespace {

using test::PathCase;

class PathEndPose : public testing::TestWithParam<PathCase> {};

TEST_P(PathEndPose, IsTheOneWorkedOutByHand) {
  const PathCase& c = GetParam();
  const PathPlan plan(test::eventsOf(c.steps), drive::Floor(), link::Timing{});
  ASSERT_EQ(plan.steps().size(), c.steps.size());
  EXPECT_NEAR(plan.endPose().x, c.end.x, 1e-6);
  EXPECT_NEAR(plan.endPose().y, c.end.y, 1e-6);
  EXPECT_NEAR(plan.endTurnDeg(), c.endHeadingDeg, 1e-4);
  EXPECT_TRUE(plan.clampedOrders().empty());
}

INSTANTIATE_TEST_SUITE_P(Hand, PathEndPose, testing::ValuesIn(test::pathCases()),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return info.param.name;
                         });

TEST(PathPlan, EndIsDescribedInPortuguese) {
  const PathPlan plan(test::eventsOf(test::pathCases()[3].steps), drive::Floor(), link::Timing{});
  EXPECT_EQ(plan.endDescription(),
            QStringLiteral("O carro termina a 0,71 m da partida, virado 89° para a esquerda."));
  EXPECT_EQ(
      PathPlan().endDescription(),
      QStringLiteral("O carro termina a 0,00 m da partida, virado para o mesmo lado da partida."));
}

// A legacy database may hold values the editor never writes: they preview as the run sends
// them (cut to the packet's fields) and as the drive model takes them, and are named.
TEST(PathPlan, OutOfRangeStepsPreviewAsSentAndAreNamed) {
  std::vector<store::LabEvent> events = test::eventsOf({{link::FRENTE, 100, 100, 1},
                                                        {link::FRENTE, 150, 100, 1},
                                                        {link::FRENTE, 100, 100, 300},
                                                        {9, 100, 100, 1},
                                                        {link::FRENTE_ESQUERDA, 100, 20, 1}});
  const PathPlan plan(events, drive::Floor(), link::Timing{});
  EXPECT_EQ(plan.clampedOrders(), (std::vector<int>{2, 3, 4, 5}));
  // Speed 150 drives as 100: the same as step 1.
  EXPECT_EQ(plan.steps()[1].wheels, plan.steps()[0].wheels);
  // 300 units go out as 300 cut to 8 bits: 44.
  EXPECT_EQ(plan.steps()[2].sent.time, 44);
  EXPECT_EQ(plan.steps()[2].moving, std::chrono::milliseconds(100 + 44 * 864));
  // An unknown movement is a stop.
  EXPECT_TRUE(plan.steps()[3].wheels.still());
  // Curve 20 turns as the widest curve, 50.
  EXPECT_EQ(plan.steps()[4].wheels, drive::wheelsForDrive(link::FRENTE_ESQUERDA, 100, 50));
}

// The longest lab: 120 steps of 120 units, every movement, all of it previewed.
TEST(PathPlan, LongestLabPreviewsWhole) {
  const std::vector<store::LabEvent> events = test::longestLab();
  const PathPlan plan(events, drive::Floor(), link::Timing{});
  ASSERT_EQ(plan.steps().size(), 120u);
  const drive::Floor& floor = plan.floor();
  for (const PathStep& s : plan.steps()) {
    EXPECT_EQ(s.moving, std::chrono::milliseconds(100 + 120 * 864));
    EXPECT_EQ(s.points.empty(), s.wheels.still()) << s.order;
    for (const QPointF& p : s.points) ASSERT_TRUE(floor.onTable(p)) << s.order;
  }
  EXPECT_TRUE(std::isfinite(plan.endPose().x) && std::isfinite(plan.endPose().heading));
}

}  // namespace
}  // namespace kubrio::labs
