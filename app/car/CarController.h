#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "link/Frame.h"
#include "link/KitSession.h"

namespace kubrio::link {
class FrameSender;
}

namespace kubrio::car {

// The kit's car values, named as the kit names them.
using link::CarMove;
using link::CarTaskMode;
using link::CarType;
using link::SensorKind;
using enum link::CarMove;
using enum link::CarTaskMode;
using enum link::CarType;
using enum link::SensorKind;

using FnCallbackModeChange = std::function<void(CarTaskMode mode)>;
using FnCallbackDrive = std::function<void(bool mirror)>;

// Kit-side state of the car: task mode, follower options and servo targets. Ticked once per
// control-loop tick; reports mode changes to its owner, sends servo frames in servo mode and
// asks the owner for a drive command in manual mode. UI thread only, no locks.
class CarController : public link::TickTarget {
 public:
  CarController(link::FrameSender& UDP, CarType _tipo, FnCallbackModeChange CModeChange,
                FnCallbackDrive CDriveManual);

  // Ends the activity: the stop is reported by the next Update.
  void exit();
  void update() override;
  void updateServo(uint32_t val1, uint32_t val2);

  void senseInit(SensorKind tipo);
  void enableSenseMode(bool enable);
  bool setSenseModeSegue(bool segue);
  bool setSenseTypeSingle(bool single);
  bool switchSenseMode();
  bool switchSenseModeSingle();
  void setCarModeSenseOld();

  const link::ServoPacket& servo() const { return *servo_; }
  const link::ServoPacket& localServo() const { return *flocalServo; }
  CarType tipo() const { return tipo_; }
  void setTipo(CarType tipo) { tipo_ = tipo; }
  const FnCallbackModeChange& carModeChange() const { return carModeChange_; }
  void setCarModeChange(FnCallbackModeChange cb) { carModeChange_ = std::move(cb); }
  const FnCallbackDrive& carDriveManual() const { return carDriveManual_; }
  void setCarDriveManual(FnCallbackDrive cb) { carDriveManual_ = std::move(cb); }
  bool isLDRSingle() const { return FlagLdrSingle; }
  bool isSegueLinha() const { return FlagSegue; }

  CarTaskMode lastMode() const { return FlastMode; }
  SensorKind senseType() const { return senseType_; }
  CarTaskMode irdMode() const { return irdMode_; }
  CarTaskMode ldrMode() const { return ldrMode_; }

  // The current task mode; the activity screens write it directly.
  CarTaskMode mode_ = MCAR_MODE_STOP;

 private:
  CarTaskMode sensorMode() const { return senseType_ == SENSE_CAR_IRD ? irdMode_ : ldrMode_; }

  CarTaskMode FlastMode = MCAR_MODE_NONE;
  link::FrameSender* udpSrv;
  SensorKind senseType_ = SENSE_CAR_LDR;
  bool FlagSegue = false;
  bool FlagLdrSingle = false;
  CarTaskMode irdMode_ = MCAR_MODE_SERVO;
  CarTaskMode ldrMode_ = MCAR_MODE_SERVO;
  std::unique_ptr<link::ServoPacket> servo_;
  std::unique_ptr<link::ServoPacket> flocalServo;
  CarType tipo_;
  FnCallbackModeChange carModeChange_;
  FnCallbackDrive carDriveManual_;
};

}  // namespace kubrio::car
