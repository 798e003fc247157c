// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonObject>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "KitModel.h"
#include "fixtures/CaseName.h"
#include "kitsim/KitFrames.h"
#include "link/FrameDecoder.h"

namespace kubrio::kitsim {
namespace {

namespace kit = test::kit;

// A raw frame and the model time in milliseconds at which it arrives. The frame is kept undecoded
// so that damaged ones can be fed in as well.
struct Step {
  qint64 atMs;
  QByteArray frame;
};

// What a case checks after its frames; unset fields are not checked. Positions in metres.
struct Expect {
  // Heading grows to the left, counter-clockwise, so a right turn from the start pose ends
  // negative.
  std::optional<double> x{}, y{}, headingDeg{};
  std::optional<bool> moving{};
  // Leaving a field unset differs from expecting 0: buzzerHz 0 demands silence and led 0 demands
  // that no LED event is playing. The motor's sign is its direction, -1 for backwards.
  std::optional<int> carMode{}, claw{}, arm{}, buzzerHz{}, led{}, motor{};
  std::optional<bool> ledLit{};
};

// The state is read once, at checkAtMs, which lies after the last step, so each row also tests
// what the model does on its own after the final frame.
struct ModelCase {
  const char* name;
  std::vector<Step> steps;
  qint64 checkAtMs;
  Expect expect;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// The car starts on the lower straight of the line, heading along +x.
const Pose kStart = Floor().startPose();
// Wide enough for rounding in the model's motion, yet far below the 0.15 m and more that the
// driving cases cover.
constexpr double kMetre = 1e-3;  // positions agree to a millimetre
constexpr double kDegree = 0.1;

double deg(double rad) { return rad * 180 / std::numbers::pi; }

// Sends each frame through the real decoder, in list order, then lets the model run on to the
// given time. Frames with the same time therefore take effect in the order written, which matters
// where a mode has to be set before a drive.
void feed(KitModel& model, const std::vector<Step>& steps, qint64 until) {
  for (const Step& s : steps) model.apply(link::decodeFrame(s.frame), s.atMs);
  model.advanceTo(until);
}

template <typename T>
void near(const std::optional<T>& want, double got, double tolerance, const char* what) {
  if (want) {
    EXPECT_NEAR(got, *want, tolerance) << what;
  }
}
// Two type parameters, so that an optional int can be compared with whatever type the model's
// getter returns.
template <typename T, typename U>
void same(const std::optional<T>& want, U got, const char* what) {
  if (want) {
    EXPECT_EQ(got, *want) << what;
  }
}

class ModelTable : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelTable, StateAfterFrames) {
  const ModelCase& c = GetParam();
  KitModel model;
  feed(model, c.steps, c.checkAtMs);
  const Expect& e = c.expect;
  const Pose& pose = model.carPose();
  near(e.x, pose.x, kMetre, "x");
  near(e.y, pose.y, kMetre, "y");
  near(e.headingDeg, deg(pose.heading), kDegree, "heading");
  // Taken from the wheels and not from the position, so it tells whether the car is moving at this
  // instant, not whether it has moved.
  same(e.moving, !model.wheels().still(), "moving");
  same(e.carMode, model.carMode(), "car mode");
  same(e.claw, model.claw(), "claw");
  same(e.arm, model.arm(), "arm");
  same(e.buzzerHz, model.buzzerHz(), "buzzer");
  same(e.led, model.ledState().device, "LED");
  same(e.ledLit, model.ledState().lit, "LED lit");
  same(e.motor, model.motorDirection(), "motor");
}

// Explorer context, then car mode 2, which the JSON test below names MCAR_MODE_MANUAL. Both are at
// time 0 and precede any drive frame.
const std::vector<Step> kManual = {{0, kit::context(link::KBRIO_EXPLORADOR)}, {0, kit::mode(2)}};

// Works on a copy of the prefix, so the rows cannot affect each other.
std::vector<Step> manual(std::vector<Step> more) {
  std::vector<Step> steps = kManual;
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// A buzzer note of 500 ms at 1060 Hz, then the red LED steadily on for 1000 ms.
std::vector<Step> buzzerThenLed(uint8_t playMode) {
  // Events are only stored until the play frame at 100 ms starts them. The note then runs from 100
  // to 600 and the LED from 600 to 1600. A check at 300 hears the note, one at 700 sees the LED,
  // and at 1700 play mode 2 has ended while mode 3 is 100 ms into its second round.
  return {{0, kit::LabEvent(1, 2, 500, 1060)},
          {0, kit::LabEvent(2, 3, 1000, 16)},
          {100, kit::labPlay(playMode)}};
}

// Forward-left for 1 s at speed 100, curve 100: an arc of radius 0.15 m at 0.3 m/s, 2 rad.
const double kArcRad = 2.0;

// Speed 100 is 0.3 m/s and scales down evenly, so 50 covers 0.15 m in a second. Doubling the curve
// halves the radius: at 200 it is 0.075 m, and half a second (0.15 m) already turns 2 rad. An arc
// of radius r ends r·sin(angle) ahead and r·(1 - cos(angle)) to the side. The servo row carries an
// arm angle of 200 in the claw frame, which must be ignored, and the garbage row must leave the
// claw at its initial 90 and the car without a mode.
INSTANTIATE_TEST_SUITE_P(
    frames, ModelTable,
    ::testing::Values(
        ModelCase{"forward_1s_then_stop_moves_straight",
                  manual({{0, kit::drive(2, 100, 100)}, {1000, kit::drive(0, 100, 100)}}),
                  3000,
                  {.x = kStart.x + 0.30, .y = kStart.y, .headingDeg = 0, .moving = false}},
        ModelCase{"lost_stop_packet_keeps_driving", manual({{0, kit::drive(2, 100, 100)}}), 2000,
                  {.x = kStart.x + 0.60, .y = kStart.y, .moving = true}},
        ModelCase{"backwards_at_half_speed", manual({{0, kit::drive(1, 50, 100)}}), 1000,
                  {.x = kStart.x - 0.15, .y = kStart.y, .headingDeg = 0}},
        ModelCase{"forward_left_turns_left_on_an_arc",
                  manual({{0, kit::drive(5, 100, 100)}, {1000, kit::drive(0, 100, 100)}}), 1500,
                  {.x = kStart.x + 0.15 * std::sin(kArcRad),
                   .y = kStart.y + 0.15 * (1 - std::cos(kArcRad)),
                   .headingDeg = deg(kArcRad),
                   .moving = false}},
        ModelCase{"higher_curve_turns_tighter_to_the_right",
                  manual({{0, kit::drive(6, 100, 200)}}), 500,
                  {.x = kStart.x + 0.075 * std::sin(kArcRad),
                   .y = kStart.y - 0.075 * (1 - std::cos(kArcRad)),
                   .headingDeg = -deg(kArcRad)}},
        ModelCase{"back_left_swings_the_tail_left", manual({{0, kit::drive(3, 100, 100)}}), 1000,
                  {.x = kStart.x - 0.15 * std::sin(kArcRad),
                   .y = kStart.y + 0.15 * (1 - std::cos(kArcRad)),
                   .headingDeg = -deg(kArcRad)}},
        ModelCase{"stopped_car_ignores_drive_packets",
                  {{0, kit::carStop()}, {0, kit::drive(2, 100, 100)}}, 1000,
                  {.x = kStart.x, .moving = false, .carMode = 1}},
        ModelCase{"drive_without_any_mode_frame_moves", {{0, kit::drive(2, 100, 100)}}, 1000,
                  {.x = kStart.x + 0.30}},
        ModelCase{"intelligent_context_keeps_the_car_still",
                  {{0, kit::context(link::KBRIO_INTELIGENTE)},
                   {0, kit::mode(2)},
                   {0, kit::drive(2, 100, 100)}},
                  1000, {.x = kStart.x, .moving = false}},
        ModelCase{"motor_lab_turns_the_motor_not_the_car",
                  {{0, kit::context(link::KBRIO_LABMOTOR)},
                   {0, kit::mode(2)},
                   {0, kit::drive(1, 50, 0)}},
                  1000, {.x = kStart.x, .moving = false, .motor = -1}},
        ModelCase{"servo_frames_set_the_named_angle_only",
                  {{0, kit::mode(0)},
                   {0, kit::servo(link::SERVO_SUB_CLAW, 120, 200)},
                   {100, kit::servo(link::SERVO_SUB_ARM, 120, 45)}},
                  200, {.carMode = 0, .claw = 120, .arm = 45}},
        ModelCase{"garbage_changes_nothing",
                  {{0, kit::badCrc(kit::drive(2, 100, 100))},
                   {0, kit::badCrc(kit::mode(1))},
                   {0, kit::built(9, 0, {1})},
                   {0, QByteArray::fromHex("0200020064")},
                   {0, kit::badCrc(kit::servo(link::SERVO_SUB_CLAW, 130, 20))}},
                  1000,
                  {.x = kStart.x, .moving = false, .carMode = KitModel::kNoCarMode, .claw = 90}},
        ModelCase{"buzzer_event_sounds_its_note", buzzerThenLed(2), 300,
                  {.buzzerHz = 1060, .led = 0}},
        ModelCase{"led_event_follows_the_note", buzzerThenLed(2), 700,
                  {.buzzerHz = 0, .led = 3, .ledLit = true}},
        ModelCase{"play_once_ends_after_the_last_event", buzzerThenLed(2), 1700,
                  {.buzzerHz = 0, .led = 0}},
        ModelCase{"play_loop_starts_over", buzzerThenLed(3), 1700, {.buzzerHz = 1060}},
        ModelCase{"lab_stop_silences", [] {
                    auto s = buzzerThenLed(3);
                    // At 300 the first note still has 300 ms to go and the loop would repeat it,
                    // so silence at 400 can only come from the stop.
                    s.push_back({300, kit::labStop()});
                    return s;
                  }(),
                  400, {.buzzerHz = 0}},
        ModelCase{"led_blinks_at_its_code_lit_first_half",
                  {{0, kit::LabEvent(1, 5, 2000, 2)}, {0, kit::labPlay(2)}}, 250,
                  {.led = 5, .ledLit = true}},
        ModelCase{"led_blinks_at_its_code_dark_second_half",
                  {{0, kit::LabEvent(1, 5, 2000, 2)}, {0, kit::labPlay(2)}}, 750,
                  {.led = 5, .ledLit = false}},
        ModelCase{"new_event_after_a_play_begins_a_new_lab",
                  [] {
                    auto s = buzzerThenLed(2);
                    // The first lab ended at 1600. If this event were added to the old list, the
                    // play would begin with the 1060 Hz note again, so hearing 535 at 2100 proves
                    // the list was started afresh.
                    s.push_back({2000, kit::LabEvent(3, 2, 400, 535)});
                    s.push_back({2000, kit::labPlay(2)});
                    return s;
                  }(),
                  2100, {.buzzerHz = 535}}),
    test::CaseNamed());

// Drives one second from (1.0, 0.25), hence x = 1.3, and reads the state at the very moment of the
// stop frame.
TEST(KitModel, JsonCarriesWhereTheCarEndedUp) {
  KitModel model;
  feed(model, manual({{0, kit::drive(2, 100, 100)}, {1000, kit::drive(0, 100, 100)}}), 1000);
  const QJsonObject o = model.stateJson();
  EXPECT_DOUBLE_EQ(o[u"x"].toDouble(), 1.3);
  EXPECT_DOUBLE_EQ(o[u"y"].toDouble(), 0.25);
  EXPECT_EQ(o[u"car_mode_name"].toString(), QStringLiteral("MCAR_MODE_MANUAL"));
  // The stop is itself a drive frame with move 0, so the last move reported is PARADO and not
  // FRENTE.
  EXPECT_EQ(o[u"move_name"].toString(), QStringLiteral("PARADO"));
  // Silence is null in the JSON, while buzzerHz() gives 0. A missing key would be undefined and
  // fail here.
  EXPECT_TRUE(o[u"buzzer_hz"].isNull());
}

// Walks the model in window-like steps, calling check after each.
template <typename Check>
void simulate(KitModel& model, qint64 untilMs, qint64 stepMs, Check check) {
  // Starts from the model's own clock, and untilMs is an absolute time, so a second call carries
  // on where the first one ended.
  for (qint64 t = model.nowMs() + stepMs; t <= untilMs; t += stepMs) {
    model.advanceTo(t);
    check(t);
  }
  // Covers the remainder when the step does not divide the time: steps of 17 ms reach 5984, and
  // this adds the last 16 to get to 6000. check is not called for it.
  model.advanceTo(untilMs);
}

TEST(KitFollowers, LineFollowerStaysOnTheLineForTenSeconds) {
  KitModel model;
  feed(model, {{0, kit::context(link::KBRIO_SENSECAR)}, {0, kit::mode(3)}}, 0);
  double worst = 0;
  simulate(model, 10000, 16, [&](qint64) {
    // Keeps the largest distance of the whole run, so a car that strays and finds its way back
    // still fails.
    worst = std::max(worst, model.floorPlan().distanceToLine(model.carPose().point()));
  });
  // The axle's centre never leaves the tape by more than the sensors' half spacing.
  EXPECT_LT(worst, kIrApartM / 2 + Floor::kLineWidthM / 2) << "worst " << worst;
  // And it went round: 10 s at follower speed is 1.5 m, up past the middle of the right-hand
  // half circle.
  EXPECT_GT(model.carPose().y, model.floorPlan().centre().y() + 0.1);
  // Past the end of the straight in x as well, so the car is on the right-hand curve and not
  // merely somewhere high up on the floor.
  EXPECT_GT(model.carPose().x, model.floorPlan().centre().x() + Floor::kStraightHalfM);
}

// Runs the same frames in steps of 17 and 3 ms. Agreement to 1e-9 requires that motion depends on
// elapsed time and not on how it is divided into advanceTo calls. Integrating once per call would
// let the two cars drift apart, as a follower keeps correcting its course from where it is.
TEST(KitFollowers, TheSameFramesGiveTheSameCarWhateverTheRepaintRate) {
  KitModel coarse;
  KitModel fine;
  for (KitModel* m : {&coarse, &fine})
    feed(*m, {{0, kit::mode(3)}, {0, kit::drive(2, 50, 100)}}, 0);
  simulate(coarse, 6000, 17, [](qint64) {});
  simulate(fine, 6000, 3, [](qint64) {});
  EXPECT_NEAR(coarse.carPose().x, fine.carPose().x, 1e-9);
  EXPECT_NEAR(coarse.carPose().y, fine.carPose().y, 1e-9);
  EXPECT_NEAR(coarse.carPose().heading, fine.carPose().heading, 1e-9);
}

// The mode is the number sent in the car mode frame: 5 steers by one light sensor, 7 by two.
struct LightCase {
  const char* name;
  int mode;
};
void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class LightFollower : public ::testing::TestWithParam<LightCase> {};

// Compares distances, not a path, so both ways of steering can share the test: after 10 s less
// than a third of the starting distance may remain.
TEST_P(LightFollower, DistanceToTheLightShrinks) {
  KitModel model;
  feed(model, {{0, kit::context(link::KBRIO_SENSECAR)}, {0, kit::mode(GetParam().mode)}}, 0);
  // Read again after moveLight, so it has to be the model's live floor. A copy would go on
  // measuring to the lamp's old place.
  const Floor& floor = model.floorPlan();
  const double start = floor.distanceToLight(model.carPose().point());
  simulate(model, 10000, 16, [](qint64) {});
  const double end = floor.distanceToLight(model.carPose().point());
  EXPECT_LT(end, start / 3) << "from " << start << " m to " << end << " m";

  // Moved elsewhere, the lamp is followed there.
  model.moveLight({0.3, 0.3});
  // Measured after the lamp has moved but before the car reacts, which makes it the new starting
  // distance.
  const double before = floor.distanceToLight(model.carPose().point());
  // The clock already stands at 10000, so this gives the car another 15 seconds.
  simulate(model, 25000, 16, [](qint64) {});
  EXPECT_LT(floor.distanceToLight(model.carPose().point()), before / 3);
}

INSTANTIATE_TEST_SUITE_P(modes, LightFollower,
                         ::testing::Values(LightCase{"single_sensor", 5},
                                           LightCase{"two_sensors", 7}),
                         test::CaseNamed());

}  // namespace
}  // namespace kubrio::kitsim
