// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimClock.h"

namespace kubrio::kitsim {

// Serves simulated time as elapsed real time less the total spent paused.
SimClock::SimClock(Kind kind) : kind_(kind) { real_.start(); }

qint64 SimClock::nowMs() const {
  if (kind_ == Kind::Manual) return manualMs_;
  if (paused_) return pausedAtMs_;
  return real_.elapsed() - pausedForMs_;
}

void SimClock::setPaused(bool paused) {
  if (paused == paused_ || kind_ == Kind::Manual) {
    paused_ = paused;
    return;
  }
  if (paused) {
    pausedAtMs_ = nowMs();
  } else {
    // Covers earlier pauses too: paused at world time 5000 and resumed at real time 8000, the
    // offset is 3000.
    pausedForMs_ = real_.elapsed() - pausedAtMs_;
  }
  paused_ = paused;
}

}  // namespace kubrio::kitsim
