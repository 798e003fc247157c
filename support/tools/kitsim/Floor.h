#pragma once

#include <QPointF>

namespace kubrio::kitsim {

// Where the car stands: metres on the floor (x to the right, y upwards, origin at the floor's
// lower left corner) and the heading in radians (0 along +x, counter-clockwise positive).
struct Pose {
  double x = 0;
  double y = 0;
  double heading = 0;
  QPointF point() const { return {x, y}; }
  // A point given in the car's own frame (ahead, to the left) in floor coordinates.
  QPointF local(double ahead, double left) const;
};

// The floor the simulated car drives on: a white table with a closed black line (a stadium
// track: two straights joined by two half circles) and a light source the user can move. Off the
// table an infrared sensor sees no reflection, which reads as black, as on a real table edge.
class Floor {
 public:
  static constexpr double kWidthM = 2.0;
  static constexpr double kHeightM = 1.4;
  static constexpr double kLineWidthM = 0.025;  // a strip of electrical tape
  // The line's centre line: straights of 2 * kStraightHalfM, half circles of kLineRadiusM.
  static constexpr double kStraightHalfM = 0.45;
  static constexpr double kLineRadiusM = 0.45;

  Floor();

  QPointF centre() const { return {kWidthM / 2, kHeightM / 2}; }
  // On the lower straight, in its middle, heading along the line (counter-clockwise round).
  Pose startPose() const;

  // Distance from p to the line's centre line.
  double distanceToLine(QPointF p) const;
  bool onTable(QPointF p) const;
  // What an infrared sensor at p sees: true for black (the line, or off the table).
  bool black(QPointF p) const;

  QPointF light() const { return light_; }
  void setLight(QPointF p);  // kept on the table
  // A light-dependent resistor at p looking along `direction` (radians), sensitive within
  // `halfConeRad` of it: 0 outside the cone, else cos(angle off axis) times a fall-off with
  // distance that is 1 at the light and 0.5 at kLightHalfM.
  double lightReading(QPointF p, double direction, double halfConeRad) const;
  double distanceToLight(QPointF p) const;

  static constexpr double kLightHalfM = 0.25;

 private:
  QPointF light_;
};

}  // namespace kubrio::kitsim
