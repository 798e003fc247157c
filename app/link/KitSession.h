// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "link/Frame.h"

namespace kubrio::link {

class FrameSender;

// Where the link to the kit stands. The Wi-Fi monitor reports the kit's network on the UI
// thread, where the window moves the state.
enum class LinkState : uint8_t {
  Down,    // not on the kit's network: nothing is sent, the control loop is stopped
  Up,      // the loop ticks and everything is sent
  Paused,  // still on the kit's network with the loop stopped (Back on the menu, before quitting)
};

// What the control loop ticks: the car controller and the lab player implement it, so the
// loop never needs to know either of them.
class TickTarget {
 public:
  virtual ~TickTarget() = default;
  virtual void update() = 0;
};

// The link's own state: the activity the user is in and the one last announced to the kit, the
// link state, the drive packet with its "due" flag, the programmed-car run flag and the two tick
// targets. Pages push into it (slider values, the drive command) and never get called back.
// What worker threads touch is atomic; the drive packet has its own lock so that every drive
// frame carries one consistent packet.
class KitSession {
 public:
  explicit KitSession(FrameSender& uiSender) : uiSender_(uiSender) {}

  FrameSender& uiSender() { return uiSender_; }

  // Written by the UI thread, read by the programmed-car worker when it sends.
  std::atomic<KitContext> activity{KBRIO_RESERVED};
  KitContext announced = KBRIO_RESERVED;  // control loop only
  std::atomic<bool> progCarRunning{false};

  // What the control loop ticks for the active group; owned by the pages.
  TickTarget* carTarget = nullptr;
  TickTarget* labTarget = nullptr;

  // Safe from any thread. The control loop moves the state (ControlLoop::setLinkState) so that
  // its timer follows.
  LinkState linkState() const { return linkState_; }
  void setLinkState(LinkState state) { linkState_ = state; }
  bool linkUp() const { return linkState_ != LinkState::Down; }
  bool loopRuns() const { return linkState_ == LinkState::Up; }

  // The sliders' values, pushed by the car screen whenever they change: the link never reads a
  // widget. Until pushed, the packet keeps its own speed and curve.
  void setDriveSliders(uint16_t speed, uint16_t curve);  // TrackBarSpeed, TrackBarCurve
  void setMotorSpeed(uint16_t speed);                    // TrackBarVel

  // The drive packet is shared with the programmed-car worker: touch it only through these.
  void setDriveCommand(uint16_t command);
  // The drive packet goes out at the next update step (a stop packet, a changed slider, the
  // start switch's re-arms); a sent packet is no longer due.
  void markDriveDue();
  bool driveDue() const;

  // UI thread: refreshes speed and curve from the sliders by the activity and sends the drive
  // packet through the UI sender when the link is up, then it is no longer due; otherwise the
  // packet stays due.
  void sendCarPacket();
  // The programmed-car run: sends this packet as it is (it becomes the drive packet) through the
  // run's own sender when the link is up; nothing is taken from the activity or the sliders.
  void sendCarPacket(FrameSender& sender, const DrivePacket& packet);

  // The update step of the active group: drive packet and car controller, or lab player.
  void updateActivity();

  static bool isCarGroup(KitContext c);
  static bool isLabGroup(KitContext c);

 private:
  void send(FrameSender& sender, const Bytes& bytes);

  FrameSender& uiSender_;
  std::atomic<LinkState> linkState_{LinkState::Down};
  mutable std::mutex pktMutex_;
  DrivePacket drivePacket_;
  bool driveDue_ = false;                                         // under pktMutex_
  std::optional<uint16_t> driveSpeed_, driveCurve_, motorSpeed_;  // under pktMutex_
};

}  // namespace kubrio::link
