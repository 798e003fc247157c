#include <gtest/gtest.h>

#include <QJsonObject>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "KitModel.h"
#include "kitsim/KitFrames.h"
#include "link/FrameDecoder.h"

namespace kubrio::kitsim {
namespace {

namespace kit = test::kit;

struct Step {
  qint64 atMs;
  QByteArray frame;
};

// What a case checks after its frames; unset fields are not checked. Positions in metres.
struct Expect {
  std::optional<double> x{}, y{}, headingDeg{};
  std::optional<bool> moving{};
  std::optional<int> carMode{}, claw{}, arm{}, buzzerHz{}, led{}, motor{};
  std::optional<bool> ledLit{};
};

struct ModelCase {
  const char* name;
  std::vector<Step> steps;
  qint64 checkAtMs;
  Expect expect;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// The car starts on the lower straight of the line, heading along +x.
const Pose kStart = Floor().StartPose();
constexpr double kMetre = 1e-3;  // positions agree to a millimetre
constexpr double kDegree = 0.1;

double Deg(double rad) { return rad * 180 / std::numbers::pi; }

void Feed(KitModel& model, const std::vector<Step>& steps, qint64 until) {
  for (const Step& s : steps) model.Apply(link::DecodeFrame(s.frame), s.atMs);
  model.AdvanceTo(until);
}

template <typename T>
void Near(const std::optional<T>& want, double got, double tolerance, const char* what) {
  if (want) {
    EXPECT_NEAR(got, *want, tolerance) << what;
  }
}
template <typename T, typename U>
void Same(const std::optional<T>& want, U got, const char* what) {
  if (want) {
    EXPECT_EQ(got, *want) << what;
  }
}

class ModelTable : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelTable, StateAfterFrames) {
  const ModelCase& c = GetParam();
  KitModel model;
  Feed(model, c.steps, c.checkAtMs);
  const Expect& e = c.expect;
  const Pose& pose = model.CarPose();
  Near(e.x, pose.x, kMetre, "x");
  Near(e.y, pose.y, kMetre, "y");
  Near(e.headingDeg, Deg(pose.heading), kDegree, "heading");
  Same(e.moving, !model.Wheels().Still(), "moving");
  Same(e.carMode, model.CarMode(), "car mode");
  Same(e.claw, model.Claw(), "claw");
  Same(e.arm, model.Arm(), "arm");
  Same(e.buzzerHz, model.BuzzerHz(), "buzzer");
  Same(e.led, model.Led().device, "LED");
  Same(e.ledLit, model.Led().lit, "LED lit");
  Same(e.motor, model.MotorDirection(), "motor");
}

const std::vector<Step> kManual = {{0, kit::Context(link::KBRIO_EXPLORADOR)}, {0, kit::Mode(2)}};

std::vector<Step> Manual(std::vector<Step> more) {
  std::vector<Step> steps = kManual;
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// A buzzer note of 500 ms at 1060 Hz, then the red LED steadily on for 1000 ms.
std::vector<Step> BuzzerThenLed(uint8_t playMode) {
  return {{0, kit::LabEvent(1, 2, 500, 1060)},
          {0, kit::LabEvent(2, 3, 1000, 16)},
          {100, kit::LabPlay(playMode)}};
}

// Forward-left for 1 s at speed 100, curve 100: an arc of radius 0.15 m at 0.3 m/s, 2 rad.
const double kArcRad = 2.0;

INSTANTIATE_TEST_SUITE_P(
    Frames, ModelTable,
    ::testing::Values(
        ModelCase{"forward_1s_then_stop_moves_straight",
                  Manual({{0, kit::Drive(2, 100, 100)}, {1000, kit::Drive(0, 100, 100)}}),
                  3000,
                  {.x = kStart.x + 0.30, .y = kStart.y, .headingDeg = 0, .moving = false}},
        ModelCase{"lost_stop_packet_keeps_driving", Manual({{0, kit::Drive(2, 100, 100)}}), 2000,
                  {.x = kStart.x + 0.60, .y = kStart.y, .moving = true}},
        ModelCase{"backwards_at_half_speed", Manual({{0, kit::Drive(1, 50, 100)}}), 1000,
                  {.x = kStart.x - 0.15, .y = kStart.y, .headingDeg = 0}},
        ModelCase{"forward_left_turns_left_on_an_arc",
                  Manual({{0, kit::Drive(5, 100, 100)}, {1000, kit::Drive(0, 100, 100)}}), 1500,
                  {.x = kStart.x + 0.15 * std::sin(kArcRad),
                   .y = kStart.y + 0.15 * (1 - std::cos(kArcRad)),
                   .headingDeg = Deg(kArcRad),
                   .moving = false}},
        ModelCase{"higher_curve_turns_tighter_to_the_right",
                  Manual({{0, kit::Drive(6, 100, 200)}}), 500,
                  {.x = kStart.x + 0.075 * std::sin(kArcRad),
                   .y = kStart.y - 0.075 * (1 - std::cos(kArcRad)),
                   .headingDeg = -Deg(kArcRad)}},
        ModelCase{"back_left_swings_the_tail_left", Manual({{0, kit::Drive(3, 100, 100)}}), 1000,
                  {.x = kStart.x - 0.15 * std::sin(kArcRad),
                   .y = kStart.y + 0.15 * (1 - std::cos(kArcRad)),
                   .headingDeg = -Deg(kArcRad)}},
        ModelCase{"stopped_car_ignores_drive_packets",
                  {{0, kit::CarStop()}, {0, kit::Drive(2, 100, 100)}}, 1000,
                  {.x = kStart.x, .moving = false, .carMode = 1}},
        ModelCase{"drive_without_any_mode_frame_moves", {{0, kit::Drive(2, 100, 100)}}, 1000,
                  {.x = kStart.x + 0.30}},
        ModelCase{"intelligent_context_keeps_the_car_still",
                  {{0, kit::Context(link::KBRIO_INTELIGENTE)},
                   {0, kit::Mode(2)},
                   {0, kit::Drive(2, 100, 100)}},
                  1000, {.x = kStart.x, .moving = false}},
        ModelCase{"motor_lab_turns_the_motor_not_the_car",
                  {{0, kit::Context(link::KBRIO_LABMOTOR)},
                   {0, kit::Mode(2)},
                   {0, kit::Drive(1, 50, 0)}},
                  1000, {.x = kStart.x, .moving = false, .motor = -1}},
        ModelCase{"servo_frames_set_the_named_angle_only",
                  {{0, kit::Mode(0)},
                   {0, kit::Servo(link::SERVO_SUB_CLAW, 120, 200)},
                   {100, kit::Servo(link::SERVO_SUB_ARM, 120, 45)}},
                  200, {.carMode = 0, .claw = 120, .arm = 45}},
        ModelCase{"garbage_changes_nothing",
                  {{0, kit::BadCrc(kit::Drive(2, 100, 100))},
                   {0, kit::BadCrc(kit::Mode(1))},
                   {0, kit::Built(9, 0, {1})},
                   {0, QByteArray::fromHex("0200020064")},
                   {0, kit::BadCrc(kit::Servo(link::SERVO_SUB_CLAW, 130, 20))}},
                  1000,
                  {.x = kStart.x, .moving = false, .carMode = KitModel::kNoCarMode, .claw = 90}},
        ModelCase{"buzzer_event_sounds_its_note", BuzzerThenLed(2), 300,
                  {.buzzerHz = 1060, .led = 0}},
        ModelCase{"led_event_follows_the_note", BuzzerThenLed(2), 700,
                  {.buzzerHz = 0, .led = 3, .ledLit = true}},
        ModelCase{"play_once_ends_after_the_last_event", BuzzerThenLed(2), 1700,
                  {.buzzerHz = 0, .led = 0}},
        ModelCase{"play_loop_starts_over", BuzzerThenLed(3), 1700, {.buzzerHz = 1060}},
        ModelCase{"lab_stop_silences", [] {
                    auto s = BuzzerThenLed(3);
                    s.push_back({300, kit::LabStop()});
                    return s;
                  }(),
                  400, {.buzzerHz = 0}},
        ModelCase{"led_blinks_at_its_code_lit_first_half",
                  {{0, kit::LabEvent(1, 5, 2000, 2)}, {0, kit::LabPlay(2)}}, 250,
                  {.led = 5, .ledLit = true}},
        ModelCase{"led_blinks_at_its_code_dark_second_half",
                  {{0, kit::LabEvent(1, 5, 2000, 2)}, {0, kit::LabPlay(2)}}, 750,
                  {.led = 5, .ledLit = false}},
        ModelCase{"new_event_after_a_play_begins_a_new_lab",
                  [] {
                    auto s = BuzzerThenLed(2);
                    s.push_back({2000, kit::LabEvent(3, 2, 400, 535)});
                    s.push_back({2000, kit::LabPlay(2)});
                    return s;
                  }(),
                  2100, {.buzzerHz = 535}}));

TEST(KitModel, JsonCarriesWhereTheCarEndedUp) {
  KitModel model;
  Feed(model, Manual({{0, kit::Drive(2, 100, 100)}, {1000, kit::Drive(0, 100, 100)}}), 1000);
  const QJsonObject o = model.StateJson();
  EXPECT_DOUBLE_EQ(o[u"x"].toDouble(), 1.3);
  EXPECT_DOUBLE_EQ(o[u"y"].toDouble(), 0.25);
  EXPECT_EQ(o[u"car_mode_name"].toString(), QStringLiteral("MCAR_MODE_MANUAL"));
  EXPECT_EQ(o[u"move_name"].toString(), QStringLiteral("PARADO"));
  EXPECT_TRUE(o[u"buzzer_hz"].isNull());
}

// Walks the model in window-like steps, calling check after each.
template <typename Check>
void Simulate(KitModel& model, qint64 untilMs, qint64 stepMs, Check check) {
  for (qint64 t = model.NowMs() + stepMs; t <= untilMs; t += stepMs) {
    model.AdvanceTo(t);
    check(t);
  }
  model.AdvanceTo(untilMs);
}

TEST(KitFollowers, LineFollowerStaysOnTheLineForTenSeconds) {
  KitModel model;
  Feed(model, {{0, kit::Context(link::KBRIO_SENSECAR)}, {0, kit::Mode(3)}}, 0);
  double worst = 0;
  Simulate(model, 10000, 16, [&](qint64) {
    worst = std::max(worst, model.FloorPlan().DistanceToLine(model.CarPose().Point()));
  });
  // The axle's centre never leaves the tape by more than the sensors' half spacing.
  EXPECT_LT(worst, kIrApartM / 2 + Floor::kLineWidthM / 2) << "worst " << worst;
  // And it went round: 10 s at follower speed is 1.5 m, up past the middle of the right-hand
  // half circle.
  EXPECT_GT(model.CarPose().y, model.FloorPlan().Centre().y() + 0.1);
  EXPECT_GT(model.CarPose().x, model.FloorPlan().Centre().x() + Floor::kStraightHalfM);
}

TEST(KitFollowers, TheSameFramesGiveTheSameCarWhateverTheRepaintRate) {
  KitModel coarse;
  KitModel fine;
  for (KitModel* m : {&coarse, &fine})
    Feed(*m, {{0, kit::Mode(3)}, {0, kit::Drive(2, 50, 100)}}, 0);
  Simulate(coarse, 6000, 17, [](qint64) {});
  Simulate(fine, 6000, 3, [](qint64) {});
  EXPECT_NEAR(coarse.CarPose().x, fine.CarPose().x, 1e-9);
  EXPECT_NEAR(coarse.CarPose().y, fine.CarPose().y, 1e-9);
  EXPECT_NEAR(coarse.CarPose().heading, fine.CarPose().heading, 1e-9);
}

struct LightCase {
  const char* name;
  int mode;
};
void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class LightFollower : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightFollower, DistanceToTheLightShrinks) {
  KitModel model;
  Feed(model, {{0, kit::Context(link::KBRIO_SENSECAR)}, {0, kit::Mode(GetParam().mode)}}, 0);
  const Floor& floor = model.FloorPlan();
  const double start = floor.DistanceToLight(model.CarPose().Point());
  Simulate(model, 10000, 16, [](qint64) {});
  const double end = floor.DistanceToLight(model.CarPose().Point());
  EXPECT_LT(end, start / 3) << "from " << start << " m to " << end << " m";

  // Moved elsewhere, the lamp is followed there.
  model.MoveLight({0.3, 0.3});
  const double before = floor.DistanceToLight(model.CarPose().Point());
  Simulate(model, 25000, 16, [](qint64) {});
  EXPECT_LT(floor.DistanceToLight(model.CarPose().Point()), before / 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, LightFollower,
                         ::testing::Values(LightCase{"single_sensor", 5},
                                           LightCase{"two_sensors", 7}));

}  // namespace
}  // namespace kubrio::kitsim
