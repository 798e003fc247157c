// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/DriveMapping.h"

#include <algorithm>

#include "link/KitVocabulary.h"

namespace kubrio::drive {

// Turns a drive packet's movement, speed and curve into two wheel speeds. wheelsForDrive takes the
// arc radius from turnRadiusM, where clamping the curve first keeps the divisor away from zero,
// and each movement code then picks signs and sides.
double turnRadiusM(int curve) {
  return kRadiusAtCurve100M * 100.0 / std::clamp(curve, kCurveMin, kCurveMax);
}

WheelSpeeds wheelsForDrive(int move, int speed, int curve) {
  const double v = kTopSpeedMps * std::clamp(speed, 0, 100) / 100.0;
  const double r = turnRadiusM(curve);
  // Each wheel's speed is proportional to its own distance from the arc's centre. At speed 100 and
  // curve 100, v is 0.30 and r is 0.15, so inner is 0.18 and outer 0.42 m/s.
  const double inner = v * (r - kTrackWidthM / 2) / r;
  const double outer = v * (r + kTrackWidthM / 2) / r;
  switch (move) {
    case link::FRENTE:
      return {v, v};
    case link::TRAS:
      return {-v, -v};
    case link::FRENTE_ESQUERDA:
      return {inner, outer};
    case link::FRENTE_DIREITA:
      return {outer, inner};
    case link::TRAS_ESQUERDA:
      return {-inner, -outer};
    case link::TRAS_DIREITA:
      return {-outer, -inner};
    case link::PARADO:
      break;
  }
  return {};
}

}  // namespace kubrio::drive
