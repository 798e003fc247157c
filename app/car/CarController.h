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

// Kit-side state of the car: task mode, follower options and servo targets. Ticked once per
// control-loop tick; reports mode changes to its owner, sends servo frames in servo mode and
// asks the owner for a drive command in manual mode. UI thread only, no locks.
class CarController : public link::TickTarget {
 public:
  CarController(link::FrameSender& sender, CarType type,
                std::function<void(CarTaskMode)> onModeChange = {},
                std::function<void()> onManualTick = {});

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
  bool toggleFollow();
  bool toggleSingleSensor();
  // Manual driving and the sensor's mode, one after the other.
  void toggleManualAndSensor();

  CarTaskMode mode() const { return mode_; }
  void setMode(CarTaskMode mode) { mode_ = mode; }

  const link::ServoPacket& servo() const { return *servo_; }
  const link::ServoPacket& sentServo() const { return *sentServo_; }
  CarType type() const { return type_; }
  void setType(CarType type) { type_ = type; }
  void setOnModeChange(std::function<void(CarTaskMode)> handler) {
    onModeChange_ = std::move(handler);
  }
  void setOnManualTick(std::function<void()> handler) { onManualTick_ = std::move(handler); }
  bool singleSensor() const { return single_; }
  bool follows() const { return follow_; }

  CarTaskMode lastMode() const { return lastMode_; }
  SensorKind sensorKind() const { return sensorKind_; }
  CarTaskMode irdMode() const { return irdMode_; }
  CarTaskMode ldrMode() const { return ldrMode_; }

 private:
  CarTaskMode sensorMode() const { return sensorKind_ == SENSE_CAR_IRD ? irdMode_ : ldrMode_; }

  CarTaskMode mode_ = MCAR_MODE_STOP;
  CarTaskMode lastMode_ = MCAR_MODE_NONE;
  link::FrameSender* sender_;
  SensorKind sensorKind_ = SENSE_CAR_LDR;
  bool follow_ = false;
  bool single_ = false;
  CarTaskMode irdMode_ = MCAR_MODE_SERVO;
  CarTaskMode ldrMode_ = MCAR_MODE_SERVO;
  std::unique_ptr<link::ServoPacket> servo_;
  std::unique_ptr<link::ServoPacket> sentServo_;
  CarType type_;
  std::function<void(CarTaskMode)> onModeChange_;
  std::function<void()> onManualTick_;
};

}  // namespace kubrio::car
