// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kubrio::drive {
namespace {

// Moves a car's pose over a stretch of constant wheel speeds and can record points along the way.
// driveOnFloor first tests whether the whole path keeps clear of the table's edge: if so, one
// closed-form step gives the new pose and the drawing is sampled from the same formula. Otherwise
// it advances slice by slice, clamping the position after each, and finishes with a shorter exact
// step for the time left over. Nothing is remembered between calls; trace points are appended to
// the caller's vector.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Below this turn rate the path counts as straight, since v / omega would divide by almost zero.
// integrateArc uses the same bound.
bool still(double omega) { return std::abs(omega) < 1e-12; }

// Whether the whole exact arc (or straight) from `start` stays where the edge does not reach.
bool staysInside(const Pose& start, double v, double omega, double seconds, const Floor& floor) {
  // The bounds are inclusive, like the clamp in keepOnTable, so a car resting exactly on the
  // margin still counts as inside.
  const double lo = kTableMarginM;
  const double hiX = floor.width() - kTableMarginM;
  const double hiY = floor.height() - kTableMarginM;
  auto inside = [&](double x, double y) { return x >= lo && x <= hiX && y >= lo && y <= hiY; };
  if (!inside(start.x, start.y)) return false;
  // The allowed area is a rectangle, so a straight path with both ends inside is inside
  // throughout.
  if (still(omega)) {
    return inside(start.x + v * std::cos(start.heading) * seconds,
                  start.y + v * std::sin(start.heading) * seconds);
  }
  const double r = v / omega;  // signed: the centre lies to the car's left when positive
  // The centre is r to the left of the heading: with heading 0 and r = 0.5 it is at (x, y + 0.5).
  const double cx = start.x - r * std::sin(start.heading);
  const double cy = start.y + r * std::cos(start.heading);
  const double radius = std::abs(r);
  const double turn = omega * seconds;
  // A full circle reaches its four extremes, so two opposite corners of its bounding box decide.
  if (std::abs(turn) >= kTwoPi)
    return inside(cx - radius, cy - radius) && inside(cx + radius, cy + radius);
  // The arc's end and every axis extreme it passes.
  Pose end = start;
  integrateArc(end, {v - omega * kTrackWidthM / 2, v + omega * kTrackWidthM / 2}, seconds);
  if (!inside(end.x, end.y)) return false;
  // Angles of the car's position seen from the centre.
  const double a0 = std::atan2(start.y - cy, start.x - cx);
  // A partial arc can leave the rectangle only at its end or where it passes its rightmost, top,
  // leftmost or bottom point.
  for (int k = 0; k < 4; ++k) {
    const double axis = k * std::numbers::pi / 2;
    // The remainder is the shortest way round, so it may point against the turn. With a0 = 0 and a
    // right turn, the axis at +90 degrees becomes -270, passed only if the car turns that far.
    double delta = std::remainder(axis - a0, kTwoPi);  // from a0 to the axis, the arc's way
    if (turn > 0 && delta < 0) delta += kTwoPi;
    if (turn < 0 && delta > 0) delta -= kTwoPi;
    if (std::abs(delta) <= std::abs(turn) &&
        !inside(cx + radius * std::cos(axis), cy + radius * std::sin(axis)))
      return false;
  }
  return true;
}

void traceExact(const Pose& start, WheelSpeeds wheels, double seconds, const Trace& trace) {
  if (!trace.points) return;
  const double v = (wheels.left + wheels.right) / 2;
  const double omega = (wheels.right - wheels.left) / kTrackWidthM;
  const double length = std::abs(v) * seconds;
  // Once round is enough: the rest retraces it.
  double shown = seconds;
  if (!still(omega)) shown = std::min(seconds, kTwoPi / std::abs(omega));
  const int pieces = std::clamp(static_cast<int>(length / trace.stepM), 1,
                                still(omega) ? 1 : static_cast<int>(trace.maxPoints));
  // The pieces are scaled to the part drawn: 400 pieces over four rounds leave about 100 for the
  // one shown.
  const double shownPieces = std::max(1, static_cast<int>(pieces * shown / seconds));
  for (int i = 1; i <= shownPieces; ++i) {
    Pose p = start;
    integrateArc(p, wheels, shown * i / shownPieces);
    trace.points->push_back(p.point());
  }
}

}  // namespace

