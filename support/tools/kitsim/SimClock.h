// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace kubrio::kitsim {

// The simulated world's time in milliseconds: real time since the clock was made, less the time
// spent paused. A manual clock stands still until it is set (tests and benchmarks).
class SimClock {
 public:
  enum class Kind { Real, Manual };
  explicit SimClock(Kind kind = Kind::Real);

  qint64 nowMs() const;
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // A manual clock's time; ignored by a real one.
  void setManualMs(qint64 ms) { manualMs_ = ms; }

 private:
  Kind kind_;
  QElapsedTimer real_;
  bool paused_ = false;
  qint64 pausedAtMs_ = 0;  // world time when the pause began
  qint64 pausedForMs_ = 0;
  qint64 manualMs_ = 0;
};

}  // namespace kubrio::kitsim
