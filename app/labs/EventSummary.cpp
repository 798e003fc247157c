#include "labs/EventSummary.h"

#include <algorithm>

#include "labs/ULabs.h"
#include "link/KBrioLib.h"

namespace kubrio::labs {
namespace {

int Clamp(int value, EditorRange range) { return std::clamp(value, range.min, range.max); }
int ClampIndex(int value, int count) { return std::clamp(value, 0, count - 1); }

QString Ms(int value) { return QString::number(value) + QStringLiteral("ms"); }

}  // namespace

QString summarizeEvent(int labKind, const store::LabEvent& event) {
  switch (labKind) {
    case link::KBRIO_LABBUZZER:
      return QStringLiteral("Beep (%1, %2)")
          .arg(Ms(Clamp(event.buzzerTimeMs, kBuzzerTimeRange)),
               TLabs::UpdateLbBuzFreq(ClampIndex(event.buzzerNote, kNoteCount)));
    case link::KBRIO_LABLED:
      return QStringLiteral("%1 (%2, %3)")
          .arg(QString::fromUtf8(kLedColorNames[ClampIndex(event.ledColor, kLedColorCount)]),
               Ms(Clamp(event.ledTimeMs, kLedTimeRange)),
               TLabs::UpdateLbLedFreq(Clamp(event.ledBlink, kLedBlinkRange)));
    case link::KBRIO_LABPROG:
      return QStringLiteral("%1 (%2s)")
          .arg(QString::fromUtf8(kMoveNames[ClampIndex(event.carMove, kMoveCount)]),
               QString::number(Clamp(event.carTime, kCarTimeRange)));
    default:
      return {};
  }
}

}  // namespace kubrio::labs