// Wheels at equal and opposite speeds give v = 0, so only the heading changes. After a turn the
// heading is wrapped to -pi..pi.
void integrateArc(Pose& pose, WheelSpeeds wheels, double seconds) {
  const double v = (wheels.left + wheels.right) / 2;
  const double omega = (wheels.right - wheels.left) / kTrackWidthM;
  const double h0 = pose.heading;
  if (std::abs(omega) < 1e-12) {
    pose.x += v * std::cos(h0) * seconds;
    pose.y += v * std::sin(h0) * seconds;
  } else {
    const double h1 = h0 + omega * seconds;
    pose.x += v / omega * (std::sin(h1) - std::sin(h0));
    pose.y -= v / omega * (std::cos(h1) - std::cos(h0));
    pose.heading = std::remainder(h1, 2 * std::numbers::pi);
  }
}

// std::clamp needs its low bound no higher than its high one, so the floor must measure at least
// twice the margin each way.
bool keepOnTable(Pose& pose, const Floor& floor) {
  const double x = std::clamp(pose.x, kTableMarginM, floor.width() - kTableMarginM);
  const double y = std::clamp(pose.y, kTableMarginM, floor.height() - kTableMarginM);
  const bool held = x != pose.x || y != pose.y;
  pose.x = x;
  pose.y = y;
  return held;
}

Pose driveOnFloor(const Pose& start, WheelSpeeds wheels, double seconds, const Floor& floor,
                  double sliceSeconds, const Trace& trace) {
  Pose pose = start;
  if (wheels.still() || seconds <= 0) return pose;
  const double v = (wheels.left + wheels.right) / 2;
  const double omega = (wheels.right - wheels.left) / kTrackWidthM;
  if (staysInside(start, v, omega, seconds, floor)) {
    traceExact(start, wheels, seconds, trace);
    integrateArc(pose, wheels, seconds);
    return pose;
  }
  // Whole slices first, the remainder later: 0.25 s in slices of 0.1 s is 2 slices and 0.05 s.
  // sliceSeconds must be above zero.
  const long slices = static_cast<long>(seconds / sliceSeconds);
  const double rest = seconds - static_cast<double>(slices) * sliceSeconds;
  // One stretch's move in the car's own frame, and its turn: the same for every stretch.
  const double turn = omega * sliceSeconds;
  const double ahead = still(omega) ? v * sliceSeconds : v / omega * std::sin(turn);
  const double left = still(omega) ? 0.0 : v / omega * (1 - std::cos(turn));
  const double ct = std::cos(turn);
  const double st = std::sin(turn);
  double c = std::cos(pose.heading);
  double s = std::sin(pose.heading);
  QPointF traced = pose.point();
  bool tracing = trace.points && trace.points->size() < trace.maxPoints;
  // Once round is enough for the drawing, along the edge too.
  const long traceSlices = still(omega) ? slices : static_cast<long>(kTwoPi / std::abs(turn)) + 1;
  const double step2 = trace.stepM * trace.stepM;
  const double hiX = floor.width() - kTableMarginM;
  const double hiY = floor.height() - kTableMarginM;
  for (long i = 0; i < slices; ++i) {
    const double x = pose.x;
    const double y = pose.y;
    // Turns the car-frame move into floor axes and clamps each axis by itself, so a car pressed
    // against one edge can still slide along it.
    pose.x = std::clamp(pose.x + ahead * c - left * s, kTableMarginM, hiX);
    pose.y = std::clamp(pose.y + ahead * s + left * c, kTableMarginM, hiY);
    if (tracing && (pose.x - traced.x()) * (pose.x - traced.x()) +
                           (pose.y - traced.y()) * (pose.y - traced.y()) >=
                       step2) {
      traced = pose.point();
      trace.points->push_back(traced);
      tracing = trace.points->size() < trace.maxPoints;
    }
    if (i == traceSlices) tracing = false;
    // Straight into the edge: nothing changes any more.
    if (still(omega) && pose.x == x && pose.y == y) break;
    // Angle addition advances the heading without new sine and cosine calls. c1 holds the new
    // cosine because the next line still needs the old one.
    const double c1 = c * ct - s * st;
    s = s * ct + c * st;
    c = c1;
  }
  // Taken from the start heading, not from c and s, so rounding over many slices does not reach
  // the result.
  pose.heading = std::remainder(start.heading + omega * (seconds - rest), kTwoPi);
  integrateArc(pose, wheels, rest);
  keepOnTable(pose, floor);
  // Added whatever its distance from the last point, so the drawing ends where the car does.
  if (trace.points) trace.points->push_back(pose.point());
  return pose;
}

}  // namespace kubrio::drive
