// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace kubrio::link {

// Every interval of the program in one place, so tests can run them scaled down.
struct Timing {
  using ms = std::chrono::milliseconds;
  ms framePause{100};   // pause after each frame of one sender
  ms loop{10};          // control loop tick
  ms lock{100};         // event editor's edit lock
  ms progCarUnit{864};  // one unit of a programmed-car step
  ms startRearm{500};   // start switch re-arm delay

  // The same intervals multiplied by factor (at least 1 ms each).
  static Timing scaled(double factor);
};

}  // namespace kubrio::link
