// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Timing.h"

#include <algorithm>
#include <cmath>

namespace kubrio::link {

Timing Timing::scaled(double factor) {
  auto scale = [factor](ms v) {
    // Rounds to the nearest millisecond, then lifts zero: at 0.01, 864 ms becomes 9 and 10 ms
    // becomes 1.
    return ms(std::max<long long>(1, std::llround(static_cast<double>(v.count()) * factor)));
  };
  Timing t;
  // An interval added to Timing keeps its default length unless it is scaled here too.
  t.framePause = scale(t.framePause);
  t.loop = scale(t.loop);
  t.lock = scale(t.lock);
  t.progCarUnit = scale(t.progCarUnit);
  t.startRearm = scale(t.startRearm);
  return t;
}

}  // namespace kubrio::link
