// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The follower task modes as the simulator plays them. How the kit's firmware follows or rejects
// a line or a light is not known; these are deliberately simple rules, run every kControlTickMs
// of simulated time, and the window labels them as a simulation.
//
// Sensors: two infrared detectors kIrAheadM ahead of the axle, kIrApartM apart (they straddle the
// line, so both see white while the car is centred on it); two light sensors at the front
// corners, turned kLdrDualAngleRad outwards, each seeing a wide cone; one light sensor in front
// in a narrow tube (kLdrSingleConeRad) for the single-sensor modes.
//
// - MCAR_MODE_IRD_FOLLOW: a sensor on black stops its own side's wheel, so the car turns
//   towards the line; both white or both black drive straight on.
// - MCAR_MODE_IRD_REJECT: straight on until a sensor sees black, then turn on the spot away
//   from that side (to the left when both do) until both see white: the car stays inside the line
//   (and on the table, whose edge reads black).
// - MCAR_MODE_LDR_SINGLE_FOLLOW: light in the tube: straight on; else turn left on the spot.
// - MCAR_MODE_LDR_SINGLE_REJECT: light in the tube: turn left on the spot; else straight on.
// - MCAR_MODE_LDR_DUAL_FOLLOW: steer towards the brighter side in proportion to the difference;
//   no light seen: turn left on the spot.
// - MCAR_MODE_LDR_DUAL_REJECT: light seen: turn on the spot away from the brighter side;
//   else straight on.
// - The light followers stop when a sensor reads at least kLightArrived (the car is at the lamp).
// All run at kFollowerSpeedMps, half the top speed, whatever the last drive packet said.

#include "drive/DriveMapping.h"
#include "drive/Floor.h"

namespace kubrio::drive {

inline constexpr int kControlTickMs = 10;
inline constexpr double kFollowerSpeedMps = kTopSpeedMps / 2;
inline constexpr double kIrAheadM = 0.08;
inline constexpr double kIrApartM = 0.04;
inline constexpr double kLdrAheadM = 0.07;
inline constexpr double kLdrApartM = 0.08;
inline constexpr double kLdrDualAngleRad = 0.6;    // about 35 degrees outwards
inline constexpr double kLdrDualConeRad = 1.2;     // about 70 degrees either side
inline constexpr double kLdrSingleConeRad = 0.35;  // about 20 degrees either side
inline constexpr double kLightArrived = 0.8;

struct SensorReadings {
  bool irLeft = false;  // true: black
  bool irRight = false;
  double ldrLeft = 0;  // 0..1
  double ldrRight = 0;
  double ldrFront = 0;
};

SensorReadings readSensors(const Floor& floor, const Pose& pose);

// Wheel speeds for one control tick of follower mode `mode` (3..8); still for any other mode.
WheelSpeeds followerWheels(int mode, const SensorReadings& s);

bool isFollowerMode(int mode);
bool isLineMode(int mode);

}  // namespace kubrio::drive
