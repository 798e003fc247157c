// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "drive/DriveMapping.h"
#include "drive/Floor.h"
#include "drive/Followers.h"

namespace kubrio::link {
struct DecodedFrame;
}

namespace kubrio::kitsim {

// The drive model is the program's own; the simulator uses it under its own names.
using namespace kubrio::drive;

// One lab event as the kit stored it.
struct LabEvent {
  int id = 0;
  int device = 0;  // 2 buzzer, 3 red LED, 4 yellow LED, 5 green LED
  int timeMs = 0;
  int frequency = 0;  // buzzer: Hz; LED: blink code
};

// The lab event being played at a moment, and which sounding of it this is.
struct PlayingEvent {
  LabEvent event;
  qint64 startMs = 0;
  qint64 endMs = 0;
  quint64 play = 0;  // counts play frames
  qint64 pass = 0;   // counts loop passes within a play
  int index = 0;     // position in the lab
  bool sameSounding(const PlayingEvent& o) const {
    return play == o.play && pass == o.pass && index == o.index;
  }
};

// The kit as the simulator keeps it: what the frames told it (activity, car task mode, drive
// packet, servo angles, lab events and play mode) and what follows from that over time (where
// the car is on the floor, which lab event plays, whether the LED is lit). Time is passed in, in
// milliseconds from any origin, and only goes forward: the same frames at the same times always
// give the same state. The kit follows the last frame until the next one, so a lost stop packet
// leaves the car driving.
class KitModel {
 public:
  static constexpr int kNoActivity = -1;
  static constexpr int kNoCarMode = 255;
  static constexpr int kTrailMax = 6000;
  static constexpr double kTrailStepM = 0.01;
  static constexpr double kMotorTurnsPerSecond = 2.0;  // at speed 100

  KitModel();

  // Advances to nowMs, then takes the frame. A frame that is not OK (bad size, CRC, unknown
  // command) changes nothing and gives false.
  bool apply(const link::DecodedFrame& frame, qint64 nowMs);
  // Moves the world on to nowMs; an earlier time is ignored.
  void advanceTo(qint64 nowMs);
  qint64 nowMs() const { return nowMs_; }

  // The simulator's own controls: the car back to the start (its trail cleared), the trail
  // cleared, the lamp moved.
  void resetCar();
  void clearTrail();
  void moveLight(QPointF p);
  // Another floor: the car goes to its start.
  void setFloor(const Floor& floor);

  int activity() const { return activity_; }
  int carMode() const { return carMode_; }
  int driveMove() const { return move_; }
  int driveSpeed() const { return speed_; }
  int driveCurve() const { return curve_; }
  int claw() const { return claw_; }
  int arm() const { return arm_; }
  int labMode() const { return labMode_; }
  const std::vector<LabEvent>& labEvents() const { return events_; }

  // The lab event playing now, if any.
  std::optional<PlayingEvent> playing() const;
  // The buzzer's tone now in Hz, 0 when silent.
  int buzzerHz() const;
  // The LED of the event playing now: its device (3..5; 0 when no LED event plays or its code is
  // "OFF"), its blink rate (0 when steady) and whether it is lit at this moment. Blinking counts
  // from the event's start, lit in the first half of each period.
  struct LedState {
    int device = 0;
    double hz = 0;
    bool lit = false;
  };
  LedState ledState() const;

  const Floor& floorPlan() const { return floor_; }
  const Pose& carPose() const { return pose_; }
  WheelSpeeds wheels() const { return wheels_; }
  const std::vector<QPointF>& trail() const { return trail_; }
  // Changes whenever points leave the trail (cleared, or the oldest dropped), so that a drawing
  // of it can be kept and extended until then.
  quint64 trailGeneration() const { return trailGeneration_; }
  SensorReadings sensors() const { return readSensors(floor_, pose_); }
  // The motor lab's motor: +1 clockwise ("FRENTE"), -1 counter-clockwise ("TRAS"), 0 still.
  int motorDirection() const;
  double motorAngle() const { return motorAngle_; }  // radians turned so far
  // True while the car stands still because its behaviour in this activity is not simulated
  // (the intelligent mode, Sumo).
  bool behaviourNotSimulated() const;

  // The state as JSON fields for the console's lines.
  QJsonObject stateJson() const;

 private:
  bool modeTakesPackets() const;
  bool drivesByPacket() const;
  bool idle() const;
  void updateWheels();
  void integrate(double seconds);
  void tick();
  void addTrailPoint();
  void takeLabFrame(const link::DecodedFrame& frame, qint64 nowMs);

  Floor floor_;
  qint64 nowMs_ = 0;
  qint64 nextTickMs_ = kControlTickMs;

  int activity_ = kNoActivity;
  int carMode_ = kNoCarMode;
  int move_ = 0;
  int speed_ = 0;
  int curve_ = 0;
  int claw_ = 90;
  int arm_ = 90;

  int labMode_ = 0;  // MLAB_MODE_STANDBY until a play or stop frame
  int lastLabSub_ = -1;
  std::vector<LabEvent> events_;  // by id
  qint64 playStartMs_ = 0;
  quint64 plays_ = 0;

  Pose pose_;
  WheelSpeeds wheels_;
  double motorAngle_ = 0;
  std::vector<QPointF> trail_;
  quint64 trailGeneration_ = 0;
};

}  // namespace kubrio::kitsim
