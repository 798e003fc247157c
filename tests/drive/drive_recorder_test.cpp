// SPDX-License-Identifier: GPL-3.0-or-later
// The drive recorder on a clock the test sets: presses and releases at known moments give the
// steps a lab would hold.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "drive/DriveRecorder.h"
#include "link/KitVocabulary.h"

namespace kubrio::drive {
namespace {

using namespace std::chrono_literals;
using link::FRENTE;
using link::FRENTE_ESQUERDA;
using link::PARADO;
using link::TRAS;

constexpr auto kUnit = 864ms;

// What the packet carries from a moment on (ms since the recording started).
struct Change {
  long atMs;
  int move, speed, curve;
};

struct RecordCase {
  std::string name;
  std::vector<Change> changes;
  long stopMs;
  std::vector<RecordedStep> expected;
};

class RecordTable : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTable, GivesTheStepsOfTheDrive) {
  const RecordCase& c = GetParam();
  std::chrono::milliseconds now{1000};  // any origin
  DriveRecorder recorder([&] { return now; }, kUnit);
  recorder.start(PARADO, 100, 100);
  ASSERT_TRUE(recorder.recording());
  for (const Change& ch : c.changes) {
    now = 1000ms + std::chrono::milliseconds(ch.atMs);
    recorder.observe(ch.move, ch.speed, ch.curve);
  }
  now = 1000ms + std::chrono::milliseconds(c.stopMs);
  EXPECT_EQ(recorder.stop(), c.expected);
  EXPECT_FALSE(recorder.recording());
}

INSTANTIATE_TEST_SUITE_P(
    Drives, RecordTable,
    testing::Values(
        // Held for 1.8 s: 2.08 units, two; the waits before and after are not steps.
        RecordCase{"ForwardHeldAfterAWait",
                   {{500, FRENTE, 100, 100}, {2300, PARADO, 100, 100}},
                   4000,
                   {{FRENTE, 100, 100, 2}}},
        // 0.2 s is less than a unit: still one.
        RecordCase{"ShortTapIsOneUnit",
                   {{0, FRENTE, 80, 100}, {200, PARADO, 80, 100}},
                   300,
                   {{FRENTE, 80, 100, 1}}},
        // A pause of 2.6 s (3.0 units) between two moves is a PARADO step; 1.3 s is 1.5 units,
        // rounded to 2.
        RecordCase{"PauseBetweenMovesIsParado",
                   {{0, FRENTE, 100, 100},
                    {864, PARADO, 100, 100},
                    {3456, TRAS, 60, 100},
                    {4752, PARADO, 60, 100}},
                   5000,
                   {{FRENTE, 100, 100, 1}, {PARADO, 100, 100, 3}, {TRAS, 60, 100, 2}}},
        // The curve slider moved while turning: a new step with the new curve; sliders moved
        // during a pause change nothing.
        RecordCase{"SliderChangeWhileMovingStartsAStep",
                   {{0, FRENTE_ESQUERDA, 100, 100},
                    {1728, FRENTE_ESQUERDA, 100, 150},
                    {2592, PARADO, 100, 150},
                    {3000, PARADO, 50, 150},
                    {3456, FRENTE, 50, 150}},
                   4320,
                   {{FRENTE_ESQUERDA, 100, 100, 2},
                    {FRENTE_ESQUERDA, 100, 150, 1},
                    {PARADO, 100, 150, 1},
                    {FRENTE, 50, 150, 1}}},
        // 130 units held: the longest step the editor allows, then the rest.
        RecordCase{"LongerThanTheLongestStepIsCut",
                   {{0, FRENTE, 100, 100}},
                   130 * 864,
                   {{FRENTE, 100, 100, 120}, {FRENTE, 100, 100, 10}}},
        RecordCase{"NothingDriven", {{100, PARADO, 100, 100}}, 5000, {}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(DriveRecorder, AMovementHeldAtTheStartIsRecordedFromTheStart) {
  std::chrono::milliseconds now{0};
  DriveRecorder recorder([&] { return now; }, kUnit);
  recorder.start(FRENTE, 100, 100);
  now = 2592ms;
  EXPECT_EQ(recorder.stop(), (std::vector<RecordedStep>{{FRENTE, 100, 100, 3}}));
}

TEST(DriveRecorder, ObservingWithoutARecordingKeepsNothing) {
  std::chrono::milliseconds now{0};
  DriveRecorder recorder([&] { return now; }, kUnit);
  recorder.observe(FRENTE, 100, 100);
  now = 5000ms;
  EXPECT_FALSE(recorder.recording());
  EXPECT_TRUE(recorder.stop().empty());
}

}  // namespace
}  // namespace kubrio::drive
