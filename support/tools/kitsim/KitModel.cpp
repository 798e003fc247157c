// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitModel.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "drive/Motion.h"
#include "link/Frame.h"
#include "link/FrameDecoder.h"

namespace kubrio::kitsim {
namespace {

// Car task modes and lab play modes as the frames carry them.
constexpr int kModeServo = 0;
constexpr int kModeStop = 1;
constexpr int kModeManual = 2;
constexpr int kModeIntelligent = 9;
constexpr int kLabPlayOnce = 2;
constexpr int kLabPlayLoop = 3;
constexpr int kDeviceBuzzer = 2;
constexpr int kDeviceRedLed = 3;
constexpr int kDeviceGreenLed = 5;

// A field missing from the frame gives the fallback: callers pass the current value to keep it, or
// 0 to clear it.
int fieldOr(const link::DecodedFrame& f, QStringView name, int fallback) {
  return static_cast<int>(f.value(name).value_or(fallback));
}

double rounded(double value, double step) { return std::round(value / step) * step; }

QJsonValue nameOrNull(const QString& name) {
  return name.isEmpty() ? QJsonValue() : QJsonValue(name);
}

}  // namespace

KitModel::KitModel() { resetCar(); }

// Only the place and the trail start afresh. The task mode and the last drive packet stay, so a
// car that was driving sets off again from the start.
void KitModel::resetCar() {
  pose_ = floor_.startPose();
  clearTrail();
  updateWheels();
}

void KitModel::setFloor(const Floor& floor) {
  floor_ = floor;
  resetCar();
}

// The current position goes back in at once because addTrailPoint reads the last point without
// checking for an empty trail.
void KitModel::clearTrail() {
  ++trailGeneration_;
  trail_.clear();
  trail_.push_back(pose_.point());
}

void KitModel::moveLight(QPointF p) {
  floor_.setLight(p);
  // A light follower reacts to the moved lamp now instead of at its next control tick.
  updateWheels();
}

bool KitModel::apply(const link::DecodedFrame& frame, qint64 nowMs) {
  // The time up to this frame is driven with the old wheel speeds before the frame can change
  // them. This also happens for a frame that is then refused.
  advanceTo(nowMs);
  if (!frame.ok()) return false;
  switch (frame.command) {
    case link::CMD_CONTEXT:
      activity_ = fieldOr(frame, u"activity", activity_);
      break;
    case link::CMD_SERVO:
      // The sub-code names the value that changed; the other one may be a placeholder (200).
      if (frame.sub == link::SERVO_SUB_CLAW) claw_ = fieldOr(frame, u"claw", claw_);
      if (frame.sub == link::SERVO_SUB_ARM) arm_ = fieldOr(frame, u"arm", arm_);
      break;
    case link::CMD_CAR:
      if (frame.sub == link::CAR_SUB_DRIVE) {
        // A drive packet replaces all three values together: a missing field becomes 0 and does
        // not keep the value of the packet before.
        move_ = fieldOr(frame, u"move", 0);
        speed_ = fieldOr(frame, u"speed", 0);
        curve_ = fieldOr(frame, u"curve", 0);
      } else if (frame.sub == link::CAR_SUB_MODE) {
        carMode_ = fieldOr(frame, u"mode", carMode_);
      } else if (frame.sub == link::CAR_SUB_STOP) {
        carMode_ = kModeStop;
      }
      break;
    case link::CMD_LAB:
      // The model's own time is passed, not the caller's: if the caller's time is behind, a play
      // still starts at the moment the model has reached.
      takeLabFrame(frame, nowMs_);
      break;
    default:
      return false;
  }
  updateWheels();
  return true;
}

void KitModel::takeLabFrame(const link::DecodedFrame& frame, qint64 nowMs) {
  if (frame.sub == link::LAB_SUB_EVENT) {
    // The player sends a lab's events in a row before its play frame: the first event after a
    // play or stop begins a new lab.
    if (lastLabSub_ != link::LAB_SUB_EVENT) events_.clear();
    const LabEvent event{fieldOr(frame, u"id", 0), fieldOr(frame, u"device", 0),
                         fieldOr(frame, u"time", 0), fieldOr(frame, u"frequency", 0)};
    // Events stay sorted by id whatever order they arrive in, and a repeated id overwrites its
    // event. Ids 1, 3, 2, 3 leave three events, the last one holding the newer data.
    auto at = std::lower_bound(events_.begin(), events_.end(), event.id,
                               [](const LabEvent& e, int id) { return e.id < id; });
    if (at != events_.end() && at->id == event.id) {
      *at = event;
    } else {
      events_.insert(at, event);
    }
  } else if (frame.sub == link::LAB_SUB_STOP) {
    labMode_ = fieldOr(frame, u"mode", labMode_);
  } else if (frame.sub == link::LAB_SUB_PLAY) {
    labMode_ = fieldOr(frame, u"mode", labMode_);
    playStartMs_ = nowMs;
    // Playing the same lab again gives a new count, which lets sameSounding tell the restarted
    // note from the earlier one.
    ++plays_;
  }
  lastLabSub_ = frame.sub;
}

bool KitModel::behaviourNotSimulated() const {
  return activity_ == link::KBRIO_INTELIGENTE || carMode_ == kModeIntelligent;
}

// Drive packets move the wheels in manual and servo mode, and before any mode was heard (a
// script sending only drive frames); the stopped car ignores them.
bool KitModel::modeTakesPackets() const {
  return carMode_ == kNoCarMode || carMode_ == kModeServo || carMode_ == kModeManual;
}

bool KitModel::drivesByPacket() const {
  // In the motor lab the same packets turn the motor through motorDirection, so the wheels must
  // not follow them.
  return modeTakesPackets() && !behaviourNotSimulated() && activity_ != link::KBRIO_LABMOTOR;
}

int KitModel::motorDirection() const {
  if (activity_ != link::KBRIO_LABMOTOR || !modeTakesPackets() || speed_ <= 0) return 0;
  if (move_ == link::FRENTE) return 1;
  if (move_ == link::TRAS) return -1;
  return 0;
}

// wheels_ is a stored result, so whatever changes the mode, activity, packet, pose or light has to
// call this afterwards. Follower modes come first, since they steer by the sensors and ignore the
// drive packet.
void KitModel::updateWheels() {
  if (isFollowerMode(carMode_) && !behaviourNotSimulated()) {
    wheels_ = followerWheels(carMode_, sensors());
  } else if (drivesByPacket()) {
    wheels_ = wheelsForDrive(move_, speed_, curve_);
  } else {
    wheels_ = {};
  }
}

bool KitModel::idle() const {
  // A follower does not count as idle even with its wheels still, because its control ticks must
  // go on reading the sensors.
  return wheels_.still() && !isFollowerMode(carMode_) && motorDirection() == 0;
}

void KitModel::advanceTo(qint64 nowMs) {
  if (nowMs <= nowMs_) return;
  if (idle()) {
    // Nothing moves: jump, keeping the control ticks on their grid.
    nowMs_ = nowMs;
    // The next tick lies strictly after the new time. If a tick took 20 ms, a jump to 50 would set
    // it to 60, and a jump to 60 would set it to 80.
    nextTickMs_ = (nowMs / kControlTickMs + 1) * kControlTickMs;
    return;
  }
  while (nowMs_ < nowMs) {
    // A step never crosses a control tick, so the wheel speeds are constant within it and
    // followers steer at the same times however often the caller advances the model.
    const qint64 next = std::min(nowMs, nextTickMs_);
    integrate(static_cast<double>(next - nowMs_) / 1000.0);
    nowMs_ = next;
    if (nowMs_ == nextTickMs_) {
      tick();
      nextTickMs_ += kControlTickMs;
    }
  }
}

void KitModel::integrate(double seconds) {
  integrateArc(pose_, wheels_, seconds);
  keepOnTable(pose_, floor_);
  // At speed 50 the motor makes one turn per second, so half a second adds half a turn, pi
  // radians.
  motorAngle_ +=
      motorDirection() * kMotorTurnsPerSecond * speed_ / 100.0 * 2 * std::numbers::pi * seconds;
}

void KitModel::tick() {
  // Wheels driven by packets need no update here, since time alone does not change them.
  if (isFollowerMode(carMode_)) updateWheels();
  addTrailPoint();
}

void KitModel::addTrailPoint() {
  const QPointF here = pose_.point();
  const QPointF last = trail_.back();
  // The distance is taken from the last stored point, so slow movement adds up until it reaches
  // the step, while a car spinning on the spot adds nothing.
  if (std::hypot(here.x() - last.x(), here.y() - last.y()) < kTrailStepM) return;
  if (static_cast<int>(trail_.size()) >= kTrailMax) {
    // Drop the oldest quarter at once, so a long drive costs one move now and then.
    trail_.erase(trail_.begin(), trail_.begin() + kTrailMax / 4);
    ++trailGeneration_;
  }
  trail_.push_back(here);
}

std::optional<PlayingEvent> KitModel::playing() const {
  if (labMode_ != kLabPlayOnce && labMode_ != kLabPlayLoop) return std::nullopt;
  qint64 total = 0;
  for (const LabEvent& e : events_) total += std::max(e.timeMs, 0);
  // Negative durations count as 0, so this catches an empty lab and one with no playing time, and
  // keeps the division below from dividing by zero.
  if (total <= 0) return std::nullopt;
  qint64 elapsed = nowMs_ - playStartMs_;
  qint64 pass = 0;
  if (labMode_ == kLabPlayOnce) {
    if (elapsed >= total) return std::nullopt;
  } else {
    // With events of 300 and 200 ms, 1250 ms into a loop is pass 2 at 250 ms, so the first event
    // plays, from 1000 to 1300 ms after the play frame.
    pass = elapsed / total;
    elapsed %= total;
  }
  qint64 start = 0;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const qint64 end = start + std::max(events_[i].timeMs, 0);
    // The end is exclusive: at the boundary the next event plays, and an event of zero length is
    // passed over.
    if (elapsed < end) {
      const qint64 base = playStartMs_ + pass * total;
      return PlayingEvent{events_[i], base + start, base + end, plays_, pass, static_cast<int>(i)};
    }
    start = end;
  }
  return std::nullopt;
}

