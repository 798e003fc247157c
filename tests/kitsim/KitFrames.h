// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole kit frames (CRC included) for feeding the simulator, by what they say. No gtest here:
// the benchmarks use them too.

#include <QByteArray>

#include "link/Frame.h"

namespace kubrio::test::kit {

// The payload has to fit between the two code bytes and the CRC.
inline QByteArray built(uint8_t command, uint8_t sub, const link::Bytes& payload) {
  link::Frame frame{};
  link::buildFrame(command, sub, payload.data(), static_cast<int>(payload.size()), frame);
  return QByteArray(reinterpret_cast<const char*>(frame.data()), link::kFrameSize);
}
inline QByteArray context(uint8_t activity) {
  return built(link::CMD_CONTEXT, link::CTX_SUB_SET, {activity});
}
inline QByteArray mode(uint8_t mode) { return built(link::CMD_CAR, link::CAR_SUB_MODE, {mode}); }
inline QByteArray carStop() { return built(link::CMD_CAR, link::CAR_SUB_STOP, {1}); }
inline QByteArray drive(uint16_t move, uint16_t speed, uint16_t curve) {
  return built(link::CMD_CAR, link::CAR_SUB_DRIVE, link::DrivePacket{move, speed, curve}.toBytes());
}
// Both angles travel in each frame; sub says which one is meant.
inline QByteArray servo(uint8_t sub, int32_t claw, int32_t arm) {
  return built(link::CMD_SERVO, sub, link::ServoPacket{claw, arm}.toBytes());
}
inline QByteArray LabEvent(uint8_t id, uint8_t device, uint16_t timeMs, uint16_t frequency) {
  return built(link::CMD_LAB, link::LAB_SUB_EVENT,
               link::LabEventPayload{id, device, 0, timeMs, frequency}.toBytes());
}
inline QByteArray labPlay(uint8_t mode) { return built(link::CMD_LAB, link::LAB_SUB_PLAY, {mode}); }
inline QByteArray labStop() { return built(link::CMD_LAB, link::LAB_SUB_STOP, {1}); }
// The same frame with its CRC broken.
inline QByteArray badCrc(QByteArray frame) {
  // XOR with a non-zero value changes the byte whatever it was, for example 0x6A to 0x30. The
  // caller's frame is untouched, being passed by value.
  frame[link::kFrameSize - 1] = static_cast<char>(frame[link::kFrameSize - 1] ^ 0x5A);
  return frame;
}

}  // namespace kubrio::test::kit
