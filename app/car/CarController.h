// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "car/CarVocabulary.h"
#include "car/KeyMoves.h"
#include "car/PadCommand.h"
#include "drive/DriveRecorder.h"
#include "link/Frame.h"
#include "link/KitSession.h"

namespace kubrio::car {

// Kit-side state of the car: task mode, follower options, servo targets and the pad command.
// Ticked once per control-loop tick: sends its mode frame when the mode changed, its servo frames
// in servo mode, and in manual mode writes the drive command from the pad input it was given
// into the session's drive packet. The page pushes into it; nothing here calls the page.
// UI thread only, no locks.
class CarController : public link::TickTarget {
 public:
  // MCAR_TYPE_RESERVED makes the page's stand-in before the first activity: it keeps what it is
  // told and reports no mode and writes no drive command.
  CarController(link::KitSession& session, CarType type);

  // Ends the activity: the stop is reported by the next update.
  void exit();
  void update() override;
  void setServoTargets(uint32_t claw, uint32_t arm);

  // The followers: which sensor, then follow or reject and single or dual. The setters keep the
  // mode; enableSensor selects the sensor's mode, or manual driving when off.
  void initSensor(SensorKind kind);
  void enableSensor(bool enable);
  bool setFollow(bool follow);
  bool setSingleSensor(bool single);

  CarTaskMode mode() const { return mode_; }
  void setMode(CarTaskMode mode) { mode_ = mode; }

  // Driving by hand, as the page pushes it. The start switch is read at the next manual tick
  // (before the start the pad yields stop). A press or release is written at once while the pad
  // drives the kit, so the packet the loop sends next already carries it.
  void setStarted(bool started) { started_ = started; }
  void setHeld(const KeyMoves::Held& buttons, CarMove key);
  // The motor lab: entered clockwise; a direction or speed change is written at the next tick.
  void enterMotorLab() { command_.enterMotorLab(); }
  void setCounterClockwise(bool counterClockwise) {
    command_.setCounterClockwise(counterClockwise);
  }
  void motorSpeedChanged() { command_.motorSpeedChanged(); }
  // In manual mode with the loop running, in an activity where the pad drives (not the motor
  // lab): every tick writes the pad's movement.
  bool padDrives() const;
  // The movement the drive packet carries now (PARADO before the first write).
  int drivenMove() const;
  // Told every movement written into the drive packet; it only watches.
  void setRecorder(drive::DriveRecorder* recorder) { recorder_ = recorder; }

  const link::ServoPacket& servo() const { return *servo_; }
  const link::ServoPacket& sentServo() const { return *sentServo_; }
  CarType type() const { return type_; }
  void setType(CarType type) { type_ = type; }
  bool singleSensor() const { return single_; }
  bool follows() const { return follow_; }

  CarTaskMode lastMode() const { return lastMode_; }
  SensorKind sensorKind() const { return sensorKind_; }
  CarTaskMode irdMode() const { return irdMode_; }
  CarTaskMode ldrMode() const { return ldrMode_; }

 private:
  CarTaskMode sensorMode() const { return sensorKind_ == SENSE_CAR_IRD ? irdMode_ : ldrMode_; }
  void sendMode();
  void writeDriveCommand();

  link::KitSession& session_;
  const bool standIn_;
  CarTaskMode mode_ = MCAR_MODE_STOP;
  CarTaskMode lastMode_ = MCAR_MODE_NONE;
  SensorKind sensorKind_ = SENSE_CAR_LDR;
  bool follow_ = false;
  bool single_ = false;
  CarTaskMode irdMode_ = MCAR_MODE_SERVO;
  CarTaskMode ldrMode_ = MCAR_MODE_SERVO;
  std::unique_ptr<link::ServoPacket> servo_;
  std::unique_ptr<link::ServoPacket> sentServo_;
  CarType type_;
  bool started_ = false;
  KeyMoves::Held buttons_;  // the pad's buttons held down
  CarMove key_ = PARADO;    // the number key held
  PadCommand command_;
  drive::DriveRecorder* recorder_ = nullptr;
};

}  // namespace kubrio::car
