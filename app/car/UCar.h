#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "link/KBrioLib.h"
#include "link/KitSession.h"

namespace kubrio::link {
class FrameSender;
}

namespace kubrio::car {

enum TCarType : uint8_t {
  MCAR_TYPE_RESERVED = 0,
  MCAR_TYPE_2_WHEEL = 1,
  MCAR_TYPE_4_WHEEL_FRONT_DRIVE = 2,
  MCAR_TYPE_4_WHEEL_BACK_DRIVE = 3,
};

enum TSenseCarType : uint8_t { SENSE_CAR_LDR = 0, SENSE_CAR_IRD = 1 };

// The kit's car task; the number is sent to the kit as is.
enum TCarTaskMode : uint8_t {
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
enum TCarMove : uint8_t {
  PARADO = 0,
  TRAS = 1,
  FRENTE = 2,
  TRAS_ESQUERDA = 3,
  TRAS_DIREITA = 4,
  FRENTE_ESQUERDA = 5,
  FRENTE_DIREITA = 6,
};

using TFnCallbackModeChange = std::function<void(TCarTaskMode mode)>;
using TFnCallbackDrive = std::function<void(bool mirror)>;

// Kit-side state of the car: task mode, follower options and servo targets. Ticked once per
// control-loop tick; reports mode changes to its owner, sends servo frames in servo mode and
// asks the owner for a drive command in manual mode. UI thread only, no locks.
class TCar : public link::TickTarget {
 public:
  TCar(link::FrameSender& UDP, TCarType _tipo, TFnCallbackModeChange CModeChange,
       TFnCallbackDrive CDriveManual);

  // Ends the activity: the stop is reported by the next Update.
  void Exit();
  void Update() override;
  void UpdateServo(uint32_t val1, uint32_t val2);

  void SenseInit(TSenseCarType tipo);
  void EnableSenseMode(bool enable);
  bool SetSenseModeSegue(bool segue);
  bool SetSenseTypeSingle(bool single);
  bool SwitchSenseMode();
  bool SwitchSenseModeSingle();
  void SetCarModeSenseOld();

  const link::TPackServo& Servo() const { return *FServo; }
  const link::TPackServo& localServo() const { return *FlocalServo; }
  TCarType Tipo() const { return FTipo; }
  void SetTipo(TCarType tipo) { FTipo = tipo; }
  const TFnCallbackModeChange& CarModeChange() const { return FCarModeChange; }
  void SetCarModeChange(TFnCallbackModeChange cb) { FCarModeChange = std::move(cb); }
  const TFnCallbackDrive& CarDriveManual() const { return FCarDriveManual; }
  void SetCarDriveManual(TFnCallbackDrive cb) { FCarDriveManual = std::move(cb); }
  bool IsLDRSingle() const { return FlagLdrSingle; }
  bool IsSegueLinha() const { return FlagSegue; }

  TCarTaskMode lastMode() const { return FlastMode; }
  TSenseCarType SenseType() const { return FSenseType; }
  TCarTaskMode IRDMode() const { return FIRDMode; }
  TCarTaskMode LDRMode() const { return FLDRMode; }

  // The current task mode; the activity screens write it directly.
  TCarTaskMode FMode = MCAR_MODE_STOP;

 private:
  TCarTaskMode SensorMode() const { return FSenseType == SENSE_CAR_IRD ? FIRDMode : FLDRMode; }

  TCarTaskMode FlastMode = MCAR_MODE_NONE;
  link::FrameSender* UDPSrv;
  TSenseCarType FSenseType = SENSE_CAR_LDR;
  bool FlagSegue = false;
  bool FlagLdrSingle = false;
  TCarTaskMode FIRDMode = MCAR_MODE_SERVO;
  TCarTaskMode FLDRMode = MCAR_MODE_SERVO;
  std::unique_ptr<link::TPackServo> FServo;
  std::unique_ptr<link::TPackServo> FlocalServo;
  TCarType FTipo;
  TFnCallbackModeChange FCarModeChange;
  TFnCallbackDrive FCarDriveManual;
};

}  // namespace kubrio::car
