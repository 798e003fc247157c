// SPDX-License-Identifier: GPL-3.0-or-later
// The running time of a lab file from its stored events, by the player's rules.

#include <gtest/gtest.h>

#include <vector>

#include "labs/RunningTime.h"
#include "link/Frame.h"

namespace kubrio::labs {
namespace {
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;
using link::KBRIO_LABPROG;
using ms = RunningTime::ms;

// One row of the totals table. The length of `times` is also the expected number of steps, and
// `text` is the total as shown, in seconds with a decimal comma.
struct TimeCase {
  const char* what;
  int kind;
  std::vector<int> times;  // BuzTime, LedTime or PgCarTime of each event, in order
  long long totalMs;
  const char* text;
};

// Each event also carries the other kinds' columns, which must not count.
std::vector<store::LabEvent> eventsOf(const TimeCase& t) {
  std::vector<store::LabEvent> out;
  for (int v : t.times) {
    store::LabEvent e;
    // Decoy values: the column of the case's own kind is overwritten below, so a total that read
    // another column would be off. Kind 4 matches none of the three, keeps all the decoys and must
    // still total 0.
    e.buzzerTimeMs = 3000;
    e.ledTimeMs = 7000;
    e.carTime = 5;
    if (t.kind == KBRIO_LABBUZZER) e.buzzerTimeMs = v;
    if (t.kind == KBRIO_LABLED) e.ledTimeMs = v;
    if (t.kind == KBRIO_LABPROG) e.carTime = v;
    out.push_back(e);
  }
  return out;
}

// A programmed-car step: drive frame's pause + units × 864 + stop frame's pause + 1 ms.
constexpr long long Step(int units) { return 100 + units * 864 + 100 + 1; }

// The cut values are remainders: 70000 - 65536 = 4464 ms, and 300 - 256 = 44 units, so Step(44) =
// 100 + 38016 + 100 + 1 = 38217 ms, shown as 38,2 s.
const TimeCase kCases[] = {
    {"empty buzzer lab", KBRIO_LABBUZZER, {}, 0, "0,0 s"},
    {"two beeps", KBRIO_LABBUZZER, {500, 1000}, 1500, "1,5 s"},
    {"silent beeps", KBRIO_LABBUZZER, {0, 0, 0}, 0, "0,0 s"},
    {"a stored time past 16 bits is cut as the kit gets it",
     KBRIO_LABBUZZER,
     {70000},
     4464,
     "4,5 s"},
    {"three LEDs", KBRIO_LABLED, {500, 750, 10000}, 11250, "11,3 s"},
    {"one LED", KBRIO_LABLED, {12500}, 12500, "12,5 s"},
    {"forward 2, back 1", KBRIO_LABPROG, {2, 1}, Step(2) + Step(1), "3,0 s"},
    {"the longest step", KBRIO_LABPROG, {120}, Step(120), "103,9 s"},
    {"a step past 8 bits is cut as the run reads it", KBRIO_LABPROG, {300}, Step(44), "38,2 s"},
    {"not a lab", 4, {500}, 0, "0,0 s"},
};

TEST(RunningTime, TotalsOfSmallLabsOfEachKind) {
  for (const TimeCase& t : kCases) {
    const RunningTime rt(t.kind, eventsOf(t), link::Timing{});
    EXPECT_EQ(rt.total().count(), t.totalMs) << t.what;
    // Each event keeps its step even when it adds no time, so step indexes match event positions.
    EXPECT_EQ(rt.steps().size(), t.times.size()) << t.what;
    EXPECT_EQ(RunningTime::secondsText(rt.total()), QString::fromUtf8(t.text)) << t.what;
  }
}

TEST(RunningTime, ScaledTimingScalesTheCarSteps) {
  const link::Timing t = link::Timing::scaled(0.1);  // 10 ms pauses, 86 ms units
  const RunningTime rt(KBRIO_LABPROG, eventsOf({"", KBRIO_LABPROG, {3}, 0, ""}), t);
  // The last 1 ms is not scaled with the rest: 10 + 258 + 10 + 1 = 279.
  EXPECT_EQ(rt.total().count(), 10 + 3 * 86 + 10 + 1);
}

// A step covers its start but not its end: 499 ms is still step 0, while 500 ms belongs to step 2,
// because step 1 lasts 0 ms and is never current.
TEST(RunningTime, StepAndTimeLeftAlongThePass) {
  const RunningTime rt(KBRIO_LABBUZZER, eventsOf({"", KBRIO_LABBUZZER, {500, 0, 1000}, 0, ""}),
                       link::Timing{});
  struct {
    long long at;
    int step;  // -1: the pass is over
    long long left;
  } const rows[] = {{0, 0, 1500}, {499, 0, 1001}, {500, 2, 1000},
                    {1499, 2, 1}, {1500, -1, 0},  {9000, -1, 0}};
  for (const auto& r : rows) {
    const auto step = rt.stepAt(ms(r.at));
    // An empty result is mapped to -1, since 0 is a valid step.
    EXPECT_EQ(step ? int(*step) : -1, r.step) << r.at;
    EXPECT_EQ(rt.remaining(ms(r.at)).count(), r.left) << r.at;
  }
}

// Halves round up, and a full minute stays in seconds.
TEST(RunningTime, SecondsRoundToTenths) {
  EXPECT_EQ(RunningTime::secondsText(ms(12449)), QStringLiteral("12,4 s"));
  EXPECT_EQ(RunningTime::secondsText(ms(12450)), QStringLiteral("12,5 s"));
  EXPECT_EQ(RunningTime::secondsText(ms(49)), QStringLiteral("0,0 s"));
  EXPECT_EQ(RunningTime::secondsText(ms(60000)), QStringLiteral("60,0 s"));
}

}  // namespace
}  // namespace kubrio::labs
