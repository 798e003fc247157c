// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kubrio::drive {

// One recorded stretch of a drive: a movement (or a pause, "PARADO") with the speed and curve
// in force, lasting a whole number of programmed-car units (at least one).
struct RecordedStep {
  int move = 0;
  int speed = 0;
  int curve = 0;
  int units = 1;
  bool operator==(const RecordedStep&) const = default;
};

// Records what the user drives as programmed-car steps. It only watches what the drive packet
// carries (told through observe) and never writes anything, so what the kit hears is the same
// with or without a recording. Time comes from the injected clock. A stretch ends when the
// movement, the speed or the curve changes; a pause before the first movement and after the
// last one is not kept.
class DriveRecorder {
 public:
  using ms = std::chrono::milliseconds;
  using Clock = std::function<ms()>;
  static constexpr int kMaxUnits = 120;  // the editor's longest step

  DriveRecorder(Clock now, ms unit);

  void start(int move, int speed, int curve);
  bool recording() const { return recording_; }
  // The packet's movement, speed and curve now (the same values again change nothing).
  void observe(int move, int speed, int curve);
  // The same, with the speed and curve, or the movement, last told.
  void observeMove(int move) { observe(move, speed_, curve_); }
  void observeSliders(int speed, int curve) { observe(move_, speed, curve); }
  // Ends the recording and returns its steps (empty when nothing moved).
  std::vector<RecordedStep> stop();
  // Drops a recording without steps (the activity was left).
  void cancel() { recording_ = false; }

  // A stretch of `duration` in whole units, rounded to the nearest, at least one.
  static int unitsFor(ms duration, ms unit);

 private:
  void closeStretch();

  Clock now_;
  ms unit_;
  bool recording_ = false;
  RecordedStep current_;
  int move_ = 0, speed_ = 0, curve_ = 0;  // last told, recording or not
  ms since_{0};
  std::vector<RecordedStep> steps_;
};

}  // namespace kubrio::drive
