// SPDX-License-Identifier: GPL-3.0-or-later
// The summary line of an event, from the event alone.

#include <gtest/gtest.h>

#include <QLocale>

#include "labs/EventSummary.h"
#include "link/Frame.h"

namespace kubrio::labs {
namespace {
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;
using link::KBRIO_LABPROG;

struct SummaryCase {
  int kind;
  // Buzzer: note, time. LED: colour, time, blink code. Programmed car: movement, time.
  int a, b, c;
  const char* expected;
};

store::LabEvent eventOf(const SummaryCase& t) {
  // The columns of the other kinds hold the editor's values of the moment; they never show.
  store::LabEvent e;
  e.ledColor = 2;
  e.ledTimeMs = 9999;
  e.ledBlink = 7;
  e.buzzerNote = 11;
  e.buzzerTimeMs = 1234;
  e.carMove = 3;
  e.carTime = 77;
  switch (t.kind) {
    case KBRIO_LABBUZZER:
      e.buzzerNote = t.a;
      e.buzzerTimeMs = t.b;
      break;
    case KBRIO_LABLED:
      e.ledColor = t.a;
      e.ledTimeMs = t.b;
      e.ledBlink = t.c;
      break;
    case KBRIO_LABPROG:
      e.carMove = t.a;
      e.carTime = t.b;
      break;
  }
  return e;
}

TEST(EventSummary, TextsOfEachKind) {
  // A machine in another language still writes the decimal comma the kit's users read.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const SummaryCase cases[] = {
      {KBRIO_LABBUZZER, 0, 500, 0, "Beep (500ms, 535Hz)"},
      {KBRIO_LABBUZZER, 23, 300, 0, "Beep (300ms, 1970Hz)"},
      {KBRIO_LABBUZZER, 7, 0, 0, "Beep (0ms, 815Hz)"},
      // Stored values outside the editor's ranges read as the editor shows them.
      {KBRIO_LABBUZZER, 99, 9000, 0, "Beep (3000ms, 1970Hz)"},
      {KBRIO_LABBUZZER, -1, -5, 0, "Beep (0ms, 535Hz)"},
      {KBRIO_LABLED, 1, 1000, 4, "Led verde (1000ms, 2,0Hz)"},
      {KBRIO_LABLED, 2, 750, 12, "Led amarelo (750ms, 7,0Hz)"},
      {KBRIO_LABLED, 0, 500, 0, "Led vermelho (500ms, OFF)"},
      {KBRIO_LABLED, 1, 10000, 3, "Led verde (10000ms, 1,5Hz)"},
      {KBRIO_LABLED, 1, 1000, 9, "Led verde (1000ms, 4,5Hz)"},
      {KBRIO_LABLED, 1, 1000, 10, "Led verde (1000ms, 5,0Hz)"},
      {KBRIO_LABLED, 1, 1000, 15, "Led verde (1000ms, 10,0Hz)"},
      {KBRIO_LABLED, 1, 1000, 16, "Led verde (1000ms, ON)"},
      {KBRIO_LABLED, 7, 20, 40, "Led amarelo (500ms, ON)"},
      {KBRIO_LABLED, -3, 20000, -1, "Led vermelho (10000ms, OFF)"},
      {KBRIO_LABPROG, 2, 2, 0, "FRENTE (2s)"},
      {KBRIO_LABPROG, 4, 3, 0, "TRAS_DIREITA (3s)"},
      {KBRIO_LABPROG, 0, 120, 0, "PARADO (120s)"},
      {KBRIO_LABPROG, 9, 0, 0, "FRENTE_DIREITA (1s)"},
      {KBRIO_LABPROG, -2, 500, 0, "PARADO (120s)"},
      {link::KBRIO_LABMOTOR, 1, 1, 1, ""},
      {0, 1, 1, 1, ""},
  };
  for (const SummaryCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << t.kind << ": " << t.expected);
    EXPECT_EQ(summarizeEvent(t.kind, eventOf(t)).toStdString(), t.expected);
  }
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace kubrio::labs
