// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Step lists with their end pose worked out by hand from the drive model's rule, on the line
// track (start at x 1.0 m, y 0.25 m, heading along +x), and the longest lab. The car moves for
// the drive frame's 100 ms pause plus the step's units of 0.864 s:
// - FRENTE at speed 100 for 2 units: 0.30 m/s for 1.828 s = 0.5484 m (0.518 m of the units, and
//   0.030 m in the pause before the run starts counting them);
// - FRENTE_ESQUERDA at speed 81, curve 100, 1 unit: an arc of radius 0.15 m through
//   0.243 m/s * 0.964 s / 0.15 m = 1.56168 rad (89.48 degrees, about a quarter circle), ending
//   0.15 * sin(1.56168) = 0.149994 m ahead and 0.15 * (1 - cos(1.56168)) = 0.148633 m to the left;
// - PARADO: no motion.
// No gtest here: the benchmark uses it too.

#include <string>
#include <vector>

#include "link/KitVocabulary.h"
#include "store/LabStore.h"

namespace kubrio::test {

struct PathStepValues {
  int move, speed, curve, time;
};

struct PathCase {
  std::string name;
  std::vector<PathStepValues> steps;
  struct {
    double x, y;
  } end;
  double endHeadingDeg;  // turned from the start, left positive
};

inline std::vector<store::LabEvent> eventsOf(const std::vector<PathStepValues>& steps) {
  std::vector<store::LabEvent> events;
  for (const PathStepValues& s : steps) {
    store::LabEvent e;
    e.order = static_cast<int>(events.size()) + 1;
    e.carMove = s.move;
    e.carSpeed = s.speed;
    e.carCurve = s.curve;
    e.carTime = s.time;
    events.push_back(e);
  }
  return events;
}

inline std::vector<PathCase> pathCases() {
  constexpr double kTurnDeg = 1.56168 * 180 / 3.14159265358979323846;
  return {
      {"StraightTwoUnitsAtSpeed100", {{link::FRENTE, 100, 100, 2}}, {1.5484, 0.25}, 0},
      {"LeftCurveAboutAQuarterCircle",
       {{link::FRENTE_ESQUERDA, 81, 100, 1}},
       {1.0 + 0.1499938, 0.25 + 0.1486326},
       kTurnDeg},
      {"PauseDoesNotMove", {{link::PARADO, 100, 100, 3}}, {1.0, 0.25}, 0},
      {"StraightThenCurveThenPause",
       {{link::FRENTE, 100, 100, 2},
        {link::FRENTE_ESQUERDA, 81, 100, 1},
        {link::PARADO, 100, 100, 3}},
       {1.5484 + 0.1499938, 0.25 + 0.1486326},
       kTurnDeg},
  };
}

// 120 steps of 120 units, every movement with speeds and curves across their ranges.
inline std::vector<store::LabEvent> longestLab() {
  std::vector<PathStepValues> steps;
  for (int i = 0; i < 120; ++i)
    steps.push_back({i % 7, 10 + (i * 13) % 91, 50 + (i * 37) % 151, 120});
  return eventsOf(steps);
}

}  // namespace kubrio::test
