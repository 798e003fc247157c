// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/DriveRecorder.h"

#include <algorithm>

#include "link/KitVocabulary.h"

namespace kubrio::drive {

// Cuts a live drive into steps by timing how long each movement, speed and curve stays in force.
// start opens the first stretch, observe closes it through closeStretch when the values change,
// and stop closes the last one and hands over the steps.
DriveRecorder::DriveRecorder(Clock now, ms unit) : now_(std::move(now)), unit_(unit) {}

int DriveRecorder::unitsFor(ms duration, ms unit) {
  if (unit.count() <= 0) return 1;
  // Adding half a unit makes the integer division round to nearest: with a 100 ms unit, 249 ms
  // gives 2 and 250 ms gives 3.
  const auto units = (duration.count() + unit.count() / 2) / unit.count();
  return static_cast<int>(std::clamp<long long>(units, 1, kMaxUnits));
}

void DriveRecorder::start(int move, int speed, int curve) {
  steps_.clear();
  recording_ = true;
  current_ = {move, speed, curve, 1};
  move_ = move;
  speed_ = speed;
  curve_ = curve;
  since_ = now_();
}

void DriveRecorder::observe(int move, int speed, int curve) {
  move_ = move;
  speed_ = speed;
  curve_ = curve;
  if (!recording_) return;
  const RecordedStep next{move, speed, curve, 1};
  // A pause is one pause whatever the sliders do meanwhile.
  if (move == current_.move && (move == link::PARADO || next == current_)) return;
  // Must run before current_ is replaced, since it stores the stretch that is ending.
  closeStretch();
  current_ = next;
}

void DriveRecorder::closeStretch() {
  const ms now = now_();
  const ms duration = now - since_;
  since_ = now;
  if (current_.move == link::PARADO && steps_.empty()) return;  // not started driving yet
  // Longer than the longest step: cut into several.
  ms left = duration;
  // With a 100 ms unit a step holds at most 12000 ms, so 25000 ms becomes 120, 120 and 10 units. A
  // remainder of half a unit or less is dropped.
  do {
    RecordedStep step = current_;
    step.units = unitsFor(std::min(left, unit_ * kMaxUnits), unit_);
    steps_.push_back(step);
    left -= unit_ * kMaxUnits;
  } while (left > unit_ / 2);
}

std::vector<RecordedStep> DriveRecorder::stop() {
  if (!recording_) return {};
  closeStretch();
  recording_ = false;
  while (!steps_.empty() && steps_.back().move == link::PARADO) steps_.pop_back();
  return std::move(steps_);
}

}  // namespace kubrio::drive
