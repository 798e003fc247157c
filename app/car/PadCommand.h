// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "car/CarVocabulary.h"

namespace kubrio::car {

// The movement a manual tick writes into the drive packet, and when it writes it: a movement is
// written once while it is held (the packet repeats it by itself), a stop on every tick. In the
// motor lab the direction is written when it or the speed changed.
class PadCommand {
 public:
  // Who drives during a manual tick.
  enum class Source {
    Pad,            // the pad's buttons and the number keys
    MotorLab,       // the motor lab's direction switch
    ProgrammedLab,  // the pad too, but the packet is due only when the run sends it
  };
  // No movement written yet: the first tick writes whatever it finds.
  static constexpr uint8_t kNone = 255;

  // One manual tick. padMove: the pad's movement now (PARADO before the start); runPlaying: a
  // programmed run writes the packet alone. Returns the command to write, or nothing.
  std::optional<uint8_t> tick(Source source, CarMove padMove, bool runPlaying);
  // Whether a written command makes the packet due at once.
  static bool marksDue(Source source) { return source != Source::ProgrammedLab; }

  // The motor lab: entered turning clockwise; a direction or speed change is written at the
  // next tick, even when the movement is the same.
  void enterMotorLab();
  void setCounterClockwise(bool counterClockwise);
  void motorSpeedChanged() { motorChanged_ = true; }
  bool counterClockwise() const { return counterClockwise_; }

  uint8_t command() const { return command_; }

 private:
  uint8_t command_ = kNone;
  uint8_t last_ = kNone;
  bool counterClockwise_ = false;
  bool motorChanged_ = false;
};

}  // namespace kubrio::car
