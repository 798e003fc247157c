// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <random>

#include "fixtures/CaseName.h"
#include "link/Frame.h"
#include "link/FrameDecoder.h"

// Readable failure messages for QString comparisons.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kubrio::link {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the frames below can be written
// with spaces between the bytes.
QByteArray fromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }

// Goes through buildFrame, so the CRC matches whatever codes and payload are given, even unknown
// ones. Payload bytes that are not supplied end up zero: built(9, 0, {1, 2}) gives 09 00 01 02,
// seven zeros and the CRC 09.
QByteArray built(uint8_t command, uint8_t sub, const Bytes& payload) {
  Frame frame{};
  EXPECT_TRUE(buildFrame(command, sub, payload.data(), static_cast<int>(payload.size()), frame));
  // The length is passed explicitly because frames are full of zero bytes, and a conversion that
  // stops at the first zero would cut them short.
  return QByteArray(reinterpret_cast<const char*>(frame.data()), kFrameSize);
}

// One row of the decode tables: the raw datagram and the text the decoder must produce for it. An
// empty string is an expectation too: the decoder must then have nothing to say in that column.
struct DecodeCase {
  const char* title;
  QByteArray bytes;
  FrameVerdict verdict;
  // Command and sub-code joined by a slash. A code without a name appears as its number, as in
  // "cmd 9/sub 0", and a datagram of the wrong length has no kind at all.
  const char* kind;
  const char* fields;  // fieldsText(): names, values, units and value names
  const char* detail;  // detailText()
};

// Has to stay in the namespace of DecodeCase, because gtest finds PrintTo by argument-dependent
// lookup. Without it a failing row would be reported as a dump of the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.title; }

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Decodes the row's datagram once and compares each output with EXPECT, so one run shows all the
// columns that differ and not just the first.
TEST_P(DecodeTable, NamesFieldsAndVerdict) {
  const DecodeCase& c = GetParam();
  const DecodedFrame frame = decodeFrame(c.bytes);
  EXPECT_EQ(frame.verdict, c.verdict);
  EXPECT_EQ(frame.kindName(), QString::fromUtf8(c.kind));
  EXPECT_EQ(frame.fieldsText(), QString::fromUtf8(c.fields));
  // Converted from UTF-8 because some of the expected details hold accented letters.
  EXPECT_EQ(frame.detailText(), QString::fromUtf8(c.detail));
  // The decoder must hand back the datagram untouched, also when it rejects it.
  EXPECT_EQ(frame.bytes, c.bytes);
}

ServoPacket servo(int32_t claw, int32_t arm) { return ServoPacket{claw, arm}; }
// The state byte is fixed at zero, which is why the event rows built from this expect "state=0".
LabEventPayload Event(uint8_t id, uint8_t device, uint16_t time, uint16_t frequency) {
  return LabEventPayload{id, device, 0, time, frequency};
}

