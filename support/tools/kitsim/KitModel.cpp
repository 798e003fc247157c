#include "KitModel.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/FrameDecoder.h"
#include "link/KBrioLib.h"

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

// Half the car's width: the car stays whole on the table.
constexpr double kTableMarginM = 0.06;

int FieldOr(const link::DecodedFrame& f, QStringView name, int fallback) {
  return static_cast<int>(f.Value(name).value_or(fallback));
}

double Rounded(double value, double step) { return std::round(value / step) * step; }

QJsonValue NameOrNull(const QString& name) {
  return name.isEmpty() ? QJsonValue() : QJsonValue(name);
}

}  // namespace

KitModel::KitModel() { ResetCar(); }

void KitModel::ResetCar() {
  pose_ = floor_.StartPose();
  ClearTrail();
  UpdateWheels();
}

void KitModel::ClearTrail() {
  ++trailGeneration_;
  trail_.clear();
  trail_.push_back(pose_.Point());
}

void KitModel::MoveLight(QPointF p) {
  floor_.SetLight(p);
  UpdateWheels();
}

bool KitModel::Apply(const link::DecodedFrame& frame, qint64 nowMs) {
  AdvanceTo(nowMs);
  if (!frame.Ok()) return false;
  switch (frame.command) {
    case link::CMD_CONTEXT:
      activity_ = FieldOr(frame, u"activity", activity_);
      break;
    case link::CMD_SERVO:
      // The sub-code names the value that changed; the other one may be a placeholder (200).
      if (frame.sub == link::SERVO_SUB_CLAW) claw_ = FieldOr(frame, u"claw", claw_);
      if (frame.sub == link::SERVO_SUB_ARM) arm_ = FieldOr(frame, u"arm", arm_);
      break;
    case link::CMD_CAR:
      if (frame.sub == link::CAR_SUB_DRIVE) {
        move_ = FieldOr(frame, u"move", 0);
        speed_ = FieldOr(frame, u"speed", 0);
        curve_ = FieldOr(frame, u"curve", 0);
      } else if (frame.sub == link::CAR_SUB_MODE) {
        carMode_ = FieldOr(frame, u"mode", carMode_);
      } else if (frame.sub == link::CAR_SUB_STOP) {
        carMode_ = kModeStop;
      }
      break;
    case link::CMD_LAB:
      TakeLabFrame(frame, nowMs_);
      break;
    default:
      return false;
  }
  UpdateWheels();
  return true;
}

void KitModel::TakeLabFrame(const link::DecodedFrame& frame, qint64 nowMs) {
  if (frame.sub == link::LAB_SUB_EVENT) {
    // The player sends a lab's events in a row before its play frame: the first event after a
    // play or stop begins a new lab.
    if (lastLabSub_ != link::LAB_SUB_EVENT) events_.clear();
    const LabEvent event{FieldOr(frame, u"id", 0), FieldOr(frame, u"device", 0),
                         FieldOr(frame, u"time", 0), FieldOr(frame, u"frequency", 0)};
    auto at = std::lower_bound(events_.begin(), events_.end(), event.id,
                               [](const LabEvent& e, int id) { return e.id < id; });
    if (at != events_.end() && at->id == event.id) {
      *at = event;
    } else {
      events_.insert(at, event);
    }
  } else if (frame.sub == link::LAB_SUB_STOP) {
    labMode_ = FieldOr(frame, u"mode", labMode_);
  } else if (frame.sub == link::LAB_SUB_PLAY) {
    labMode_ = FieldOr(frame, u"mode", labMode_);
    playStartMs_ = nowMs;
    ++plays_;
  }
  lastLabSub_ = frame.sub;
}

bool KitModel::BehaviourNotSimulated() const {
  return activity_ == link::KBRIO_INTELIGENTE || carMode_ == kModeIntelligent;
}

