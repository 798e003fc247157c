// SPDX-License-Identifier: GPL-3.0-or-later
// Frames as the kit receives them: CRC-8 check values, the reference frames, payload limits.
#include <gtest/gtest.h>

#include <cstring>

#include "link/Crc8.h"
#include "link/Frame.h"

namespace kubrio::link {
namespace {

// Checks crc8 against known values, then buildFrame against whole frames written as hex text. A
// frame is twelve bytes: command, sub-command, nine payload bytes filled up with zeros, and in the
// last place the CRC of the first eleven. The packet types turn their fields into payload bytes,
// buildFrame wraps them, and hex turns the expected text into bytes to compare.
TEST(Crc8Test, CheckValues) {
  const uint8_t zeros[11] = {};
  struct Case {
    const uint8_t* bytes;
    size_t count;
    uint8_t crc;
  } cases[] = {
      {reinterpret_cast<const uint8_t*>("123456789"), 9, 0xA1},
      {reinterpret_cast<const uint8_t*>("abc"), 3, 0x42},
      {zeros, 11, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(crc8(c.bytes, c.count), c.crc);
}

// Digits must come in pairs: each pass takes two characters, so "6A" gives 0x6A, while a lone
// digit before the terminator would carry p past the end of the text.
Bytes hex(const char* text) {
  Bytes out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

struct FrameCase {
  const char* what;
  uint8_t cmd;
  uint8_t sub;
  Bytes payload;
  const char* wire;
};

// Two-byte fields go out high byte first: in the "lab event" case time 500 is 01 F4 and frequency
// 1000 is 03 E8.
Bytes Event(uint8_t id, uint8_t device, uint16_t time, uint16_t frequency) {
  LabEventPayload e;
  e.id = id;
  e.device = device;
  e.time = time;
  e.frequency = frequency;
  return e.toBytes();
}

TEST(FrameTest, ReferenceFrames) {
  const FrameCase cases[] = {
      {"announce explorer",
       CMD_CONTEXT,
       CTX_SUB_SET,
       {KBRIO_EXPLORADOR},
       "00 01 01 00 00 00 00 00 00 00 00 6A"},
      {"announce menu",
       CMD_CONTEXT,
       CTX_SUB_SET,
       {KBRIO_RESERVED},
       "00 01 00 00 00 00 00 00 00 00 00 CE"},
      {"car task stopped", CMD_CAR, CAR_SUB_STOP, {1}, "02 02 01 00 00 00 00 00 00 00 00 92"},
      {"drive forward", CMD_CAR, CAR_SUB_DRIVE, DrivePacket{2, 100, 100}.toBytes(),
       "02 00 02 00 64 00 64 00 00 00 00 30"},
      {"claw 90 arm 90", CMD_SERVO, SERVO_SUB_CLAW, ServoPacket{90, 90}.toBytes(),
       "01 00 5A 00 00 00 5A 00 00 00 00 91"},
      {"lab stop", CMD_LAB, LAB_SUB_STOP, {1}, "03 01 01 00 00 00 00 00 00 00 00 0C"},
      {"lab play once", CMD_LAB, LAB_SUB_PLAY, {2}, "03 02 02 00 00 00 00 00 00 00 00 B2"},
      {"lab event", CMD_LAB, LAB_SUB_EVENT, Event(1, 2, 500, 1000),
       "03 00 01 02 00 01 F4 03 E8 00 00 A0"},
  };
  for (const FrameCase& c : cases) {
    Frame f{};
    ASSERT_TRUE(buildFrame(c.cmd, c.sub, c.payload.data(), static_cast<int>(c.payload.size()), f))
        << c.what;
    EXPECT_EQ(Bytes(f.begin(), f.end()), hex(c.wire)) << c.what;
  }
}

TEST(FrameTest, PayloadLimits) {
  const Bytes nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Frame f{};
  ASSERT_TRUE(buildFrame(CMD_LAB, LAB_SUB_EVENT, nine.data(), 9, f));
  EXPECT_EQ(Bytes(f.begin() + 2, f.begin() + 11), nine);
  EXPECT_EQ(f[11], crc8(f.data(), 11));

  // The 0xEE filling shows whether a refused payload, one byte over the limit, still wrote to the
  // frame.
  Frame untouched;
  untouched.fill(0xEE);
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_FALSE(buildFrame(CMD_LAB, LAB_SUB_EVENT, ten.data(), 10, untouched));
  EXPECT_EQ(untouched[0], 0xEE);

  // f still holds 1 to 9 from the first build, so the zeros expected here also show that old
  // payload bytes are cleared. A null payload is accepted with a count of 0.
  ASSERT_TRUE(buildFrame(CMD_CAR, CAR_SUB_STOP, nullptr, 0, f));
  Bytes expected = hex("02 02 00 00 00 00 00 00 00 00 00");
  expected.push_back(crc8(expected.data(), 11));
  EXPECT_EQ(Bytes(f.begin(), f.end()), expected);
  ASSERT_TRUE(buildFrame(0, 0, nullptr, 0, f));
  EXPECT_EQ(Bytes(f.begin(), f.end()), Bytes(12, 0));
}

}  // namespace
}  // namespace kubrio::link
