/*
 * Keeps the car's task mode and acts on it once per Update(). The setters just store state:
 * UpdateServo() records targets, the sensor setters recompute the stored follower modes, and the
 * next tick reports or sends what changed. FMode starts as stop and FlastMode as none, so the
 * first Update() reports a mode even if nobody set one.
 */
#include "car/UCar.h"

#include "link/FrameSender.h"

namespace kubrio::car {

namespace {
// Outside both servo sliders' ranges, so the first servo tick after a mode change sends both.
constexpr int32_t kServoUnknown = 200;
}  // namespace

// Keeps a pointer to the sender, which must outlive this object.
TCar::TCar(link::FrameSender& UDP, TCarType _tipo, TFnCallbackModeChange CModeChange,
           TFnCallbackDrive CDriveManual)
    : UDPSrv(&UDP),
      FServo(std::make_unique<link::TPackServo>()),
      FlocalServo(std::make_unique<link::TPackServo>()),
      FTipo(_tipo),
      FCarModeChange(std::move(CModeChange)),
      FCarDriveManual(std::move(CDriveManual)) {}

void TCar::Exit() {
  FMode = MCAR_MODE_STOP;
  FTipo = MCAR_TYPE_RESERVED;
}

void TCar::Update() {
  if (FMode != FlastMode) {
    if (FCarModeChange) FCarModeChange(FMode);
    FlastMode = FMode;
    FlocalServo->val1 = kServoUnknown;
    FlocalServo->val2 = kServoUnknown;
  }
  switch (FMode) {
    case MCAR_MODE_SERVO:
      // The value is taken before sending: a lost frame is not repeated until it changes.
      if (FServo->val1 != FlocalServo->val1) {
        FlocalServo->val1 = FServo->val1;
        link::SendFrame(*UDPSrv, link::CMD_SERVO, link::SERVO_SUB_CLAW, FlocalServo->ToBytes(), 8);
      }
      if (FServo->val2 != FlocalServo->val2) {
        FlocalServo->val2 = FServo->val2;
        link::SendFrame(*UDPSrv, link::CMD_SERVO, link::SERVO_SUB_ARM, FlocalServo->ToBytes(), 8);
      }
      break;
    case MCAR_MODE_MANUAL:
      if (FCarDriveManual) FCarDriveManual(true);
      break;
    default:
      break;
  }
}

void TCar::UpdateServo(uint32_t val1, uint32_t val2) {
  // Calls between two ticks overwrite each other, so just the latest targets are compared and
  // sent.
  FServo->val1 = static_cast<int32_t>(val1);
  FServo->val2 = static_cast<int32_t>(val2);
}

// Must run before a sensor mode is enabled: until then both stored follower modes hold
// MCAR_MODE_SERVO.
void TCar::SenseInit(TSenseCarType tipo) {
  FSenseType = tipo;
  FlagSegue = true;
  FlagLdrSingle = true;
  FLDRMode = MCAR_MODE_LDR_SINGLE_FOLLOW;
  FIRDMode = MCAR_MODE_IRD_FOLLOW;
}

// Copies the stored mode into FMode. A later change of follow or single alters the stored modes
// but not FMode, so it takes effect once the sensor mode is enabled again.
void TCar::EnableSenseMode(bool enable) { FMode = enable ? SensorMode() : MCAR_MODE_MANUAL; }

namespace {
TCarTaskMode LdrMode(bool segue, bool single) {
  // Reject with one sensor gives 5 + 1 + 0 = 6, follow with two gives 5 + 0 + 2 = 7.
  return static_cast<TCarTaskMode>(MCAR_MODE_LDR_SINGLE_FOLLOW + (segue ? 0 : 1) +
                                   (single ? 0 : 2));
}
}  // namespace

bool TCar::SetSenseModeSegue(bool segue) {
  FlagSegue = segue;
  FIRDMode = segue ? MCAR_MODE_IRD_FOLLOW : MCAR_MODE_IRD_REJECT;
  FLDRMode = LdrMode(FlagSegue, FlagLdrSingle);
  return FlagSegue;
}

bool TCar::SetSenseTypeSingle(bool single) {
  FlagLdrSingle = single;
  FLDRMode = LdrMode(FlagSegue, FlagLdrSingle);
  return single;
}

bool TCar::SwitchSenseMode() { return SetSenseModeSegue(!FlagSegue); }

bool TCar::SwitchSenseModeSingle() { return SetSenseTypeSingle(!FlagLdrSingle); }

void TCar::SetCarModeSenseOld() {
  // Any mode other than manual, servo and stop included, goes to manual.
  FMode = FMode == MCAR_MODE_MANUAL ? SensorMode() : MCAR_MODE_MANUAL;
}

}  // namespace kubrio::car