// These frames are spelled out byte by byte, CRC included, so they pin the wire format without
// relying on buildFrame. Byte order differs between payloads: a servo angle is four bytes with the
// lowest first (5A 00 00 00 is 90), while a lab event's time and frequency are two bytes with the
// highest first (01 F4 is 500, 03 E8 is 1000).
INSTANTIATE_TEST_SUITE_P(
    ExampleFrames, DecodeTable,
    ::testing::Values(
        DecodeCase{"announce explorer", fromHex("00 01 01 00 00 00 00 00 00 00 00 6A"),
                   FrameVerdict::Ok, "CMD_CONTEXT/CTX_SUB_SET", "activity=1 KBRIO_EXPLORADOR", ""},
        DecodeCase{"announce menu", fromHex("00 01 00 00 00 00 00 00 00 00 00 CE"),
                   FrameVerdict::Ok, "CMD_CONTEXT/CTX_SUB_SET", "activity=0 KBRIO_RESERVED", ""},
        DecodeCase{"car task stopped", fromHex("02 02 01 00 00 00 00 00 00 00 00 92"),
                   FrameVerdict::Ok, "CMD_CAR/CAR_SUB_STOP", "value=1", ""},
        DecodeCase{"drive forward", fromHex("02 00 02 00 64 00 64 00 00 00 00 30"),
                   FrameVerdict::Ok, "CMD_CAR/CAR_SUB_DRIVE", "move=2 FRENTE  speed=100  curve=100",
                   ""},
        DecodeCase{"claw 90 arm 90", fromHex("01 00 5A 00 00 00 5A 00 00 00 00 91"),
                   FrameVerdict::Ok, "CMD_SERVO/SERVO_SUB_CLAW", "claw=90  arm=90", ""},
        DecodeCase{"lab stop", fromHex("03 01 01 00 00 00 00 00 00 00 00 0C"), FrameVerdict::Ok,
                   "CMD_LAB/LAB_SUB_STOP", "mode=1 MLAB_MODE_STOP", ""},
        DecodeCase{"lab play once", fromHex("03 02 02 00 00 00 00 00 00 00 00 B2"),
                   FrameVerdict::Ok, "CMD_LAB/LAB_SUB_PLAY", "mode=2 MLAB_MODE_PLAY_ONCE", ""},
        DecodeCase{"lab event buzzer", fromHex("03 00 01 02 00 01 F4 03 E8 00 00 A0"),
                   FrameVerdict::Ok, "CMD_LAB/LAB_SUB_EVENT",
                   "id=1  device=2 buzzer  state=0  time=500ms  frequency=1000Hz", ""}),
    [](const auto& info) { return test::caseName(info.param.title); });

// Here builder and decoder are checked against each other, with values the literal frames lack: a
// negative angle, one too large for 16 bits (70000), and a speed and curve that differ, so a swap
// would show. For an LED the frequency is a code, 3 meaning 1,5Hz and 16 steadily on, whereas for
// the buzzer it is in Hz. The last three rows show that an odd value or stray trailing bytes fill
// the detail text but leave the verdict Ok.
INSTANTIATE_TEST_SUITE_P(
    EachKindBuilt, DecodeTable,
    ::testing::Values(
        DecodeCase{"arm changed, negative claw",
                   built(CMD_SERVO, SERVO_SUB_ARM, servo(-5, 70000).toBytes()), FrameVerdict::Ok,
                   "CMD_SERVO/SERVO_SUB_ARM", "claw=-5  arm=70000", ""},
        DecodeCase{"car mode intelligent", built(CMD_CAR, CAR_SUB_MODE, {9}), FrameVerdict::Ok,
                   "CMD_CAR/CAR_SUB_MODE", "mode=9 MCAR_MODE_INTELLIGENT", ""},
        DecodeCase{"drive back-right slow",
                   built(CMD_CAR, CAR_SUB_DRIVE, DrivePacket{4, 5, 200}.toBytes()),
                   FrameVerdict::Ok, "CMD_CAR/CAR_SUB_DRIVE",
                   "move=4 TRAS_DIREITA  speed=5  curve=200", ""},
        DecodeCase{"lab play loop", built(CMD_LAB, LAB_SUB_PLAY, {3}), FrameVerdict::Ok,
                   "CMD_LAB/LAB_SUB_PLAY", "mode=3 MLAB_MODE_PLAY_LOOP", ""},
        DecodeCase{"green LED blinking",
                   built(CMD_LAB, LAB_SUB_EVENT, Event(4, 5, 1500, 3).toBytes()), FrameVerdict::Ok,
                   "CMD_LAB/LAB_SUB_EVENT",
                   "id=4  device=5 LED verde  state=0  time=1500ms  frequency=3 1,5Hz", ""},
        DecodeCase{"yellow LED steady",
                   built(CMD_LAB, LAB_SUB_EVENT, Event(2, 4, 10, 16).toBytes()), FrameVerdict::Ok,
                   "CMD_LAB/LAB_SUB_EVENT",
                   "id=2  device=4 LED amarelo  state=0  time=10ms  frequency=16 ON", ""},
        DecodeCase{"activity without a name", built(CMD_CONTEXT, CTX_SUB_SET, {9}),
                   FrameVerdict::Ok, "CMD_CONTEXT/CTX_SUB_SET", "activity=9",
                   "activity=9 sem nome conhecido"},
        DecodeCase{"lab play with a stop value", built(CMD_LAB, LAB_SUB_PLAY, {1}),
                   FrameVerdict::Ok, "CMD_LAB/LAB_SUB_PLAY", "mode=1 MLAB_MODE_STOP",
                   "valor 1, esperado 2 ou 3"},
        DecodeCase{"bytes after the payload", built(CMD_CAR, CAR_SUB_STOP, {1, 0, 7}),
                   FrameVerdict::Ok, "CMD_CAR/CAR_SUB_STOP", "value=1",
                   "bytes após os dados não são zero"}),
    [](const auto& info) { return test::caseName(info.param.title); });

