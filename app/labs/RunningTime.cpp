// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/RunningTime.h"

#include <cstdint>

#include "link/Frame.h"

namespace kubrio::labs {

RunningTime::RunningTime(int kind, const std::vector<store::LabEvent>& events,
                         const link::Timing& timing) {
  steps_.reserve(events.size());
  for (const store::LabEvent& e : events) {
    ms step{0};
    switch (kind) {
      case link::KBRIO_LABBUZZER:
        step = ms(static_cast<uint16_t>(e.buzzerTimeMs));
        break;
      case link::KBRIO_LABLED:
        step = ms(static_cast<uint16_t>(e.ledTimeMs));
        break;
      case link::KBRIO_LABPROG:
        // The drive frame's pause, the step's units, the stop frame's pause, 1 ms to the next.
        step = timing.framePause + timing.progCarUnit * static_cast<uint8_t>(e.carTime) +
               timing.framePause + ms(1);
        break;
      default:
        break;
    }
    steps_.push_back(step);
    total_ += step;
  }
}

std::optional<std::size_t> RunningTime::stepAt(ms elapsed) const {
  ms end{0};
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    end += steps_[i];
    if (elapsed < end) return i;
  }
  return std::nullopt;
}

RunningTime::ms RunningTime::remaining(ms elapsed) const {
  return elapsed >= total_ ? ms(0) : total_ - elapsed;
}

QString RunningTime::secondsText(ms duration) {
  // Rounded to tenths in integers, so 12,45 s never flips with the floating point.
  const long long tenths = (duration.count() + 50) / 100;
  return QStringLiteral("%1,%2 s").arg(tenths / 10).arg(tenths % 10);
}

}  // namespace kubrio::labs
