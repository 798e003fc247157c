// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QPointF>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drive/DriveMapping.h"
#include "drive/Floor.h"
#include "link/Timing.h"
#include "store/LabStore.h"

namespace kubrio::labs {

// A step's values as its drive packet carries them.
struct SentValues {
  uint16_t move = 0;
  uint16_t speed = 0;
  uint16_t curve = 0;
  uint8_t time = 0;  // units of Timing::progCarUnit
};

// One step of the path: what the run sends for it and where it takes the car.
struct PathStep {
  int order = 0;              // its number in the list
  SentValues sent;            // the values as the run cuts them for the packet
  bool clamped = false;       // a stored value lay outside the editor's ranges
  drive::WheelSpeeds wheels;  // what the drive model makes of them
  drive::Pose start;
  drive::Pose end;
  std::vector<QPointF> points;          // the drawn path, from start (excluded) to end
  std::chrono::milliseconds moving{0};  // from the drive frame to the stop frame
};

// The path a programmed-car lab would take, computed by the simulator's own drive model: each
// step is cut to the packet's fields as the run cuts it, sent as a drive packet, and the car
// drives until the stop packet, which the run sends the step's units after the drive frame's
// pause; then the car stands through the stop frame's pause and the run's 1 ms. An approximation:
// the real kit's firmware is not modelled.
class PathPlan {
  Q_DECLARE_TR_FUNCTIONS(PathPlan)

 public:
  PathPlan() = default;
  // `earlier`: a plan on the same floor and timing whose steps may be taken over where the list
  // still begins the same way (an edit computes again only from the edited step on).
  PathPlan(const std::vector<store::LabEvent>& events, const drive::Floor& floor,
           const link::Timing& timing, const PathPlan* earlier = nullptr);

  const std::vector<PathStep>& steps() const { return steps_; }
  const drive::Floor& floor() const { return floor_; }
  drive::Pose startPose() const { return floor_.startPose(); }
  drive::Pose endPose() const { return steps_.empty() ? startPose() : steps_.back().end; }
  // The step numbers whose stored values were out of range.
  std::vector<int> clampedOrders() const;

  // Where the car is `elapsed` after step `index`'s drive frame left.
  drive::Pose poseAt(std::size_t index, std::chrono::milliseconds elapsed) const;

  // Straight-line distance from the start, and the heading turned from the start's (degrees,
  // left positive, -180..180).
  double endDistanceM() const;
  double endTurnDeg() const;
  // "O carro termina a 0,52 m da partida, virado 90° para a esquerda." (for screen readers)
  QString endDescription() const;

  // The values a stored step goes out with: the run's cut to the packet's widths.
  static SentValues sentStep(const store::LabEvent& event);
  static bool outOfRange(const store::LabEvent& event);

 private:
  drive::Floor floor_;
  link::Timing timing_;
  std::vector<PathStep> steps_;
};

}  // namespace kubrio::labs