// The length is judged first: with any other size than 12 no kind or fields are claimed. A bad CRC
// still gets its fields decoded, so the reader sees what the frame said beside the expected
// checksum. The unknown codes come from built() with a correct CRC, otherwise these rows could end
// in BadCrc instead. A known command keeps its name even when its sub-code has none.
INSTANTIATE_TEST_SUITE_P(
    Faults, DecodeTable,
    ::testing::Values(DecodeCase{"empty datagram", QByteArray(), FrameVerdict::WrongLength, "", "",
                                 "0 bytes, esperados 12"},
                      DecodeCase{"11 bytes", fromHex("00 01 01 00 00 00 00 00 00 00 00"),
                                 FrameVerdict::WrongLength, "", "",
                                 "11 bytes, esperados 12; 00 01 01 00 00 00 00 00 00 00 00"},
                      DecodeCase{"13 bytes", fromHex("00 01 01 00 00 00 00 00 00 00 00 6A 00"),
                                 FrameVerdict::WrongLength, "", "",
                                 "13 bytes, esperados 12; 00 01 01 00 00 00 00 00 00 00 00 6A 00"},
                      DecodeCase{"bad CRC still shows what it claims",
                                 fromHex("00 01 01 00 00 00 00 00 00 00 00 6B"),
                                 FrameVerdict::BadCrc, "CMD_CONTEXT/CTX_SUB_SET",
                                 "activity=1 KBRIO_EXPLORADOR", "CRC 0x6B, esperado 0x6A"},
                      DecodeCase{"unknown command", built(9, 0, {1, 2}),
                                 FrameVerdict::UnknownCommand, "cmd 9/sub 0", "",
                                 "09 00 01 02 00 00 00 00 00 00 00 09"},
                      DecodeCase{"unknown sub-code", built(CMD_CAR, 7, {}),
                                 FrameVerdict::UnknownCommand, "CMD_CAR/sub 7", "",
                                 "02 07 00 00 00 00 00 00 00 00 00 EB"}),
    [](const auto& info) { return test::caseName(info.param.title); });

// Covers the ways other code reads a decoded frame: lookup by field name, the one-line text and
// the JSON object.
TEST(FrameDecoder, FieldLookupAndJsonForm) {
  const DecodedFrame frame = decodeFrame(fromHex("02 00 02 00 64 00 64 00 00 00 00 30"));
  EXPECT_EQ(frame.value(u"move"), 2);
  EXPECT_EQ(frame.field(u"move")->label, QStringLiteral("FRENTE"));
  EXPECT_EQ(frame.value(u"curve"), 100);
  // A field that belongs to another kind of frame gives an empty optional, not zero, since zero is
  // a legitimate value.
  EXPECT_FALSE(frame.value(u"claw").has_value());
  // The parts are joined by two spaces, and an empty detail must not leave a separator at the end.
  EXPECT_EQ(frame.toText(),
            QStringLiteral("OK  CMD_CAR/CAR_SUB_DRIVE  move=2 FRENTE  speed=100  curve=100"));

  // Numbers and their names are kept apart in the JSON: "fields" holds move as 2, "labels" holds
  // it as FRENTE.
  const QJsonObject json = frame.toJson();
  EXPECT_EQ(json[u"verdict"].toString(), QStringLiteral("ok"));
  EXPECT_EQ(json[u"kind"].toString(), QStringLiteral("CMD_CAR/CAR_SUB_DRIVE"));
  EXPECT_EQ(json[u"command_name"].toString(), QStringLiteral("CMD_CAR"));
  EXPECT_EQ(json[u"sub_name"].toString(), QStringLiteral("CAR_SUB_DRIVE"));
  EXPECT_EQ(json[u"crc"].toInt(), 0x30);
  EXPECT_EQ(json[u"fields"][u"speed"].toInt(), 100);
  EXPECT_EQ(json[u"labels"][u"move"].toString(), QStringLiteral("FRENTE"));
  EXPECT_EQ(json[u"bytes"].toString(), QStringLiteral("02 00 02 00 64 00 64 00 00 00 00 30"));

  // Three bytes of 01 do have a first byte, but a datagram of the wrong length must not have it
  // reported as a command.
  const QJsonObject bad = decodeFrame(QByteArray(3, '\x01')).toJson();
  EXPECT_EQ(bad[u"verdict"].toString(), QStringLiteral("wrong_length"));
  EXPECT_EQ(bad[u"length"].toInt(), 3);
  // Tested with contains() because toInt() on a missing key returns 0, which is also the code of
  // CMD_CONTEXT.
  EXPECT_FALSE(bad.contains(u"command"));
}

