// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/EventSummary.h"

#include <algorithm>

#include "labs/LabPlayer.h"
#include "link/Frame.h"

namespace kubrio::labs {
namespace {

int clamp(int value, EditorRange range) { return std::clamp(value, range.min, range.max); }
// For indexing the name tables: -1 gives the first entry and `count` the last. `count` must be at
// least 1, or the bounds given to std::clamp would be reversed.
int clampIndex(int value, int count) { return std::clamp(value, 0, count - 1); }

QString ms(int value) { return QString::number(value) + QStringLiteral("ms"); }

}  // namespace

// Stored as the event's Detail and written into exported files: in the kit's Portuguese, whatever
// the language the screens speak.
QString summarizeEvent(int labKind, const store::LabEvent& event) {
  switch (labKind) {
    case link::KBRIO_LABBUZZER:
      // A stored time of 5000 is written as 3000ms, the upper end of its range.
      return QStringLiteral("Beep (%1, %2)")
          .arg(ms(clamp(event.buzzerTimeMs, kBuzzerTimeRange)),
               LabPlayer::noteText(clampIndex(event.buzzerNote, kNoteCount)));
    case link::KBRIO_LABLED:
      // The colour is clamped before it indexes the table, so an unknown stored value still names
      // a colour. A time of 200 becomes 500ms.
      return QStringLiteral("%1 (%2, %3)")
          .arg(QString::fromUtf8(kLedColorNames[clampIndex(event.ledColor, kLedColorCount)]),
               ms(clamp(event.ledTimeMs, kLedTimeRange)),
               LabPlayer::blinkText(clamp(event.ledBlink, kLedBlinkRange)));
    case link::KBRIO_LABPROG:
      // The time here is in whole seconds: a stored 0 is written as 1s.
      return QStringLiteral("%1 (%2s)")
          .arg(QString::fromUtf8(kMoveNames[clampIndex(event.carMove, kMoveCount)]),
               QString::number(clamp(event.carTime, kCarTimeRange)));
    default:
      return {};
  }
}

}  // namespace kubrio::labs