// Drive packets move the wheels in manual and servo mode, and before any mode was heard (a
// script sending only drive frames); the stopped car ignores them.
bool KitModel::ModeTakesPackets() const {
  return carMode_ == kNoCarMode || carMode_ == kModeServo || carMode_ == kModeManual;
}

bool KitModel::DrivesByPacket() const {
  return ModeTakesPackets() && !BehaviourNotSimulated() && activity_ != link::KBRIO_LABMOTOR;
}

int KitModel::MotorDirection() const {
  if (activity_ != link::KBRIO_LABMOTOR || !ModeTakesPackets() || speed_ <= 0) return 0;
  if (move_ == static_cast<int>(Move::Forward)) return 1;
  if (move_ == static_cast<int>(Move::Back)) return -1;
  return 0;
}

void KitModel::UpdateWheels() {
  if (IsFollowerMode(carMode_) && !BehaviourNotSimulated()) {
    wheels_ = FollowerWheels(carMode_, Sensors());
  } else if (DrivesByPacket()) {
    wheels_ = WheelsForDrive(move_, speed_, curve_);
  } else {
    wheels_ = {};
  }
}

bool KitModel::Idle() const {
  return wheels_.Still() && !IsFollowerMode(carMode_) && MotorDirection() == 0;
}

void KitModel::AdvanceTo(qint64 nowMs) {
  if (nowMs <= nowMs_) return;
  if (Idle()) {
    // Nothing moves: jump, keeping the control ticks on their grid.
    nowMs_ = nowMs;
    nextTickMs_ = (nowMs / kControlTickMs + 1) * kControlTickMs;
    return;
  }
  while (nowMs_ < nowMs) {
    const qint64 next = std::min(nowMs, nextTickMs_);
    Integrate(static_cast<double>(next - nowMs_) / 1000.0);
    nowMs_ = next;
    if (nowMs_ == nextTickMs_) {
      Tick();
      nextTickMs_ += kControlTickMs;
    }
  }
}

// Differential drive over one stretch of constant wheel speeds: the axle's centre runs on an arc
// (or a straight line), integrated exactly so the result does not depend on how time is cut.
void KitModel::Integrate(double seconds) {
  const double v = (wheels_.left + wheels_.right) / 2;
  const double omega = (wheels_.right - wheels_.left) / kTrackWidthM;
  const double h0 = pose_.heading;
  if (std::abs(omega) < 1e-12) {
    pose_.x += v * std::cos(h0) * seconds;
    pose_.y += v * std::sin(h0) * seconds;
  } else {
    const double h1 = h0 + omega * seconds;
    pose_.x += v / omega * (std::sin(h1) - std::sin(h0));
    pose_.y -= v / omega * (std::cos(h1) - std::cos(h0));
    pose_.heading = std::remainder(h1, 2 * std::numbers::pi);
  }
  pose_.x = std::clamp(pose_.x, kTableMarginM, Floor::kWidthM - kTableMarginM);
  pose_.y = std::clamp(pose_.y, kTableMarginM, Floor::kHeightM - kTableMarginM);
  motorAngle_ +=
      MotorDirection() * kMotorTurnsPerSecond * speed_ / 100.0 * 2 * std::numbers::pi * seconds;
}

void KitModel::Tick() {
  if (IsFollowerMode(carMode_)) UpdateWheels();
  AddTrailPoint();
}

void KitModel::AddTrailPoint() {
  const QPointF here = pose_.Point();
  const QPointF last = trail_.back();
  if (std::hypot(here.x() - last.x(), here.y() - last.y()) < kTrailStepM) return;
  if (static_cast<int>(trail_.size()) >= kTrailMax) {
    // Drop the oldest quarter at once, so a long drive costs one move now and then.
    trail_.erase(trail_.begin(), trail_.begin() + kTrailMax / 4);
    ++trailGeneration_;
  }
  trail_.push_back(here);
}

