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
