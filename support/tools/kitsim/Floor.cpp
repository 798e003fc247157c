/*
 * Answers geometric questions in metres: where a point on the car lies, how far it is from the
 * track, whether it reads black and how much light reaches it. The track follows from constants;
 * the lamp's position is the floor's only state.
 */
#include "Floor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kubrio::kitsim {

QPointF Pose::local(double ahead, double left) const {
  const double c = std::cos(heading);
  const double s = std::sin(heading);
  return {x + ahead * c - left * s, y + ahead * s + left * c};
}

// The light starts in the upper right, outside the track, where a follower has room to reach it.
Floor::Floor() : light_(kWidthM * 0.8, kHeightM * 0.78) {}

Pose Floor::startPose() const { return {centre().x(), centre().y() - kLineRadiusM, 0}; }

double Floor::distanceToLine(QPointF p) const {
  const double dx = p.x() - centre().x();
  const double dy = p.y() - centre().y();
  // Nearest point of the straight segment between the two half circles' centres.
  const double along = std::clamp(dx, -kStraightHalfM, kStraightHalfM);
  // The absolute value makes points inside the loop count like those outside: the table's centre
  // is 0.45 m from the line.
  return std::abs(std::hypot(dx - along, dy) - kLineRadiusM);
}

bool Floor::onTable(QPointF p) const {
  return p.x() >= 0 && p.x() <= kWidthM && p.y() >= 0 && p.y() <= kHeightM;
}

bool Floor::black(QPointF p) const { return !onTable(p) || distanceToLine(p) <= kLineWidthM / 2; }

void Floor::setLight(QPointF p) {
  light_ = {std::clamp(p.x(), 0.0, kWidthM), std::clamp(p.y(), 0.0, kHeightM)};
}

double Floor::distanceToLight(QPointF p) const {
  return std::hypot(light_.x() - p.x(), light_.y() - p.y());
}

double Floor::lightReading(QPointF p, double direction, double halfConeRad) const {
  const double dx = light_.x() - p.x();
  const double dy = light_.y() - p.y();
  const double d = std::hypot(dx, dy);
  const double falloff = 1.0 / (1.0 + (d / kLightHalfM) * (d / kLightHalfM));
  // On the lamp itself there is no meaningful direction, so the cone is not tested.
  if (d < 1e-9) return 1.0;
  double off = std::atan2(dy, dx) - direction;
  // Wraps the difference into -pi..pi: bearing 3.1 seen along -3.1 is about 0.08 rad off, not 6.2.
  off = std::remainder(off, 2 * std::numbers::pi);
  if (std::abs(off) > halfConeRad) return 0.0;
  return std::cos(off) * falloff;
}

}  // namespace kubrio::kitsim
