#include "link/KitSession.h"

#include "link/FrameSender.h"

namespace kubrio::link {

void KitSession::SetPktCarCommand(uint16_t cmd) {
  std::lock_guard lock(pktMutex_);
  pktCar_.command = cmd;
}

void KitSession::SetDriveSliders(uint16_t speed, uint16_t curve) {
  std::lock_guard lock(pktMutex_);
  driveSpeed_ = speed;
  driveCurve_ = curve;
}

void KitSession::SetMotorSpeed(uint16_t speed) {
  std::lock_guard lock(pktMutex_);
  motorSpeed_ = speed;
}

bool KitSession::IsCarGroup(enKBrioContext c) {
  return c == KBRIO_EXPLORADOR || c == KBRIO_INTELIGENTE || c == KBRIO_SENSECAR ||
         c == KBRIO_LABMOTOR || c == KBRIO_LABPROG;
}

bool KitSession::IsLabGroup(enKBrioContext c) { return c == KBRIO_LABBUZZER || c == KBRIO_LABLED; }

void KitSession::SendCarPacket() {
  Bytes bytes;
  {
    // One lock for the refresh and the encoding: the frame carries one consistent packet.
    std::lock_guard lock(pktMutex_);
    const enKBrioContext modulo = moduloAtivo;
    if (modulo == KBRIO_LABMOTOR) {
      if (motorSpeed_) pktCar_.speed = *motorSpeed_;
    } else if (modulo != KBRIO_LABPROG) {
      if (driveSpeed_) pktCar_.speed = *driveSpeed_;
      if (driveCurve_) pktCar_.curve = *driveCurve_;
    }
    bytes = pktCar_.ToBytes();
  }
  Send(uiSender_, bytes);
}

void KitSession::SendCarPacket(FrameSender& sender, const TPackCar& packet) {
  {
    std::lock_guard lock(pktMutex_);
    pktCar_ = packet;
  }
  Send(sender, packet.ToBytes());
}

void KitSession::Send(FrameSender& sender, const Bytes& bytes) {
  if (EspState == ESP_IS_CONNECTED && SendCmd) {
    SendFrame(sender, CMD_CAR, CAR_SUB_DRIVE, bytes, 6);
    UpdateCar = false;
  }
}

void KitSession::UpdateActivity() {
  if (IsCarGroup(moduloAtivo)) {
    if (UpdateCar) SendCarPacket();
    if (Car) Car->Update();
  } else if (IsLabGroup(moduloAtivo)) {
    if (Labs) Labs->Update();
  }
}

}  // namespace kubrio::link
