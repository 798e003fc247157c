// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "link/Timing.h"
#include "store/LabStore.h"

namespace kubrio::labs {

// How long one pass of a lab file plays, event by event, by the player's rules: a buzzer or LED
// event lasts its stored time (cut to the kit's 16 bits); a programmed-car step lasts its units
// plus the pauses its drive and stop frames cost and the run's 1 ms between steps.
class RunningTime {
 public:
  using ms = std::chrono::milliseconds;

  RunningTime() = default;
  RunningTime(int kind, const std::vector<store::LabEvent>& events, const link::Timing& timing);

  const std::vector<ms>& steps() const { return steps_; }
  ms total() const { return total_; }
  // The event playing `elapsed` into the pass; nothing once the pass is over.
  std::optional<std::size_t> stepAt(ms elapsed) const;
  ms remaining(ms elapsed) const;

  // "12,5 s": seconds with one decimal and a comma, whatever the machine's locale.
  static QString secondsText(ms duration);

 private:
  std::vector<ms> steps_;
  ms total_{0};
};

}  // namespace kubrio::labs
