// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive/Floor.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kubrio::drive {
namespace {

// Holds the geometry of the floor: where the car's sensors are, how far a point is from the tape,
// and what an infrared or light sensor reads there. black asks each Tape for its distance, and a
// Tape measures either its exact stadium shape or its polyline, segment by segment through this
// helper. The light readings depend on the lamp's position alone, not on the tape.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  // Clamping t keeps the nearest point between a and b. When both ends coincide, t stays 0 and the
  // result is the distance to a.
  if (len2 > 0) t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}

}  // namespace

// Rotates the offset by the heading, then adds the position. With heading 0, ahead adds to x and
// left adds to y.
QPointF Pose::local(double ahead, double left) const {
  const double c = std::cos(heading);
  const double s = std::sin(heading);
  return {x + ahead * c - left * s, y + ahead * s + left * c};
}

double Tape::distanceTo(QPointF p) const {
  if (isTrack()) {
    const double dx = p.x() - trackCentre.x();
    const double dy = p.y() - trackCentre.y();
    // Nearest point of the straight segment between the two half circles' centres.
    const double along = std::clamp(dx, -trackHalfM, trackHalfM);
    // The stadium's line lies at a constant radius from that inner segment, so the absolute
    // difference serves points inside and outside alike. At the track's centre it gives the radius
    // itself.
    return std::abs(std::hypot(dx - along, dy) - trackRadiusM);
  }
  double best = std::numeric_limits<double>::infinity();
  if (points.size() == 1) return std::hypot(p.x() - points[0].x(), p.y() - points[0].y());
  for (std::size_t i = 1; i < points.size(); ++i)
    best = std::min(best, distanceToSegment(p, points[i - 1], points[i]));
  // With two points the closing segment would repeat the one already measured.
  if (closed && points.size() > 2)
    best = std::min(best, distanceToSegment(p, points.back(), points.front()));
  return best;
}

std::vector<QPointF> Tape::outline() const {
  if (!isTrack()) {
    std::vector<QPointF> out = points;
    if (closed && !out.empty()) out.push_back(out.front());
    return out;
  }
  constexpr int kSegments = 72;  // per half circle
  const QPointF c = trackCentre;
  const double a = trackHalfM;
  const double r = trackRadiusM;
  std::vector<QPointF> out;
  // Both ends of each half circle are included, so the jump from the last point here to the first
  // of the left half circle draws the upper straight.
  for (int i = 0; i <= kSegments; ++i) {  // right half circle, from bottom to top
    const double t = -std::numbers::pi / 2 + std::numbers::pi * i / kSegments;
    out.emplace_back(c.x() + a + r * std::cos(t), c.y() + r * std::sin(t));
  }
  for (int i = 0; i <= kSegments; ++i) {  // left half circle, from top to bottom
    const double t = std::numbers::pi / 2 + std::numbers::pi * i / kSegments;
    out.emplace_back(c.x() - a + r * std::cos(t), c.y() + r * std::sin(t));
  }
  // Returning to the first point draws the lower straight and closes the outline.
  out.push_back(out.front());
  return out;
}

// The light starts in the upper right, outside the track, where a follower has room to reach it.
Floor::Floor()
    : name_(QCoreApplication::translate("FloorFile", "Pista com linha")),
      start_{kWidthM / 2, kHeightM / 2 - kLineRadiusM, 0},
      light_(kWidthM * 0.8, kHeightM * 0.78) {
  Tape track;
  track.widthM = kLineWidthM;
  // centre() uses the default 2.0 by 1.4 m size, giving (1.0, 0.7). The lower straight is then at
  // y = 0.25, the same height as start_.
  track.trackCentre = centre();
  track.trackHalfM = kStraightHalfM;
  track.trackRadiusM = kLineRadiusM;
  tapes_.push_back(track);
}

Floor::Floor(QString name, double widthM, double heightM, std::vector<Tape> tapes, Pose start,
             QPointF light)
    : name_(std::move(name)),
      widthM_(widthM),
      heightM_(heightM),
      tapes_(std::move(tapes)),
      start_(start),
      light_(light) {}

double Floor::distanceToLine(QPointF p) const {
  double best = std::numeric_limits<double>::max();
  for (const Tape& t : tapes_) best = std::min(best, t.distanceTo(p));
  return best;
}

bool Floor::onTable(QPointF p) const {
  return p.x() >= 0 && p.x() <= widthM_ && p.y() >= 0 && p.y() <= heightM_;
}

bool Floor::black(QPointF p) const {
  // Tested before the tapes, so leaving the table reads black wherever the tape lies.
  if (!onTable(p)) return true;
  for (const Tape& t : tapes_)
    if (t.distanceTo(p) <= t.widthM / 2) return true;
  return false;
}

void Floor::setLight(QPointF p) {
  light_ = {std::clamp(p.x(), 0.0, widthM_), std::clamp(p.y(), 0.0, heightM_)};
}

double Floor::distanceToLight(QPointF p) const {
  return std::hypot(light_.x() - p.x(), light_.y() - p.y());
}

double Floor::lightReading(QPointF p, double direction, double halfConeRad) const {
  const double dx = light_.x() - p.x();
  const double dy = light_.y() - p.y();
  const double d = std::hypot(dx, dy);
  const double falloff = 1.0 / (1.0 + (d / kLightHalfM) * (d / kLightHalfM));
  // At the lamp itself there is no direction to measure, so the cone is not applied.
  if (d < 1e-9) return 1.0;
  double off = std::atan2(dy, dx) - direction;
  // Brings the difference into -pi..pi. A lamp at -3.1 seen from direction 3.1 is then about 0.08
  // off axis instead of -6.2.
  off = std::remainder(off, 2 * std::numbers::pi);
  if (std::abs(off) > halfConeRad) return 0.0;
  // At 0.5 m the fall-off is 1 / (1 + 4) = 0.2, and a lamp 60 degrees off axis, if within the
  // cone, halves that to 0.1.
  return std::cos(off) * falloff;
}

}  // namespace kubrio::drive
