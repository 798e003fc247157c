// SPDX-License-Identifier: GPL-3.0-or-later
// When a manual tick writes the drive packet's movement, without widgets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "car/PadCommand.h"

using namespace kubrio::car;
using Source = PadCommand::Source;

namespace {

// Runs scripted steps against one PadCommand and compares what each tick returns with what the
// step expects. A table row is a list of steps, and the test body turns each into one call on the
// same object, so a tick's result depends on the steps before it. Steps other than Tick carry no
// expectation: they change the command between ticks and are judged by the ticks that follow.
struct Step {
  enum Kind { Tick, EnterMotorLab, CounterClockwise, Clockwise, SpeedChanged } kind = Tick;
  Source source = Source::Pad;
  CarMove pad = PARADO;
  bool playing = false;
  // Empty expects a tick that returns nothing, which is not the same as 0, the value expected for
  // PARADO.
  std::optional<int> writes;  // what the tick writes into the packet
};

Step tick(Source s, CarMove pad, std::optional<int> writes, bool playing = false) {
  return {Step::Tick, s, pad, playing, writes};
}
Step pad(CarMove move, std::optional<int> writes) { return tick(Source::Pad, move, writes); }
// The pad holds FRENTE_DIREITA here, while the motor lab rows expect 2, 1 or nothing, so a tick
// that passed the pad's move through would show.
Step motor(std::optional<int> writes) { return tick(Source::MotorLab, FRENTE_DIREITA, writes); }
// The fields after kind are fillers, since the test reads them for Tick steps alone.
Step act(Step::Kind kind) { return {kind, Source::Pad, PARADO, false, std::nullopt}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PadCommandTicks : public testing::TestWithParam<Case> {};

TEST_P(PadCommandTicks, WritesWhatTheRuleSays) {
  PadCommand command;
  int i = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE(i++);
    switch (s.kind) {
      case Step::Tick:
        EXPECT_EQ(command.tick(s.source, s.pad, s.playing), s.writes);
        break;
      case Step::EnterMotorLab:
        command.enterMotorLab();
        break;
      case Step::CounterClockwise:
        command.setCounterClockwise(true);
        break;
      case Step::Clockwise:
        command.setCounterClockwise(false);
        break;
      case Step::SpeedChanged:
        command.motorSpeedChanged();
        break;
    }
  }
}

// A tick during a playing run must not count as written: after the first FRENTE returns nothing,
// the next one, with the run stopped, still expects 2, and the one after that nothing.
INSTANTIATE_TEST_SUITE_P(
    car, PadCommandTicks,
    testing::Values(
        Case{"stop_on_every_tick", {pad(PARADO, 0), pad(PARADO, 0), pad(PARADO, 0)}},
        Case{"held_move_once",
             {pad(FRENTE, 2), pad(FRENTE, std::nullopt), pad(FRENTE, std::nullopt), pad(PARADO, 0),
              pad(FRENTE, 2)}},
        Case{"another_move_at_once", {pad(FRENTE, 2), pad(TRAS, 1), pad(TRAS, std::nullopt)}},
        Case{"motor_lab_waits_for_its_entry", {motor(std::nullopt)}},
        Case{"motor_lab_direction_on_each_change",
             {act(Step::EnterMotorLab), motor(2), motor(std::nullopt), act(Step::CounterClockwise),
              motor(1), motor(std::nullopt), act(Step::SpeedChanged), motor(1),
              act(Step::Clockwise), motor(2)}},
        Case{"motor_lab_entered_again_turns_clockwise",
             {act(Step::CounterClockwise), motor(1), act(Step::EnterMotorLab), motor(2)}},
        Case{"programmed_run_playing_writes_nothing",
             {tick(Source::ProgrammedLab, FRENTE, std::nullopt, true),
              tick(Source::ProgrammedLab, FRENTE, 2),
              tick(Source::ProgrammedLab, FRENTE, std::nullopt),
              tick(Source::ProgrammedLab, PARADO, std::nullopt, true),
              tick(Source::ProgrammedLab, PARADO, 0)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PadCommand, OnlyTheProgrammedLabLeavesThePacketToItsRun) {
  EXPECT_TRUE(PadCommand::marksDue(Source::Pad));
  EXPECT_TRUE(PadCommand::marksDue(Source::MotorLab));
  EXPECT_FALSE(PadCommand::marksDue(Source::ProgrammedLab));
}

}  // namespace
