/*
 * Keeps the car's task mode and acts on it each time update is called. A changed mode is reported
 * once to the owner; servo mode then sends whichever target differs from the last one sent, and
 * manual mode calls the owner for a drive command. The setters only store values, so their effect
 * appears at the next update.
 */
#include "car/CarController.h"

#include "car/SensorModes.h"
#include "link/FrameSender.h"

namespace kubrio::car {

namespace {
// Outside both servo sliders' ranges, so the first servo tick after a mode change sends both.
constexpr int32_t kServoUnknown = 200;
}  // namespace

CarController::CarController(link::FrameSender& sender, CarType type,
                             std::function<void(CarTaskMode)> onModeChange,
                             std::function<void()> onManualTick)
    : sender_(&sender),
      servo_(std::make_unique<link::ServoPacket>()),
      sentServo_(std::make_unique<link::ServoPacket>()),
      type_(type),
      onModeChange_(std::move(onModeChange)),
      onManualTick_(std::move(onManualTick)) {}

void CarController::exit() {
  mode_ = MCAR_MODE_STOP;
  type_ = MCAR_TYPE_RESERVED;
}

void CarController::update() {
  // lastMode_ starts as none and mode_ as stop, so the first update reports a mode even if nobody
  // has set one.
  if (mode_ != lastMode_) {
    if (onModeChange_) onModeChange_(mode_);
    lastMode_ = mode_;
    sentServo_->val1 = kServoUnknown;
    sentServo_->val2 = kServoUnknown;
  }
  switch (mode_) {
    case MCAR_MODE_SERVO:
      // The value is taken before sending: a lost frame is not repeated until it changes.
      if (servo_->val1 != sentServo_->val1) {
        sentServo_->val1 = servo_->val1;
        link::sendFrame(*sender_, link::CMD_SERVO, link::SERVO_SUB_CLAW, sentServo_->toBytes(), 8);
      }
      if (servo_->val2 != sentServo_->val2) {
        sentServo_->val2 = servo_->val2;
        link::sendFrame(*sender_, link::CMD_SERVO, link::SERVO_SUB_ARM, sentServo_->toBytes(), 8);
      }
      break;
    case MCAR_MODE_MANUAL:
      if (onManualTick_) onManualTick_();
      break;
    default:
      break;
  }
}

void CarController::setServoTargets(uint32_t claw, uint32_t arm) {
  servo_->val1 = static_cast<int32_t>(claw);
  servo_->val2 = static_cast<int32_t>(arm);
}

void CarController::initSensor(SensorKind kind) {
  sensorKind_ = kind;
  follow_ = true;
  single_ = true;
  // These two modes must match follow and single both being true; mode_ itself is left alone until
  // enableSensor is called.
  ldrMode_ = MCAR_MODE_LDR_SINGLE_FOLLOW;
  irdMode_ = MCAR_MODE_IRD_FOLLOW;
}

void CarController::enableSensor(bool enable) { mode_ = enable ? sensorMode() : MCAR_MODE_MANUAL; }

bool CarController::setFollow(bool follow) {
  follow_ = follow;
  irdMode_ = SensorModes::mode(SENSE_CAR_IRD, follow_, single_);
  ldrMode_ = SensorModes::mode(SENSE_CAR_LDR, follow_, single_);
  return follow_;
}

bool CarController::setSingleSensor(bool single) {
  single_ = single;
  // Only the LDR mode is recalculated here, so this choice alone does not alter the infrared mode.
  ldrMode_ = SensorModes::mode(SENSE_CAR_LDR, follow_, single_);
  return single;
}


}  // namespace kubrio::car
