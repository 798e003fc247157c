#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kubrio::link {

using Bytes = std::vector<uint8_t>;

// The activity the user is in; its value is what context frames carry.
enum KitContext : uint8_t {
  KBRIO_RESERVED = 0,
  KBRIO_EXPLORADOR = 1,
  KBRIO_INTELIGENTE = 2,
  KBRIO_SENSECAR = 3,
  KBRIO_LABMOTOR = 4,
  KBRIO_LABBUZZER = 5,
  KBRIO_LABLED = 6,
  KBRIO_LABPROG = 7,
};

// Command codes and their sub-codes.
inline constexpr uint8_t CMD_CONTEXT = 0;
inline constexpr uint8_t CTX_SUB_SET = 1;
inline constexpr uint8_t CMD_SERVO = 1;
inline constexpr uint8_t SERVO_SUB_CLAW = 0;
inline constexpr uint8_t SERVO_SUB_ARM = 1;
inline constexpr uint8_t CMD_CAR = 2;
inline constexpr uint8_t CAR_SUB_DRIVE = 0;
inline constexpr uint8_t CAR_SUB_MODE = 1;
inline constexpr uint8_t CAR_SUB_STOP = 2;
inline constexpr uint8_t CMD_LAB = 3;
inline constexpr uint8_t LAB_SUB_EVENT = 0;
inline constexpr uint8_t LAB_SUB_STOP = 1;
inline constexpr uint8_t LAB_SUB_PLAY = 2;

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
