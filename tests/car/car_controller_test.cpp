// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/CarController.h"
#include "fixtures/KitLinkRig.h"
#include "link/FrameSender.h"
#include "link/KitSession.h"

using namespace kubrio;
using car::CarController;
using car::CarTaskMode;

namespace {

// The controller's sender: records what CarController sends, in words.
class RecordingSender : public link::FrameSender {
 public:
  // Reports each frame as accepted, so the controller never meets a refused send here. The bytes
  // are turned into words such as "claw 90 200", which keeps the expectations readable.
  bool send(const link::Frame& f) override {
    frames.push_back(test::describe({f.begin(), f.end()}));
    return true;
  }
  std::vector<std::string> frames;
};

// A controller on a session with the link up. A drive packet that a tick made due is sent after
// the tick, as the control loop sends it at the start of the next one.
struct Rig {
  Rig() { session.setLinkState(link::LinkState::Up); }
  void tick() {
    car.update();
    if (session.driveDue()) session.sendCarPacket();
  }
  RecordingSender sender;
  link::KitSession session{sender};
  CarController car{session, car::MCAR_TYPE_2_WHEEL};
};

using Steps = std::function<void(CarController&)>;
// One row: what is done to a controller that has already reported its starting stop, and
// everything recorded from then on.
struct TickCase {
  const char* name;
  Steps before;
  std::vector<std::string> frames;  // what the next tick sends
};

// googletest finds this by name lookup and prints the row's name in place of its raw bytes.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickRules : public testing::TestWithParam<TickCase> {};

TEST_P(TickRules, NextTickSends) {
  Rig r;
  r.tick();  // the first tick reports the starting mode
  r.sender.frames.clear();
  GetParam().before(r.car);
  r.tick();
  EXPECT_EQ(r.sender.frames, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    car, TickRules,
    testing::Values(TickCase{"same_mode_reports_nothing",
                             [](CarController& c) { c.setMode(car::MCAR_MODE_STOP); },
                             {}},
                    TickCase{"servo_mode_sends_both_targets",
                             [](CarController& c) {
                               c.setServoTargets(90, 90);
                               c.setMode(car::MCAR_MODE_SERVO);
                             },
                             {"mode 0", "claw 90 200", "arm 90 90"}},
                    TickCase{"manual_mode_writes_a_stop_packet_each_tick",
                             [](CarController& c) { c.setMode(car::MCAR_MODE_MANUAL); },
                             {"mode 2", "drive 0 0 0"}},
                    TickCase{"intelligent_sends_only_the_mode",
                             [](CarController& c) { c.setMode(car::MCAR_MODE_INTELLIGENT); },
                             {"mode 9"}},
                    TickCase{"exit_reports_stop",
                             [](CarController& c) {
                               c.setMode(car::MCAR_MODE_MANUAL);
                               c.update();
                               c.exit();
                             },
                             {"mode 2", "stop", "drive 0 0 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(car, FreshControllerReportsStopOnceAndNothingElse) {
  Rig r;
  EXPECT_EQ(r.car.lastMode(), car::MCAR_MODE_NONE);
  r.tick();
  r.tick();
  EXPECT_EQ(r.sender.frames, std::vector<std::string>{"stop"});
}

TEST(car, ServoSendsOnlyWhatChanged) {
  Rig r;
  r.car.setServoTargets(90, 90);
  r.car.setMode(car::MCAR_MODE_SERVO);
  r.car.update();
  r.sender.frames.clear();

  r.car.setServoTargets(120, 90);  // moved and moved back before the tick: nothing
  r.car.setServoTargets(90, 90);
  r.car.update();
  EXPECT_TRUE(r.sender.frames.empty());

  r.car.setServoTargets(90, 40);
  r.car.update();
  EXPECT_EQ(r.sender.frames, std::vector<std::string>{"arm 90 40"});
  EXPECT_EQ(r.car.sentServo().val2, 40);

  // A mode change forgets what was sent, so servo mode sends both again.
  r.sender.frames.clear();
  r.car.setMode(car::MCAR_MODE_MANUAL);
  r.tick();
  r.car.setMode(car::MCAR_MODE_SERVO);
  r.tick();
  EXPECT_EQ(r.sender.frames, (std::vector<std::string>{"mode 2", "drive 0 0 0", "mode 0",
                                                       "claw 90 200", "arm 90 40"}));
}

TEST(car, ExitLeavesTheTypeReserved) {
  Rig r;
  EXPECT_EQ(r.car.type(), car::MCAR_TYPE_2_WHEEL);
  r.car.exit();
  EXPECT_EQ(r.car.mode(), car::MCAR_MODE_STOP);
  EXPECT_EQ(r.car.type(), car::MCAR_TYPE_RESERVED);
}

// Sensor settings -> the mode that enableSensor(true) selects.
struct SenseCase {
  car::SensorKind type;
  // True follows and false rejects. The single flag matters for the LDR rows only: both IRD reject
  // rows give the same mode.
  bool segue;
  bool single;
  CarTaskMode mode;
};

TEST(car, SensorModeTable) {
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
    // Has to come before the setters, since it puts both settings to true and would wipe out the
    // reject and dual rows.
    r.car.initSensor(c.type);
    EXPECT_EQ(r.car.setSingleSensor(c.single), c.single);
    EXPECT_EQ(r.car.setFollow(c.segue), c.segue);
    EXPECT_EQ(r.car.mode(), car::MCAR_MODE_STOP) << "setters never change the mode";
    r.car.enableSensor(true);
    EXPECT_EQ(r.car.mode(), c.mode);
    // Turning the sensor off hands the car back to manual driving; it does not stop it.
    r.car.enableSensor(false);
    EXPECT_EQ(r.car.mode(), car::MCAR_MODE_MANUAL);
  }
}

TEST(car, SenseInitPreparesFollowSingle) {
  for (auto [type, mode] : {std::pair{car::SENSE_CAR_IRD, car::MCAR_MODE_IRD_FOLLOW},
                            std::pair{car::SENSE_CAR_LDR, car::MCAR_MODE_LDR_SINGLE_FOLLOW}}) {
    Rig r;
    EXPECT_FALSE(r.car.follows());
    EXPECT_FALSE(r.car.singleSensor());
    r.car.initSensor(type);
    EXPECT_TRUE(r.car.follows());
    EXPECT_TRUE(r.car.singleSensor());
    r.car.enableSensor(true);
    EXPECT_EQ(r.car.mode(), mode);
  }
}

// setFollow() moves the IRD and LDR modes together, whichever sensor was initialised, while the
// single setting shows in the LDR mode alone.
TEST(car, SingleDualNeverTouchesTheLineMode) {
  Rig r;
  r.car.initSensor(car::SENSE_CAR_IRD);
  r.car.setFollow(false);
  r.car.setSingleSensor(false);
  EXPECT_FALSE(r.car.singleSensor());
  EXPECT_EQ(r.car.irdMode(), car::MCAR_MODE_IRD_REJECT);
  EXPECT_EQ(r.car.ldrMode(), car::MCAR_MODE_LDR_DUAL_REJECT);
  EXPECT_TRUE(r.car.setFollow(true));
  EXPECT_EQ(r.car.irdMode(), car::MCAR_MODE_IRD_FOLLOW);
  EXPECT_EQ(r.car.ldrMode(), car::MCAR_MODE_LDR_DUAL_FOLLOW);
}

}  // namespace

namespace {

// The pad's input as the page pushes it: the controller writes the movement itself, once while
// it is held, a stop on every tick, and nothing before the start.
TEST(carPad, PushedInputDrivesWithoutAskingThePage) {
  Rig r;
  r.session.activity = link::KBRIO_EXPLORADOR;
  r.car.setMode(car::MCAR_MODE_MANUAL);
  car::KeyMoves::Held forward;
  forward.set(car::FRENTE);
  r.car.setHeld(forward, car::PARADO);
  r.tick();
  EXPECT_EQ(r.sender.frames, (std::vector<std::string>{"mode 2", "drive 0 0 0"}))
      << "not started: the pad yields stop";

  r.sender.frames.clear();
  r.car.setStarted(true);
  r.tick();
  r.tick();
  EXPECT_EQ(r.sender.frames, std::vector<std::string>{"drive 2 0 0"}) << "a held move goes once";

  // A release is written at once while the pad drives, so the next packet already stops.
  r.sender.frames.clear();
  r.car.setHeld({}, car::PARADO);
  ASSERT_TRUE(r.session.driveDue());
  r.session.sendCarPacket();
  r.car.setHeld({}, car::TRAS);  // the key "2"
  r.session.sendCarPacket();
  EXPECT_EQ(r.sender.frames, (std::vector<std::string>{"drive 0 0 0", "drive 1 0 0"}));
}

TEST(carPad, ModeReportedOnceAndOnlyWithTheLink) {
  Rig r;
  r.session.setLinkState(link::LinkState::Down);
  r.car.setMode(car::MCAR_MODE_INTELLIGENT);
  r.car.update();
  EXPECT_TRUE(r.sender.frames.empty());
  EXPECT_EQ(r.car.lastMode(), car::MCAR_MODE_INTELLIGENT) << "marked as reported";
  r.session.setLinkState(link::LinkState::Up);
  r.car.update();
  EXPECT_TRUE(r.sender.frames.empty()) << "never repeated later";
}

// Before the first activity the page holds a stand-in: it keeps its values and sends nothing.
TEST(carPad, StandInReportsNothingAndWritesNoDrive) {
  Rig r;
  CarController standIn{r.session, car::MCAR_TYPE_RESERVED};
  standIn.setMode(car::MCAR_MODE_MANUAL);
  standIn.setStarted(true);
  standIn.update();
  EXPECT_TRUE(r.sender.frames.empty());
  EXPECT_FALSE(r.session.driveDue());
}

}  // namespace
