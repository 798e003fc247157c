// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Frame.h"

#include <algorithm>

#include "link/Crc8.h"
#include "link/FrameSender.h"

namespace kubrio::link {

// Turns payload structs into wire bytes and wraps payloads in fixed 12-byte frames for a sender.
// Fields are split with shifts, so the host's byte order does not matter. sendFrameByte goes
// through sendFrame, which has buildFrame add the checksum before the sender gets the frame.
Bytes LabEventPayload::toBytes() const {
  return {id,
          device,
          state,
          static_cast<uint8_t>(time >> 8),
          static_cast<uint8_t>(time & 0xFF),
          static_cast<uint8_t>(frequency >> 8),
          static_cast<uint8_t>(frequency & 0xFF)};
}

Bytes DrivePacket::toBytes() const {
  return {static_cast<uint8_t>(command & 0xFF), static_cast<uint8_t>(command >> 8),
          static_cast<uint8_t>(speed & 0xFF),   static_cast<uint8_t>(speed >> 8),
          static_cast<uint8_t>(curve & 0xFF),   static_cast<uint8_t>(curve >> 8)};
}

Bytes ServoPacket::toBytes() const {
  Bytes out(8);
  // Unsigned copies keep the two's-complement bits for shifting: -2 leaves as FE FF FF FF.
  const auto v1 = static_cast<uint32_t>(val1);
  const auto v2 = static_cast<uint32_t>(val2);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(v1 >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(v2 >> (8 * i));
  }
  return out;
}

bool buildFrame(uint8_t command, uint8_t sub, const uint8_t* payload, int length, Frame& out) {
  if (length > kMaxPayload) return false;
  // Clearing first makes unused payload bytes zero, and the CRC covers them too; a full 9-byte
  // payload ends at byte 10, just before the CRC.
  out.fill(0);
  out[0] = command;
  out[1] = sub;
  if (length > 0 && payload != nullptr) std::copy_n(payload, length, out.begin() + 2);
  out[kFrameSize - 1] = crc8(out.data(), kFrameSize - 1);
  return true;
}

bool sendFrame(FrameSender& sender, uint8_t command, uint8_t sub, const Bytes& payload,
               int length) {
  // A length over 9 is left as it is so that buildFrame refuses it: with one byte given, length 5
  // becomes 1 but length 10 fails.
  if (length > static_cast<int>(payload.size()) && length <= kMaxPayload) {
    // A caller asking for more bytes than it gave would read past its buffer.
    length = static_cast<int>(payload.size());
  }
  Frame frame;
  if (!buildFrame(command, sub, payload.data(), length, frame)) return false;
  return sender.send(frame);
}

bool sendFrameByte(FrameSender& sender, uint8_t command, uint8_t sub, uint8_t value) {
  return sendFrame(sender, command, sub, Bytes{value}, 1);
}

}  // namespace kubrio::link
