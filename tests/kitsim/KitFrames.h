#pragma once

// Whole kit frames (CRC included) for feeding the simulator, by what they say. No gtest here:
// the benchmarks use them too.

#include <QByteArray>

#include "link/KBrioLib.h"

namespace kubrio::test::kit {

inline QByteArray Built(uint8_t command, uint8_t sub, const link::Bytes& payload) {
  link::Frame frame{};
  link::BuildFrame(command, sub, payload.data(), static_cast<int>(payload.size()), frame);
  return QByteArray(reinterpret_cast<const char*>(frame.data()), link::kFrameSize);
}
inline QByteArray Context(uint8_t activity) {
  return Built(link::CMD_CONTEXT, link::CTX_SUB_SET, {activity});
}
inline QByteArray Mode(uint8_t mode) { return Built(link::CMD_CAR, link::CAR_SUB_MODE, {mode}); }
inline QByteArray CarStop() { return Built(link::CMD_CAR, link::CAR_SUB_STOP, {1}); }
inline QByteArray Drive(uint16_t move, uint16_t speed, uint16_t curve) {
  return Built(link::CMD_CAR, link::CAR_SUB_DRIVE, link::TPackCar{move, speed, curve}.ToBytes());
}
inline QByteArray Servo(uint8_t sub, int32_t claw, int32_t arm) {
  return Built(link::CMD_SERVO, sub, link::TPackServo{claw, arm}.ToBytes());
}
inline QByteArray LabEvent(uint8_t id, uint8_t device, uint16_t timeMs, uint16_t frequency) {
  return Built(link::CMD_LAB, link::LAB_SUB_EVENT,
               link::TLabEvent{id, device, 0, timeMs, frequency}.ToBytes());
}
inline QByteArray LabPlay(uint8_t mode) { return Built(link::CMD_LAB, link::LAB_SUB_PLAY, {mode}); }
inline QByteArray LabStop() { return Built(link::CMD_LAB, link::LAB_SUB_STOP, {1}); }
// The same frame with its CRC broken.
inline QByteArray BadCrc(QByteArray frame) {
  frame[link::kFrameSize - 1] = static_cast<char>(frame[link::kFrameSize - 1] ^ 0x5A);
  return frame;
}

}  // namespace kubrio::test::kit
