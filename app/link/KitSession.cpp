#include "link/KitSession.h"

#include "link/FrameSender.h"

namespace kubrio::link {

TPackCar KitSession::PktCar() const {
  std::lock_guard lock(pktMutex_);
  return pktCar_;
}

void KitSession::SetPktCarCommand(uint16_t cmd) {
  std::lock_guard lock(pktMutex_);
  pktCar_.command = cmd;
}

void KitSession::SetPktCarSpeed(uint16_t speed) {
  std::lock_guard lock(pktMutex_);
  pktCar_.speed = speed;
}

void KitSession::SetPktCar(const TPackCar& packet) {
  std::lock_guard lock(pktMutex_);
  pktCar_ = packet;
}

bool KitSession::IsCarGroup(enKBrioContext c) {
  return c == KBRIO_EXPLORADOR || c == KBRIO_INTELIGENTE || c == KBRIO_SENSECAR ||
         c == KBRIO_LABMOTOR || c == KBRIO_LABPROG;
}

bool KitSession::IsLabGroup(enKBrioContext c) { return c == KBRIO_LABBUZZER || c == KBRIO_LABLED; }

void KitSession::SendCarPacket(FrameSender& sender) {
  Bytes bytes;
  {
    // One lock for the refresh and the encoding: the frame carries one consistent packet.
    std::lock_guard lock(pktMutex_);
    const enKBrioContext modulo = moduloAtivo;
    if (modulo == KBRIO_LABMOTOR) {
      if (TrackBarVelValue) pktCar_.speed = static_cast<uint16_t>(TrackBarVelValue());
    } else if (modulo != KBRIO_LABPROG) {
      if (TrackBarSpeedValue) pktCar_.speed = static_cast<uint16_t>(TrackBarSpeedValue());
      if (TrackBarCurveValue) pktCar_.curve = static_cast<uint16_t>(TrackBarCurveValue());
    }
    bytes = pktCar_.ToBytes();
  }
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
