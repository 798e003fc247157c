// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/PadCommand.h"

#include "car/KeyMoves.h"

namespace kubrio::car {

// Takes the command from the pad or from a changed motor lab setting, and returns it only if it is
// PARADO or differs from the last one written: FRENTE held for three ticks is returned once.
std::optional<uint8_t> PadCommand::tick(Source source, CarMove padMove, bool runPlaying) {
  if (source == Source::MotorLab) {
    if (motorChanged_) {
      command_ = KeyMoves::motorLabMove(counterClockwise_);
      // Forgetting the last write lets a speed change resend an unchanged direction.
      last_ = kNone;
      motorChanged_ = false;
    }
  } else {
    command_ = padMove;
  }
  if (source == Source::ProgrammedLab && runPlaying) return std::nullopt;
  if (command_ == last_ && command_ != PARADO) return std::nullopt;
  last_ = command_;
  return command_;
}

void PadCommand::enterMotorLab() {
  counterClockwise_ = false;
  motorChanged_ = true;
}

void PadCommand::setCounterClockwise(bool counterClockwise) {
  counterClockwise_ = counterClockwise;
  motorChanged_ = true;
}

}  // namespace kubrio::car
