// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/Followers.h"

#include <algorithm>

#include "link/KitVocabulary.h"

namespace kubrio::drive {
namespace {

// Simulates the car's line and light following modes. readSensors samples the floor at points
// fixed to the car's pose, and followerWheels turns those readings and the mode into wheel speeds.
// No state is kept between calls, so each decision rests on the current readings alone.
constexpr double kV = kFollowerSpeedMps;
constexpr WheelSpeeds kStraight{kV, kV};
constexpr WheelSpeeds kSpinLeft{-kV, kV};
constexpr WheelSpeeds kSpinRight{kV, -kV};

WheelSpeeds lineFollow(const SensorReadings& s) {
  // The left sensor is on the line, so the left wheel stops and the car pivots left, back over it.
  // Both or neither on black means straight on.
  if (s.irLeft && !s.irRight) return {0, kV};
  if (s.irRight && !s.irLeft) return {kV, 0};
  return kStraight;
}

WheelSpeeds lineReject(const SensorReadings& s) {
  if (s.irLeft && !s.irRight) return kSpinRight;
  // Also covers black under both sensors, where the car spins left rather than driving on.
  if (s.irRight) return kSpinLeft;
  return kStraight;
}

WheelSpeeds dualFollow(const SensorReadings& s) {
  const double sum = s.ldrLeft + s.ldrRight;
  // No light on either side: spin to search, which also avoids dividing by zero below.
  if (sum <= 0) return kSpinLeft;
  // Readings of 0.3 left and 0.1 right give turn 0.5, so the wheels run at 0.5 and 1.5 times kV
  // and the car bends left, towards the brighter side.
  const double turn = std::clamp((s.ldrLeft - s.ldrRight) / sum, -1.0, 1.0);
  return {kV * (1 - turn), kV * (1 + turn)};
}

WheelSpeeds dualReject(const SensorReadings& s) {
  if (s.ldrLeft <= 0 && s.ldrRight <= 0) return kStraight;
  // Turns away from the brighter side; equal readings spin right.
  return s.ldrLeft >= s.ldrRight ? kSpinRight : kSpinLeft;
}

bool arrived(const SensorReadings& s) {
  return std::max({s.ldrLeft, s.ldrRight, s.ldrFront}) >= kLightArrived;
}

}  // namespace

bool isFollowerMode(int mode) {
  // A range test, so it relies on the follower modes having consecutive values from the first to
  // the last.
  return mode >= link::MCAR_MODE_IRD_FOLLOW && mode <= link::MCAR_MODE_LDR_DUAL_REJECT;
}
bool isLineMode(int mode) {
  return mode == link::MCAR_MODE_IRD_FOLLOW || mode == link::MCAR_MODE_IRD_REJECT;
}

SensorReadings readSensors(const Floor& floor, const Pose& pose) {
  SensorReadings s;
  s.irLeft = floor.black(pose.local(kIrAheadM, kIrApartM / 2));
  s.irRight = floor.black(pose.local(kIrAheadM, -kIrApartM / 2));
  // The paired light sensors are turned outwards by the same angle, left and right, so a lamp to
  // one side reads differently on each.
  s.ldrLeft = floor.lightReading(pose.local(kLdrAheadM, kLdrApartM / 2),
                                 pose.heading + kLdrDualAngleRad, kLdrDualConeRad);
  s.ldrRight = floor.lightReading(pose.local(kLdrAheadM, -kLdrApartM / 2),
                                  pose.heading - kLdrDualAngleRad, kLdrDualConeRad);
  s.ldrFront = floor.lightReading(pose.local(kLdrAheadM, 0), pose.heading, kLdrSingleConeRad);
  return s;
}

WheelSpeeds followerWheels(int mode, const SensorReadings& s) {
  switch (mode) {
    case link::MCAR_MODE_IRD_FOLLOW:
      return lineFollow(s);
    case link::MCAR_MODE_IRD_REJECT:
      return lineReject(s);
    case link::MCAR_MODE_LDR_SINGLE_FOLLOW:
      // Arrival is tested before steering, or the car would drive on past the lamp. It looks at
      // all three light readings, even in this single-sensor mode.
      if (arrived(s)) return {};
      return s.ldrFront > 0 ? kStraight : kSpinLeft;
    case link::MCAR_MODE_LDR_SINGLE_REJECT:
      return s.ldrFront > 0 ? kSpinLeft : kStraight;
    case link::MCAR_MODE_LDR_DUAL_FOLLOW:
      if (arrived(s)) return {};
      return dualFollow(s);
    case link::MCAR_MODE_LDR_DUAL_REJECT:
      return dualReject(s);
    default:
      return {};
  }
}

}  // namespace kubrio::drive
