// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/PathPlan.h"

#include <cmath>
#include <numbers>

#include "drive/Followers.h"
#include "drive/Motion.h"
#include "labs/EventSummary.h"
#include "link/KitVocabulary.h"

namespace kubrio::labs {
namespace {

// The simulator's control tick: the table's edge is applied as often as there.
constexpr double kSliceSeconds = drive::kControlTickMs / 1000.0;

// Compares the values after the cut, so stored speeds of 100 and 65636 count as the same: both go
// out as 100.
bool sameSent(const SentValues& a, const SentValues& b) {
  return a.move == b.move && a.speed == b.speed && a.curve == b.curve && a.time == b.time;
}

double seconds(std::chrono::milliseconds t) { return static_cast<double>(t.count()) / 1000.0; }

// Fixed digits with a decimal comma, as Portuguese writes them: 0.524 with two digits gives
// "0,52".
QString decimal(double value, int digits) {
  return QString::number(value, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

// The casts keep the low bits and do not limit the value: a stored time of 300 goes out as 44, and
// -1 as 255.
SentValues PathPlan::sentStep(const store::LabEvent& e) {
  SentValues s;
  s.move = static_cast<uint16_t>(e.carMove);
  s.speed = static_cast<uint16_t>(e.carSpeed);
  s.curve = static_cast<uint16_t>(e.carCurve);
  s.time = static_cast<uint8_t>(e.carTime);
  return s;
}

// Tests the stored values, not the cut ones. A time of 300 is reported here even though the 44
// that is sent may look ordinary.
bool PathPlan::outOfRange(const store::LabEvent& e) {
  return e.carMove < link::PARADO || e.carMove > link::FRENTE_DIREITA || e.carSpeed < 1 ||
         e.carSpeed > 100 || e.carCurve < drive::kCurveMin || e.carCurve > drive::kCurveMax ||
         e.carTime < kCarTimeRange.min || e.carTime > kCarTimeRange.max;
}

// Steps are copied from `earlier` up to the first difference and driven from there on. If A B C
// becomes A X C, A is copied, while X and C are computed, since C now starts from another pose.
PathPlan::PathPlan(const std::vector<store::LabEvent>& events, const drive::Floor& floor,
                   const link::Timing& timing, const PathPlan* earlier)
    : floor_(floor), timing_(timing) {
  steps_.reserve(events.size());
  drive::Pose pose = floor_.startPose();
  bool same = earlier != nullptr;
  for (const store::LabEvent& e : events) {
    const std::size_t i = steps_.size();
    // Once false, it stays false for the rest of the list. The order of the tests matters: a null
    // `earlier` or an index past its end is caught before steps_[i] is read. Order and clamped are
    // compared too because the copied step carries them along.
    same = same && i < earlier->steps_.size() && sameSent(earlier->steps_[i].sent, sentStep(e)) &&
           earlier->steps_[i].order == e.order && outOfRange(e) == earlier->steps_[i].clamped;
    if (same) {
      steps_.push_back(earlier->steps_[i]);
      pose = steps_.back().end;
      continue;
    }
    PathStep step;
    step.order = e.order;
    step.sent = sentStep(e);
    step.clamped = outOfRange(e);
    step.wheels = drive::wheelsForDrive(step.sent.move, step.sent.speed, step.sent.curve);
    // The step's clock starts once the drive frame's pause is over; the stop packet follows.
    step.moving = timing_.framePause + timing_.progCarUnit * static_cast<int>(step.sent.time);
    step.start = pose;
    step.end = drive::driveOnFloor(pose, step.wheels, seconds(step.moving), floor_, kSliceSeconds,
                                   drive::Trace{&step.points});
    pose = step.end;
    steps_.push_back(std::move(step));
  }
}

std::vector<int> PathPlan::clampedOrders() const {
  std::vector<int> orders;
  for (const PathStep& s : steps_)
    if (s.clamped) orders.push_back(s.order);
  return orders;
}

// Past the step's driving time the car stands at the stored end. Before that, the step is driven
// again from its start with the slice the constructor used. An index past the list gives the end
// of the whole path.
drive::Pose PathPlan::poseAt(std::size_t index, std::chrono::milliseconds elapsed) const {
  if (index >= steps_.size()) return endPose();
  const PathStep& s = steps_[index];
  if (elapsed >= s.moving) return s.end;
  return drive::driveOnFloor(s.start, s.wheels, seconds(elapsed), floor_, kSliceSeconds);
}

double PathPlan::endDistanceM() const {
  const drive::Pose a = startPose();
  const drive::Pose b = endPose();
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Headings add up over the steps, so the difference may exceed half a turn. The remainder brings
// it back: 270° to the left becomes -90, a quarter turn to the right.
double PathPlan::endTurnDeg() const {
  return std::remainder(endPose().heading - startPose().heading, 2 * std::numbers::pi) * 180 /
         std::numbers::pi;
}

QString PathPlan::endDescription() const {
  const QString distance = decimal(endDistanceM(), 2);
  // Rounded before the wording is chosen, so 0.4° reads as the same side and 179.6° as the
  // opposite one, never as "virado 0°".
  const long turn = std::lround(endTurnDeg());
  QString heading;
  if (turn == 0)
    heading = tr("virado para o mesmo lado da partida");
  else if (std::abs(turn) == 180)
    heading = tr("virado para o lado oposto ao da partida");
  else if (turn > 0)
    heading = tr("virado %1° para a esquerda").arg(turn);
  else
    heading = tr("virado %1° para a direita").arg(-turn);
  return tr("O carro termina a %1 m da partida, %2.").arg(distance, heading);
}

}  // namespace kubrio::labs
