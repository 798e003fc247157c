// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>
#include <vector>

namespace kubrio::drive {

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

// A strip of tape on the floor: a polyline (closed or open) of a given width, or the stadium
// track of the line track (two straights joined by two half circles), kept exact so that the
// followers run on it as they always did.
struct Tape {
  double widthM = 0.025;
  std::vector<QPointF> points;  // the polyline's centre line
  bool closed = false;
  // A stadium track when radiusM > 0: centre, half length of the straights, radius.
  QPointF trackCentre;
  double trackHalfM = 0;
  double trackRadiusM = 0;

  bool isTrack() const { return trackRadiusM > 0; }
  double distanceTo(QPointF p) const;
  // The centre line as points, the track's half circles cut into segments (for drawing).
  std::vector<QPointF> outline() const;
};

// The floor the simulated car drives on: a white table of a given size with strips of black
// tape, a start pose and a light source the user can move. Off the table an infrared sensor sees
// no reflection, which reads as black, as on a real table edge. The default floor is the line
// track: a closed black line on a 2 m by 1.4 m table with the lamp in the upper right.
class Floor {
 public:
  // The line track's measures.
  static constexpr double kWidthM = 2.0;
  static constexpr double kHeightM = 1.4;
  static constexpr double kLineWidthM = 0.025;  // a strip of electrical tape
  // The line's centre line: straights of 2 * kStraightHalfM, half circles of kLineRadiusM.
  static constexpr double kStraightHalfM = 0.45;
  static constexpr double kLineRadiusM = 0.45;

  // The line track.
  Floor();
  Floor(QString name, double widthM, double heightM, std::vector<Tape> tapes, Pose start,
        QPointF light);

  const QString& name() const { return name_; }
  double width() const { return widthM_; }
  double height() const { return heightM_; }
  const std::vector<Tape>& tapes() const { return tapes_; }

  QPointF centre() const { return {widthM_ / 2, heightM_ / 2}; }
  // Where the car starts; on the line track on the lower straight, in its middle, heading along
  // the line (counter-clockwise round).
  Pose startPose() const { return start_; }

  // Distance from p to the nearest tape's centre line (a large value on a floor without tape).
  double distanceToLine(QPointF p) const;
  bool onTable(QPointF p) const;
  // What an infrared sensor at p sees: true for black (a tape, or off the table).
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
  QString name_;
  double widthM_ = kWidthM;
  double heightM_ = kHeightM;
  std::vector<Tape> tapes_;
  Pose start_;
  QPointF light_;
};

}  // namespace kubrio::drive
