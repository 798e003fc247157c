/*
 * Turns a drive packet's move, speed and curve into left and right wheel speeds, with curves
 * driven as arcs about a common centre.
 */
#include "DriveMapping.h"

#include <algorithm>

namespace kubrio::kitsim {

double turnRadiusM(int curve) {
  return kRadiusAtCurve100M * 100.0 / std::clamp(curve, kCurveMin, kCurveMax);
}

WheelSpeeds wheelsForDrive(int move, int speed, int curve) {
  const double v = kTopSpeedMps * std::clamp(speed, 0, 100) / 100.0;
  const double r = turnRadiusM(curve);
  // A wheel's speed is proportional to its distance from the turning centre, so inner and outer
  // average to v.
  const double inner = v * (r - kTrackWidthM / 2) / r;
  const double outer = v * (r + kTrackWidthM / 2) / r;
  switch (static_cast<Move>(move)) {
    case Move::Forward:
      return {v, v};
    case Move::Back:
      return {-v, -v};
    case Move::ForwardLeft:
      return {inner, outer};
    case Move::ForwardRight:
      return {outer, inner};
    case Move::BackLeft:
      return {-inner, -outer};
    case Move::BackRight:
      return {-outer, -inner};
    case Move::Stop:
      break;
  }
  return {};
}

}  // namespace kubrio::kitsim
