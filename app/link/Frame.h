// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/KitVocabulary.h"

namespace kubrio::link {

using Bytes = std::vector<uint8_t>;

inline constexpr int kFrameSize = 12;
inline constexpr int kMaxPayload = 9;
using Frame = std::array<uint8_t, kFrameSize>;

// Lab event; its 16-bit fields travel high byte first.
struct LabEventPayload {
  uint8_t id = 0;
  uint8_t device = 0;
  uint8_t state = 0;
  uint16_t time = 0;
  uint16_t frequency = 0;
  Bytes toBytes() const;
};

// Drive packet; little-endian on the wire.
struct DrivePacket {
  uint16_t command = 0;
  uint16_t speed = 0;
  uint16_t curve = 0;
  Bytes toBytes() const;
};

// Servo targets: val1 claw, val2 arm; little-endian on the wire.
struct ServoPacket {
  int32_t val1 = 0;
  int32_t val2 = 0;
  Bytes toBytes() const;
};

// Builds a whole frame: command, sub-code, payload (zero-filled), CRC-8 of bytes 0..10.
// Returns false (frame untouched) when the payload is longer than 9 bytes.
bool buildFrame(uint8_t command, uint8_t sub, const uint8_t* payload, int length, Frame& out);

class FrameSender;

// Sends one frame through a sender, which owns the pacing. False when the payload is too long
// or the sender could not send; the result is advisory, as no caller retries.
bool sendFrame(FrameSender& sender, uint8_t command, uint8_t sub, const Bytes& payload, int length);
bool sendFrameByte(FrameSender& sender, uint8_t command, uint8_t sub, uint8_t value);

}  // namespace kubrio::link
