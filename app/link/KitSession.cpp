// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/KitSession.h"

#include "link/FrameSender.h"

namespace kubrio::link {

// Keeps the drive packet and decides when it goes out to the kit. Setters store slider values and
// the command under pktMutex_; updateActivity() sends the packet when it is due and then updates
// the active group's target. Both sendCarPacket() forms end in send(), which clears the due flag.
void KitSession::setDriveCommand(uint16_t command) {
  std::lock_guard lock(pktMutex_);
  drivePacket_.command = command;
}

void KitSession::markDriveDue() {
  std::lock_guard lock(pktMutex_);
  driveDue_ = true;
}

bool KitSession::driveDue() const {
  std::lock_guard lock(pktMutex_);
  return driveDue_;
}

void KitSession::setDriveSliders(uint16_t speed, uint16_t curve) {
  std::lock_guard lock(pktMutex_);
  driveSpeed_ = speed;
  driveCurve_ = curve;
}

void KitSession::setMotorSpeed(uint16_t speed) {
  std::lock_guard lock(pktMutex_);
  motorSpeed_ = speed;
}

bool KitSession::isCarGroup(KitContext c) {
  return c == KBRIO_EXPLORADOR || c == KBRIO_INTELIGENTE || c == KBRIO_SENSECAR ||
         c == KBRIO_LABMOTOR || c == KBRIO_LABPROG;
}

bool KitSession::isLabGroup(KitContext c) { return c == KBRIO_LABBUZZER || c == KBRIO_LABLED; }

void KitSession::sendCarPacket() {
  Bytes bytes;
  {
    // One lock for the refresh and the encoding: the frame carries one consistent packet.
    std::lock_guard lock(pktMutex_);
    const KitContext current = activity;
    // LABMOTOR takes its speed from its own slider and leaves the curve alone; LABPROG keeps the
    // packet untouched.
    if (current == KBRIO_LABMOTOR) {
      if (motorSpeed_) drivePacket_.speed = *motorSpeed_;
    } else if (current != KBRIO_LABPROG) {
      if (driveSpeed_) drivePacket_.speed = *driveSpeed_;
      if (driveCurve_) drivePacket_.curve = *driveCurve_;
    }
    bytes = drivePacket_.toBytes();
  }
  // Called after the lock is released, since send() locks pktMutex_ again and std::mutex is not
  // recursive.
  send(uiSender_, bytes);
}

void KitSession::sendCarPacket(FrameSender& sender, const DrivePacket& packet) {
  {
    std::lock_guard lock(pktMutex_);
    drivePacket_ = packet;
  }
  send(sender, packet.toBytes());
}

void KitSession::send(FrameSender& sender, const Bytes& bytes) {
  // With the link down the frame is dropped and driveDue_ keeps its value; Paused still counts as
  // up.
  if (linkUp()) {
    sendFrame(sender, CMD_CAR, CAR_SUB_DRIVE, bytes, 6);
    std::lock_guard lock(pktMutex_);
    driveDue_ = false;
  }
}

void KitSession::updateActivity() {
  if (isCarGroup(activity)) {
    if (driveDue()) sendCarPacket();
    if (carTarget) carTarget->update();
  } else if (isLabGroup(activity)) {
    if (labTarget) labTarget->update();
  }
}

}  // namespace kubrio::link