std::optional<PlayingEvent> KitModel::Playing() const {
  if (labMode_ != kLabPlayOnce && labMode_ != kLabPlayLoop) return std::nullopt;
  qint64 total = 0;
  for (const LabEvent& e : events_) total += std::max(e.timeMs, 0);
  if (total <= 0) return std::nullopt;
  qint64 elapsed = nowMs_ - playStartMs_;
  qint64 pass = 0;
  if (labMode_ == kLabPlayOnce) {
    if (elapsed >= total) return std::nullopt;
  } else {
    pass = elapsed / total;
    elapsed %= total;
  }
  qint64 start = 0;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const qint64 end = start + std::max(events_[i].timeMs, 0);
    if (elapsed < end) {
      const qint64 base = playStartMs_ + pass * total;
      return PlayingEvent{events_[i], base + start, base + end, plays_, pass, static_cast<int>(i)};
    }
    start = end;
  }
  return std::nullopt;
}

int KitModel::BuzzerHz() const {
  const std::optional<PlayingEvent> p = Playing();
  return p && p->event.device == kDeviceBuzzer ? p->event.frequency : 0;
}

KitModel::LedState KitModel::Led() const {
  const std::optional<PlayingEvent> p = Playing();
  if (!p || p->event.device < kDeviceRedLed || p->event.device > kDeviceGreenLed) return {};
  const link::LedBlink blink = link::LedBlinkFor(p->event.frequency);
  if (!blink.lit) return {};
  if (blink.hz == 0) return {p->event.device, 0, true};
  const double periodMs = 1000.0 / blink.hz;
  const double phase = std::fmod(static_cast<double>(nowMs_ - p->startMs), periodMs);
  return {p->event.device, blink.hz, phase < periodMs / 2};
}

QJsonObject KitModel::StateJson() const {
  QJsonObject o;
  o[QStringLiteral("time_ms")] = nowMs_;
  o[QStringLiteral("activity")] = activity_ == kNoActivity ? QJsonValue() : QJsonValue(activity_);
  o[QStringLiteral("activity_name")] = NameOrNull(link::ActivityName(activity_));
  o[QStringLiteral("car_mode")] = carMode_;
  o[QStringLiteral("car_mode_name")] = NameOrNull(link::CarModeName(carMode_));
  o[QStringLiteral("move")] = move_;
  o[QStringLiteral("move_name")] = NameOrNull(link::MoveName(move_));
  o[QStringLiteral("speed")] = speed_;
  o[QStringLiteral("curve")] = curve_;
  o[QStringLiteral("claw")] = claw_;
  o[QStringLiteral("arm")] = arm_;
  o[QStringLiteral("x")] = Rounded(pose_.x, 0.001);
  o[QStringLiteral("y")] = Rounded(pose_.y, 0.001);
  o[QStringLiteral("heading_deg")] = Rounded(pose_.heading * 180 / std::numbers::pi, 0.1);
  o[QStringLiteral("wheel_left")] = Rounded(wheels_.left, 0.001);
  o[QStringLiteral("wheel_right")] = Rounded(wheels_.right, 0.001);
  o[QStringLiteral("motor_direction")] = MotorDirection();
  o[QStringLiteral("lab_mode")] = labMode_;
  o[QStringLiteral("lab_mode_name")] = NameOrNull(link::LabModeName(labMode_));
  o[QStringLiteral("lab_events")] = static_cast<int>(events_.size());
  const int buzzer = BuzzerHz();
  o[QStringLiteral("buzzer_hz")] = buzzer > 0 ? QJsonValue(buzzer) : QJsonValue();
  const LedState led = Led();
  o[QStringLiteral("led")] =
      led.device > 0 ? QJsonValue(link::DeviceName(led.device)) : QJsonValue();
  o[QStringLiteral("led_hz")] = led.hz;
  o[QStringLiteral("led_lit")] = led.lit;
  return o;
}

}  // namespace kubrio::kitsim
