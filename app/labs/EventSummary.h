// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "store/LabStore.h"

namespace kubrio::labs {

// A value range of the event editor's controls.
struct EditorRange {
  int min;
  int max;
};

// The editor shows a stored value outside these ranges at the nearest end, and its summary
// follows what the editor shows.
inline constexpr EditorRange kBuzzerTimeRange{0, 3000};
inline constexpr EditorRange kLedTimeRange{500, 10000};
inline constexpr EditorRange kLedBlinkRange{0, 16};
inline constexpr EditorRange kCarTimeRange{1, 120};

// The one-line summary of an event in a lab of this kind (an KitContext value), as the
// events list shows it and TabEventos.Detail stores it: "Beep (500ms, 535Hz)",
// "Led verde (1000ms, 2,0Hz)", "FRENTE (2s)"; empty for any other kind.
QString summarizeEvent(int labKind, const store::LabEvent& event);

}  // namespace kubrio::labs