// Short datagrams of the wrong length are listed byte by byte in the detail. At three characters a
// byte this one would take about 196,000, so the listing has to be cut, while the JSON still
// reports the true length.
TEST(FrameDecoder, HugeDatagramKeepsOneShortLine) {
  const DecodedFrame frame = decodeFrame(QByteArray(65507, '\xFF'));
  EXPECT_EQ(frame.verdict, FrameVerdict::WrongLength);
  EXPECT_LT(frame.toText().size(), 200);
  EXPECT_EQ(frame.toJson()[u"length"].toInt(), 65507);
}

// Random datagrams of any size, and random 12-byte frames given a valid CRC so that every payload
// decoder sees arbitrary values.
TEST(FrameDecoder, RandomDatagramsNeverBreakIt) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(20240601);
  // Drawn as int and cast later, because the standard does not allow character types in
  // uniform_int_distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  // The range includes 0, the empty datagram, and also 12, the size of a real frame.
  std::uniform_int_distribution<int> size(0, 40);
  for (int i = 0; i < 4000; ++i) {
    const bool frameShaped = i % 2 == 0;
    QByteArray data(frameShaped ? kFrameSize : size(random), '\0');
    for (char& b : data) b = static_cast<char>(byte(random));
    if (frameShaped) {
      // Gives 0 to 4: the four commands from context to lab, plus 4, which is unknown.
      data[0] = static_cast<char>(byte(random) % 5);  // mostly known commands
      Frame frame{};
      // The payload is read straight from data, so the result goes to a separate frame and data is
      // replaced only after the call.
      buildFrame(static_cast<uint8_t>(data[0]), static_cast<uint8_t>(data[1] % 4),
                 reinterpret_cast<const uint8_t*>(data.constData()) + 2, kMaxPayload, frame);
      data = QByteArray(reinterpret_cast<const char*>(frame.data()), kFrameSize);
    }
    const DecodedFrame decoded = decodeFrame(data);
    ASSERT_FALSE(decoded.toText().isEmpty());
    ASSERT_FALSE(decoded.toJson().isEmpty());
    // Random bytes that happen to be 12 long match neither branch: their CRC may be right or
    // wrong, so no verdict can be demanded of them.
    if (data.size() != kFrameSize) {
      ASSERT_EQ(decoded.verdict, FrameVerdict::WrongLength);
    } else if (frameShaped) {
      ASSERT_NE(decoded.verdict, FrameVerdict::BadCrc);
      ASSERT_NE(decoded.verdict, FrameVerdict::WrongLength);
      // With length and CRC settled, the codes alone decide: a frame is ok exactly when its
      // sub-code has a name, whatever values its payload holds.
      ASSERT_EQ(decoded.ok(), !decoded.subName.isEmpty()) << decoded.toText().toStdString();
    }
  }
}

}  // namespace
}  // namespace kubrio::link
