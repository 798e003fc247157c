// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "drive/DriveMapping.h"
#include "drive/Floor.h"

namespace kubrio::drive {

// Half the car's width: the car stays whole on the table.
inline constexpr double kTableMarginM = 0.06;

// Differential drive over one stretch of constant wheel speeds: the axle's centre runs on an arc
// (or a straight line), integrated exactly so the result does not depend on how time is cut.
void integrateArc(Pose& pose, WheelSpeeds wheels, double seconds);
// The table's edge stops the car: its centre is held kTableMarginM inside. True when it did.
bool keepOnTable(Pose& pose, const Floor& floor);

// Points along a drive, for drawing it: one every stepM at most, no more than maxPoints, and a
// circle driven round many times is traced once.
struct Trace {
  std::vector<QPointF>* points = nullptr;
  double stepM = 0.01;
  std::size_t maxPoints = 2000;
};

// Drives for `seconds` at constant wheel speeds the way the simulated kit does: in stretches of
// `sliceSeconds` (its control tick), the table's edge applied after each. A drive that never
// reaches the edge is one exact arc; one that does is cut into stretches whose turn is computed
// once, so a whole lab of long steps stays cheap.
Pose driveOnFloor(const Pose& start, WheelSpeeds wheels, double seconds, const Floor& floor,
                  double sliceSeconds, const Trace& trace = {});

}  // namespace kubrio::drive
