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

enum CarType : uint8_t {
  MCAR_TYPE_RESERVED = 0,
  MCAR_TYPE_2_WHEEL = 1,
  MCAR_TYPE_4_WHEEL_FRONT_DRIVE = 2,
  MCAR_TYPE_4_WHEEL_BACK_DRIVE = 3,
};

enum SensorKind : uint8_t { SENSE_CAR_LDR = 0, SENSE_CAR_IRD = 1 };

// The kit's car task; the number is sent to the kit as is.
enum CarTaskMode : uint8_t {
  MCAR_MODE_SERVO = 0,
  MCAR_MODE_STOP = 1,
  MCAR_MODE_MANUAL = 2,
  MCAR_MODE_IRD_FOLLOW = 3,
  MCAR_MODE_IRD_REJECT = 4,
  MCAR_MODE_LDR_SINGLE_FOLLOW = 5,
  MCAR_MODE_LDR_SINGLE_REJECT = 6,
  MCAR_MODE_LDR_DUAL_FOLLOW = 7,
  MCAR_MODE_LDR_DUAL_REJECT = 8,
  MCAR_MODE_INTELLIGENT = 9,
  MCAR_MODE_NONE = 255,  // nothing reported yet
};

// Movement code of a drive packet ("PARADO" to "FRENTE_DIREITA").
enum CarMove : uint8_t {
  PARADO = 0,
  TRAS = 1,
  FRENTE = 2,
  TRAS_ESQUERDA = 3,
  TRAS_DIREITA = 4,
  FRENTE_ESQUERDA = 5,
  FRENTE_DIREITA = 6,
};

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
