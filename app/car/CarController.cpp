#include "car/CarController.h"

#include "link/FrameSender.h"

namespace kubrio::car {

namespace {
// Outside both servo sliders' ranges, so the first servo tick after a mode change sends both.
constexpr int32_t kServoUnknown = 200;
}  // namespace

CarController::CarController(link::FrameSender& UDP, CarType _tipo,
                             FnCallbackModeChange CModeChange, FnCallbackDrive CDriveManual)
    : udpSrv(&UDP),
      servo_(std::make_unique<link::ServoPacket>()),
      flocalServo(std::make_unique<link::ServoPacket>()),
      tipo_(_tipo),
      carModeChange_(std::move(CModeChange)),
      carDriveManual_(std::move(CDriveManual)) {}

void CarController::exit() {
  mode_ = MCAR_MODE_STOP;
  tipo_ = MCAR_TYPE_RESERVED;
}

void CarController::update() {
  if (mode_ != FlastMode) {
    if (carModeChange_) carModeChange_(mode_);
    FlastMode = mode_;
    flocalServo->val1 = kServoUnknown;
    flocalServo->val2 = kServoUnknown;
  }
  switch (mode_) {
    case MCAR_MODE_SERVO:
      // The value is taken before sending: a lost frame is not repeated until it changes.
      if (servo_->val1 != flocalServo->val1) {
        flocalServo->val1 = servo_->val1;
        link::sendFrame(*udpSrv, link::CMD_SERVO, link::SERVO_SUB_CLAW, flocalServo->toBytes(), 8);
      }
      if (servo_->val2 != flocalServo->val2) {
        flocalServo->val2 = servo_->val2;
        link::sendFrame(*udpSrv, link::CMD_SERVO, link::SERVO_SUB_ARM, flocalServo->toBytes(), 8);
      }
      break;
    case MCAR_MODE_MANUAL:
      if (carDriveManual_) carDriveManual_(true);
      break;
    default:
      break;
  }
}

void CarController::updateServo(uint32_t val1, uint32_t val2) {
  servo_->val1 = static_cast<int32_t>(val1);
  servo_->val2 = static_cast<int32_t>(val2);
}

void CarController::senseInit(SensorKind tipo) {
  senseType_ = tipo;
  FlagSegue = true;
  FlagLdrSingle = true;
  ldrMode_ = MCAR_MODE_LDR_SINGLE_FOLLOW;
  irdMode_ = MCAR_MODE_IRD_FOLLOW;
}

void CarController::enableSenseMode(bool enable) {
  mode_ = enable ? sensorMode() : MCAR_MODE_MANUAL;
}

namespace {
CarTaskMode ldrModeFor(bool segue, bool single) {
  return static_cast<CarTaskMode>(MCAR_MODE_LDR_SINGLE_FOLLOW + (segue ? 0 : 1) + (single ? 0 : 2));
}
}  // namespace

bool CarController::setSenseModeSegue(bool segue) {
  FlagSegue = segue;
  irdMode_ = segue ? MCAR_MODE_IRD_FOLLOW : MCAR_MODE_IRD_REJECT;
  ldrMode_ = ldrModeFor(FlagSegue, FlagLdrSingle);
  return FlagSegue;
}

bool CarController::setSenseTypeSingle(bool single) {
  FlagLdrSingle = single;
  ldrMode_ = ldrModeFor(FlagSegue, FlagLdrSingle);
  return single;
}

bool CarController::switchSenseMode() { return setSenseModeSegue(!FlagSegue); }

bool CarController::switchSenseModeSingle() { return setSenseTypeSingle(!FlagLdrSingle); }

void CarController::setCarModeSenseOld() {
  mode_ = mode_ == MCAR_MODE_MANUAL ? sensorMode() : MCAR_MODE_MANUAL;
}

}  // namespace kubrio::car
