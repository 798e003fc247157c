/*
 * Samples the infrared and light sensors at their places on the car, then turns one set of
 * readings into wheel speeds by the rule of the current task mode. The rules keep nothing between
 * calls, so the same mode and readings give the same wheels. A mode without a rule stands still.
 */
#include "Followers.h"

#include <algorithm>

namespace kubrio::kitsim {
namespace {

// The car's task modes that the followers play.
enum FollowerMode {
  kIrdFollow = 3,
  kIrdReject = 4,
  kLdrSingleFollow = 5,
  kLdrSingleReject = 6,
  kLdrDualFollow = 7,
  kLdrDualReject = 8,
};

constexpr double kV = kFollowerSpeedMps;
constexpr WheelSpeeds kStraight{kV, kV};
constexpr WheelSpeeds kSpinLeft{-kV, kV};
constexpr WheelSpeeds kSpinRight{kV, -kV};

// One sensor on black means the line lies to that side: the wheel there stops and the other swings
// the car towards it.
WheelSpeeds LineFollow(const SensorReadings& s) {
  if (s.irLeft && !s.irRight) return {0, kV};
  if (s.irRight && !s.irLeft) return {kV, 0};
  return kStraight;
}

WheelSpeeds LineReject(const SensorReadings& s) {
  if (s.irLeft && !s.irRight) return kSpinRight;
  // Both sensors on black also end up here, so a line met head-on turns the car left.
  if (s.irRight) return kSpinLeft;
  return kStraight;
}

WheelSpeeds DualFollow(const SensorReadings& s) {
  const double sum = s.ldrLeft + s.ldrRight;
  if (sum <= 0) return kSpinLeft;
  // Dividing by the sum makes the turn depend on the balance of the readings, not their strength:
  // 0.6 left and 0.2 right give 0.5, so the left wheel runs at 0.5 kV and the right at 1.5 kV.
  const double turn = std::clamp((s.ldrLeft - s.ldrRight) / sum, -1.0, 1.0);
  return {kV * (1 - turn), kV * (1 + turn)};
}

WheelSpeeds DualReject(const SensorReadings& s) {
  if (s.ldrLeft <= 0 && s.ldrRight <= 0) return kStraight;
  return s.ldrLeft >= s.ldrRight ? kSpinRight : kSpinLeft;
}

bool Arrived(const SensorReadings& s) {
  return std::max({s.ldrLeft, s.ldrRight, s.ldrFront}) >= kLightArrived;
}

}  // namespace

bool IsFollowerMode(int mode) { return mode >= kIrdFollow && mode <= kLdrDualReject; }
bool IsLineMode(int mode) { return mode == kIrdFollow || mode == kIrdReject; }

SensorReadings ReadSensors(const Floor& floor, const Pose& pose) {
  SensorReadings s;
  s.irLeft = floor.Black(pose.Local(kIrAheadM, kIrApartM / 2));
  s.irRight = floor.Black(pose.Local(kIrAheadM, -kIrApartM / 2));
  s.ldrLeft = floor.LightReading(pose.Local(kLdrAheadM, kLdrApartM / 2),
                                 pose.heading + kLdrDualAngleRad, kLdrDualConeRad);
  s.ldrRight = floor.LightReading(pose.Local(kLdrAheadM, -kLdrApartM / 2),
                                  pose.heading - kLdrDualAngleRad, kLdrDualConeRad);
  s.ldrFront = floor.LightReading(pose.Local(kLdrAheadM, 0), pose.heading, kLdrSingleConeRad);
  return s;
}

WheelSpeeds FollowerWheels(int mode, const SensorReadings& s) {
  switch (mode) {
    case kIrdFollow:
      return LineFollow(s);
    case kIrdReject:
      return LineReject(s);
    case kLdrSingleFollow:
      if (Arrived(s)) return {};
      return s.ldrFront > 0 ? kStraight : kSpinLeft;
    case kLdrSingleReject:
      return s.ldrFront > 0 ? kSpinLeft : kStraight;
    case kLdrDualFollow:
      if (Arrived(s)) return {};
      return DualFollow(s);
    case kLdrDualReject:
      return DualReject(s);
    default:
      return {};
  }
}

}  // namespace kubrio::kitsim
