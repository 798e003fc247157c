#include "SimClock.h"

namespace kubrio::kitsim {

SimClock::SimClock(Kind kind) : kind_(kind) { real_.start(); }

qint64 SimClock::NowMs() const {
  if (kind_ == Kind::Manual) return manualMs_;
  if (paused_) return pausedAtMs_;
  return real_.elapsed() - pausedForMs_;
}

void SimClock::SetPaused(bool paused) {
  if (paused == paused_ || kind_ == Kind::Manual) {
    paused_ = paused;
    return;
  }
  if (paused) {
    pausedAtMs_ = NowMs();
  } else {
    pausedForMs_ = real_.elapsed() - pausedAtMs_;
  }
  paused_ = paused;
}

}  // namespace kubrio::kitsim
