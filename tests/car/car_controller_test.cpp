#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/UCar.h"
#include "link/FrameSender.h"
#include "car/CarRig.h"

using namespace kubrio;
using car::TCar;
using car::TCarTaskMode;

namespace {

// The controller's sender: records what TCar sends, in words.
class RecordingSender : public link::FrameSender {
 public:
  bool send(const link::Frame& f) override {
    frames.push_back(test::Describe({f.begin(), f.end()}));
    return true;
  }
  std::vector<std::string> frames;
};

// A controller whose mode reports are recorded next to its frames, as the screen's
// CarModeChanged would put them on the wire.
struct Rig {
  RecordingSender sender;
  TCar car{sender, car::MCAR_TYPE_2_WHEEL,
           [this](TCarTaskMode m) {
             sender.frames.push_back(m == car::MCAR_MODE_STOP ? "stop"
                                                               : "mode " + std::to_string(m));
           },
           [this](bool) { sender.frames.push_back("manual"); }};
};

using Steps = std::function<void(TCar&)>;
struct TickCase {
  const char* name;
  Steps before;
  std::vector<std::string> frames;  // what the next tick sends
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickRules : public testing::TestWithParam<TickCase> {};

TEST_P(TickRules, NextTickSends) {
  Rig r;
  r.car.Update();  // the first tick reports the starting mode
  r.sender.frames.clear();
  GetParam().before(r.car);
  r.car.Update();
  EXPECT_EQ(r.sender.frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Car, TickRules,
    testing::Values(
        TickCase{"same_mode_reports_nothing", [](TCar& c) { c.FMode = car::MCAR_MODE_STOP; }, {}},
        TickCase{"servo_mode_sends_both_targets",
                 [](TCar& c) {
                   c.UpdateServo(90, 90);
                   c.FMode = car::MCAR_MODE_SERVO;
                 },
                 {"mode 0", "claw 90 200", "arm 90 90"}},
        TickCase{"manual_mode_asks_for_a_drive_each_tick",
                 [](TCar& c) { c.FMode = car::MCAR_MODE_MANUAL; }, {"mode 2", "manual"}},
        TickCase{"intelligent_sends_only_the_mode",
                 [](TCar& c) { c.FMode = car::MCAR_MODE_INTELLIGENT; }, {"mode 9"}},
        TickCase{"exit_reports_stop",
                 [](TCar& c) {
                   c.FMode = car::MCAR_MODE_MANUAL;
                   c.Update();
                   c.Exit();
                 },
                 {"mode 2", "manual", "stop"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Car, FreshControllerReportsStopOnceAndNothingElse) {
  Rig r;
  EXPECT_EQ(r.car.lastMode(), car::MCAR_MODE_NONE);
  r.car.Update();
  r.car.Update();
  EXPECT_EQ(r.sender.frames, std::vector<std::string>{"stop"});
}

TEST(Car, ServoSendsOnlyWhatChanged) {
  Rig r;
  r.car.UpdateServo(90, 90);
  r.car.FMode = car::MCAR_MODE_SERVO;
  r.car.Update();
  r.sender.frames.clear();

  r.car.UpdateServo(120, 90);  // moved and moved back before the tick: nothing
  r.car.UpdateServo(90, 90);
  r.car.Update();
  EXPECT_TRUE(r.sender.frames.empty());

  r.car.UpdateServo(90, 40);
  r.car.Update();
  EXPECT_EQ(r.sender.frames, std::vector<std::string>{"arm 90 40"});
  EXPECT_EQ(r.car.localServo().val2, 40);

  // A mode change forgets what was sent, so servo mode sends both again.
  r.sender.frames.clear();
  r.car.FMode = car::MCAR_MODE_MANUAL;
  r.car.Update();
  r.car.FMode = car::MCAR_MODE_SERVO;
  r.car.Update();
  EXPECT_EQ(r.sender.frames,
            (std::vector<std::string>{"mode 2", "manual", "mode 0", "claw 90 200", "arm 90 40"}));
}

TEST(Car, ExitLeavesTheTypeReserved) {
  Rig r;
  EXPECT_EQ(r.car.Tipo(), car::MCAR_TYPE_2_WHEEL);
  r.car.Exit();
  EXPECT_EQ(r.car.FMode, car::MCAR_MODE_STOP);
  EXPECT_EQ(r.car.Tipo(), car::MCAR_TYPE_RESERVED);
}

// Sensor settings -> the mode that EnableSenseMode(true) selects.
struct SenseCase {
  car::TSenseCarType type;
  bool segue;
  bool single;
  TCarTaskMode mode;
};

TEST(Car, SensorModeTable) {
  const SenseCase cases[] = {
      {car::SENSE_CAR_IRD, true, true, car::MCAR_MODE_IRD_FOLLOW},
      {car::SENSE_CAR_IRD, false, true, car::MCAR_MODE_IRD_REJECT},
      {car::SENSE_CAR_IRD, false, false, car::MCAR_MODE_IRD_REJECT},
      {car::SENSE_CAR_LDR, true, true, car::MCAR_MODE_LDR_SINGLE_FOLLOW},
      {car::SENSE_CAR_LDR, false, true, car::MCAR_MODE_LDR_SINGLE_REJECT},
      {car::SENSE_CAR_LDR, true, false, car::MCAR_MODE_LDR_DUAL_FOLLOW},
      {car::SENSE_CAR_LDR, false, false, car::MCAR_MODE_LDR_DUAL_REJECT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << c.segue << c.single);
    Rig r;
    r.car.SenseInit(c.type);
    EXPECT_EQ(r.car.SetSenseTypeSingle(c.single), c.single);
    EXPECT_EQ(r.car.SetSenseModeSegue(c.segue), c.segue);
    EXPECT_EQ(r.car.FMode, car::MCAR_MODE_STOP) << "setters never change the mode";
    r.car.EnableSenseMode(true);
    EXPECT_EQ(r.car.FMode, c.mode);
    r.car.EnableSenseMode(false);
    EXPECT_EQ(r.car.FMode, car::MCAR_MODE_MANUAL);
  }
}

TEST(Car, SenseInitPreparesFollowSingle) {
  for (auto [type, mode] : {std::pair{car::SENSE_CAR_IRD, car::MCAR_MODE_IRD_FOLLOW},
                            std::pair{car::SENSE_CAR_LDR, car::MCAR_MODE_LDR_SINGLE_FOLLOW}}) {
    Rig r;
    EXPECT_FALSE(r.car.IsSegueLinha());
    EXPECT_FALSE(r.car.IsLDRSingle());
    r.car.SenseInit(type);
    EXPECT_TRUE(r.car.IsSegueLinha());
    EXPECT_TRUE(r.car.IsLDRSingle());
    r.car.EnableSenseMode(true);
    EXPECT_EQ(r.car.FMode, mode);
  }
}

TEST(Car, SingleDualNeverTouchesTheLineMode) {
  Rig r;
  r.car.SenseInit(car::SENSE_CAR_IRD);
  r.car.SetSenseModeSegue(false);
  r.car.SwitchSenseModeSingle();
  EXPECT_FALSE(r.car.IsLDRSingle());
  EXPECT_EQ(r.car.IRDMode(), car::MCAR_MODE_IRD_REJECT);
  EXPECT_EQ(r.car.LDRMode(), car::MCAR_MODE_LDR_DUAL_REJECT);
  EXPECT_TRUE(r.car.SwitchSenseMode());
  EXPECT_EQ(r.car.IRDMode(), car::MCAR_MODE_IRD_FOLLOW);
  EXPECT_EQ(r.car.LDRMode(), car::MCAR_MODE_LDR_DUAL_FOLLOW);
}

TEST(Car, SetCarModeSenseOldTogglesManualAndSensor) {
  Rig r;
  r.car.SenseInit(car::SENSE_CAR_LDR);
  r.car.SetCarModeSenseOld();  // from stop: manual
  EXPECT_EQ(r.car.FMode, car::MCAR_MODE_MANUAL);
  r.car.SetCarModeSenseOld();
  EXPECT_EQ(r.car.FMode, car::MCAR_MODE_LDR_SINGLE_FOLLOW);
  r.car.SetCarModeSenseOld();
  EXPECT_EQ(r.car.FMode, car::MCAR_MODE_MANUAL);
}

}  // namespace
