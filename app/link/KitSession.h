#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "link/Frame.h"

namespace kubrio::link {

class FrameSender;

enum ModuleState : uint8_t { ESP_IS_NOT_CONNECTED = 0, ESP_IS_CONNECTED = 1 };

// What the control loop ticks: the car controller and the lab player implement it, so the
// loop never needs to know either of them.
class TickTarget {
 public:
  virtual ~TickTarget() = default;
  virtual void update() = 0;
};

// The main screen's shared fields, under their own names, with the operations that several
// subsystems call. Fields touched from worker threads are atomic; pktCar has its own lock so
// that every drive frame carries one consistent packet.
class KitSession {
 public:
  explicit KitSession(FrameSender& uiSender) : uiSender_(uiSender) {}

  FrameSender& uiSender() { return uiSender_; }

  // Written by the UI thread, read by the programmed-car worker when it sends.
  std::atomic<KitContext> moduloAtivo{KBRIO_RESERVED};
  KitContext context = KBRIO_RESERVED;
  int carType = 0;  // MenuEntry of the last car activity entered
  std::atomic<bool> SendCmd{false};
  std::atomic<ModuleState> EspState{ESP_IS_NOT_CONNECTED};
  std::atomic<bool> ThESPCtlRun{false};
  std::atomic<bool> UpdateCar{false};
  uint8_t command = 0;
  uint8_t last_command = 0;
  uint8_t KeyCarMove = 0;
  bool CarCtrlTouch = false;
  std::atomic<bool> FlagPlayAll{false};
  double cpu_time_used = 0;
  bool LabMotUpdate = false;
  bool LabMotSentido = false;

  // Current car controller and lab player, owned by the main screen.
  TickTarget* car = nullptr;
  TickTarget* Labs = nullptr;

  // The sliders' values, pushed by the car screen whenever they change: the link never reads a
  // widget. Until pushed, the packet keeps its own speed and curve.
  void setDriveSliders(uint16_t speed, uint16_t curve);  // TrackBarSpeed, TrackBarCurve
  void setMotorSpeed(uint16_t speed);                    // TrackBarVel

  // pktCar is shared with the programmed-car worker: touch it only through these.
  void setPktCarCommand(uint16_t command);

  // UI thread: refreshes speed and curve from the sliders by the activity and sends the drive
  // packet through the UI sender when the link is up, then clears UpdateCar; otherwise the
  // packet stays due.
  void sendCarPacket();
  // The programmed-car run: sends this packet as it is (it becomes pktCar) through the run's own
  // sender when the link is up; nothing is taken from the activity or the sliders.
  void sendCarPacket(FrameSender& sender, const DrivePacket& packet);

  // The update step of the active group: drive packet and car controller, or lab player.
  void updateActivity();

  static bool isCarGroup(KitContext c);
  static bool isLabGroup(KitContext c);

 private:
  void send(FrameSender& sender, const Bytes& bytes);

  FrameSender& uiSender_;
  mutable std::mutex pktMutex_;
  DrivePacket pktCar_;
  std::optional<uint16_t> driveSpeed_, driveCurve_, motorSpeed_;  // under pktMutex_
};

}  // namespace kubrio::link
