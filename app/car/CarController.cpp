// SPDX-License-Identifier: GPL-3.0-or-later
#include "car/CarController.h"

#include "car/SensorModes.h"
#include "link/FrameSender.h"

namespace kubrio::car {

namespace {
// Outside both servo sliders' ranges, so the first servo tick after a mode change sends both.
constexpr int32_t kServoUnknown = 200;
}  // namespace

// Starts in stop mode with MCAR_MODE_NONE as the last mode, so the first update sees a change and
// reports whatever mode the page has set by then. Input, targets and mode are only stored between
// ticks; update turns them into frames, apart from the early drive write in setHeld.
CarController::CarController(link::KitSession& session, CarType type)
    : session_(session),
      standIn_(type == MCAR_TYPE_RESERVED),
      servo_(std::make_unique<link::ServoPacket>()),
      sentServo_(std::make_unique<link::ServoPacket>()),
      type_(type) {}

// If stop was already the last mode handled, the next update sends nothing.
void CarController::exit() {
  mode_ = MCAR_MODE_STOP;
  type_ = MCAR_TYPE_RESERVED;
}

void CarController::update() {
  // Compares against the last tick, not the last setMode: going from manual to servo and back
  // between two ticks sends no mode frame.
  if (mode_ != lastMode_) {
    sendMode();
    lastMode_ = mode_;
    sentServo_->val1 = kServoUnknown;
    sentServo_->val2 = kServoUnknown;
  }
  link::FrameSender& sender = session_.uiSender();
  switch (mode_) {
    case MCAR_MODE_SERVO:
      // The value is taken before sending: a lost frame is not repeated until it changes.
      if (servo_->val1 != sentServo_->val1) {
        sentServo_->val1 = servo_->val1;
        link::sendFrame(sender, link::CMD_SERVO, link::SERVO_SUB_CLAW, sentServo_->toBytes(), 8);
      }
      // Each servo is compared on its own: moving the claw from 90 to 95 with the arm still at 90
      // sends just the claw frame.
      if (servo_->val2 != sentServo_->val2) {
        sentServo_->val2 = servo_->val2;
        link::sendFrame(sender, link::CMD_SERVO, link::SERVO_SUB_ARM, sentServo_->toBytes(), 8);
      }
      break;
    case MCAR_MODE_MANUAL:
      writeDriveCommand();
      break;
    default:
      break;
  }
}

// Marked as reported even when nothing was sent: a mode change is never repeated later.
void CarController::sendMode() {
  if (standIn_ || !session_.linkUp()) return;
  const uint8_t sub = mode_ == MCAR_MODE_STOP ? link::CAR_SUB_STOP : link::CAR_SUB_MODE;
  link::sendFrameByte(session_.uiSender(), link::CMD_CAR, sub, mode_);
}

// A manual tick: the pad's or the motor lab's movement into the drive packet.
void CarController::writeDriveCommand() {
  if (standIn_) return;
  PadCommand::Source source = PadCommand::Source::Pad;
  if (session_.activity == link::KBRIO_LABMOTOR)
    source = PadCommand::Source::MotorLab;
  else if (session_.activity == link::KBRIO_LABPROG)
    source = PadCommand::Source::ProgrammedLab;
  const CarMove padMove = started_ ? KeyMoves::move(buttons_, key_) : PARADO;
  // An empty result leaves the session's drive command as it was, and the recorder hears nothing.
  const auto write = command_.tick(source, padMove, session_.progCarRunning);
  if (!write) return;
  session_.setDriveCommand(*write);
  if (PadCommand::marksDue(source)) session_.markDriveDue();
  if (recorder_) recorder_->observeMove(*write);
}

int CarController::drivenMove() const {
  return command_.command() == PadCommand::kNone ? PARADO : command_.command();
}

// Ignores the start switch: before the start this can be true, and the movement written is then
// PARADO.
bool CarController::padDrives() const {
  const link::KitContext activity = session_.activity;
  return !standIn_ && mode_ == MCAR_MODE_MANUAL && session_.loopRuns() &&
         link::KitSession::isCarGroup(activity) && activity != link::KBRIO_LABMOTOR;
}

// Input is kept in every mode, so a key held while another mode runs takes effect at the first
// manual tick.
void CarController::setHeld(const KeyMoves::Held& buttons, CarMove key) {
  buttons_ = buttons;
  key_ = key;
  if (padDrives()) writeDriveCommand();
}

void CarController::setServoTargets(uint32_t claw, uint32_t arm) {
  servo_->val1 = static_cast<int32_t>(claw);
  servo_->val2 = static_cast<int32_t>(arm);
}

// Leaves the mode alone; the follower begins when enableSensor(true) copies the chosen mode.
void CarController::initSensor(SensorKind kind) {
  sensorKind_ = kind;
  follow_ = true;
  single_ = true;
  ldrMode_ = MCAR_MODE_LDR_SINGLE_FOLLOW;
  irdMode_ = MCAR_MODE_IRD_FOLLOW;
}

// Takes a copy of the sensor's mode, so after setFollow or setSingleSensor it must be called again
// for a running follower to change.
void CarController::enableSensor(bool enable) { mode_ = enable ? sensorMode() : MCAR_MODE_MANUAL; }

bool CarController::setFollow(bool follow) {
  follow_ = follow;
  irdMode_ = SensorModes::mode(SENSE_CAR_IRD, follow_, single_);
  ldrMode_ = SensorModes::mode(SENSE_CAR_LDR, follow_, single_);
  return follow_;
}

bool CarController::setSingleSensor(bool single) {
  single_ = single;
  ldrMode_ = SensorModes::mode(SENSE_CAR_LDR, follow_, single_);
  return single;
}

}  // namespace kubrio::car