int KitModel::buzzerHz() const {
  const std::optional<PlayingEvent> p = playing();
  return p && p->event.device == kDeviceBuzzer ? p->event.frequency : 0;
}

KitModel::LedState KitModel::ledState() const {
  const std::optional<PlayingEvent> p = playing();
  if (!p || p->event.device < kDeviceRedLed || p->event.device > kDeviceGreenLed) return {};
  const link::LedBlink blink = link::ledBlinkFor(p->event.frequency);
  if (!blink.lit) return {};
  // A steady light returns before the division by the blink rate.
  if (blink.hz == 0) return {p->event.device, 0, true};
  const double periodMs = 1000.0 / blink.hz;
  const double phase = std::fmod(static_cast<double>(nowMs_ - p->startMs), periodMs);
  // At 2 Hz the period is 500 ms: 600 ms into the event the phase is 100, below 250, so the LED is
  // lit.
  return {p->event.device, blink.hz, phase < periodMs / 2};
}

// Describes the moment the model last reached, without advancing it. Names, tones and LEDs that do
// not apply are written as null, so the set of keys stays the same.
QJsonObject KitModel::stateJson() const {
  QJsonObject o;
  o[QStringLiteral("time_ms")] = nowMs_;
  o[QStringLiteral("activity")] = activity_ == kNoActivity ? QJsonValue() : QJsonValue(activity_);
  o[QStringLiteral("activity_name")] = nameOrNull(link::activityName(activity_));
  o[QStringLiteral("car_mode")] = carMode_;
  o[QStringLiteral("car_mode_name")] = nameOrNull(link::carModeName(carMode_));
  o[QStringLiteral("move")] = move_;
  o[QStringLiteral("move_name")] = nameOrNull(link::moveName(move_));
  o[QStringLiteral("speed")] = speed_;
  o[QStringLiteral("curve")] = curve_;
  o[QStringLiteral("claw")] = claw_;
  o[QStringLiteral("arm")] = arm_;
  o[QStringLiteral("x")] = rounded(pose_.x, 0.001);
  o[QStringLiteral("y")] = rounded(pose_.y, 0.001);
  o[QStringLiteral("heading_deg")] = rounded(pose_.heading * 180 / std::numbers::pi, 0.1);
  o[QStringLiteral("wheel_left")] = rounded(wheels_.left, 0.001);
  o[QStringLiteral("wheel_right")] = rounded(wheels_.right, 0.001);
  o[QStringLiteral("motor_direction")] = motorDirection();
  o[QStringLiteral("lab_mode")] = labMode_;
  o[QStringLiteral("lab_mode_name")] = nameOrNull(link::labModeName(labMode_));
  o[QStringLiteral("lab_events")] = static_cast<int>(events_.size());
  const int buzzer = buzzerHz();
  o[QStringLiteral("buzzer_hz")] = buzzer > 0 ? QJsonValue(buzzer) : QJsonValue();
  const LedState led = ledState();
  o[QStringLiteral("led")] =
      led.device > 0 ? QJsonValue(link::deviceName(led.device)) : QJsonValue();
  o[QStringLiteral("led_hz")] = led.hz;
  o[QStringLiteral("led_lit")] = led.lit;
  return o;
}

}  // namespace kubrio::kitsim
