// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the simulated kit turns a drive packet into wheel speeds: a simulation, not the kit's
// firmware, whose rule is not known. This is the one place that decides it, for the simulator
// (the model, the window, the console's JSON) and for the program's path preview alike, so
// changing it here changes both.
//
// The rule:
// - speed (1..100) scales the car's linear speed: the centre of the axle moves at
//   kTopSpeedMps * speed / 100 (0.30 m/s at 100, about a small kit car on a table);
// - "FRENTE" and "TRAS": both wheels at that speed, forwards or backwards;
// - the four curves: the centre of the axle runs on an arc of radius
//   kRadiusAtCurve100M * 100 / curve, i.e. 0.30 m at curve 50, 0.15 m at 100 and 0.075 m at 200:
//   a higher "Curva" is a tighter turn, as the slider's name suggests. The smallest radius is
//   still wider than half the track, so the inner wheel slows down but never runs backwards;
// - "left" curves turn the car's nose to its left when going forwards; backwards-left swings the
//   tail to the left (the car pivots clockwise seen from above), like reversing a car with the
//   wheel turned left; the left wheel is the inner wheel of both left curves;
// - curve values outside 50..200 are taken as the nearest end (the motor lab can send 0), speed
//   above 100 as 100, and an unknown movement code as a stop.

#include <cstdint>

namespace kubrio::drive {

inline constexpr double kTopSpeedMps = 0.30;        // centre speed at speed 100
inline constexpr double kRadiusAtCurve100M = 0.15;  // arc radius at curve 100
inline constexpr double kTrackWidthM = 0.12;        // distance between the two wheels
inline constexpr int kCurveMin = 50;
inline constexpr int kCurveMax = 200;

// Wheel speeds in metres per second, positive forwards.
struct WheelSpeeds {
  double left = 0;
  double right = 0;
  bool still() const { return left == 0 && right == 0; }
  bool operator==(const WheelSpeeds&) const = default;
};

WheelSpeeds wheelsForDrive(int move, int speed, int curve);

// The arc radius, in metres, of the centre of the axle for a curve value.
double turnRadiusM(int curve);

}  // namespace kubrio::drive
