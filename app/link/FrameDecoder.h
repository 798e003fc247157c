// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kubrio::link {

// What a received datagram is worth, checked in this order.
enum class FrameVerdict {
  Ok,
  WrongLength,     // not exactly 12 bytes
  BadCrc,          // byte 11 is not the CRC-8 of bytes 0..10
  UnknownCommand,  // command or sub-code outside the frame table
};

// "ok", "wrong_length", "bad_crc", "unknown_command": stable keys for JSON and scripts.
QString frameVerdictKey(FrameVerdict verdict);

struct FrameField {
  QString name;  // "move", "speed", "device", ...
  qint64 value = 0;
  QString label;  // what the value means when it has a name ("FRENTE", "LED vermelho"), else empty
  QString unit;   // "ms", "Hz" or empty
};

struct DecodedFrame {
  FrameVerdict verdict = FrameVerdict::WrongLength;
  QByteArray bytes;     // the datagram as received
  int command = -1;     // byte 0; -1 when the datagram is not a frame
  int sub = -1;         // byte 1
  QString commandName;  // "CMD_CAR"; empty when the code is unknown
  QString subName;      // "CAR_SUB_DRIVE"; empty when unknown
  int crcReceived = -1;
  int crcExpected = -1;
  // Payload fields in wire order. Also filled for a frame with a bad CRC, to show what it claims.
  std::vector<FrameField> fields;
  // Oddities that leave the frame valid: a value without a name, non-zero bytes after the payload.
  QStringList notes;

  bool ok() const { return verdict == FrameVerdict::Ok; }
  // "CMD_CAR/CAR_SUB_DRIVE"; unknown codes as numbers ("CMD_CAR/sub 7", "cmd 9/sub 0");
  // empty when the datagram is not 12 bytes long.
  QString kindName() const;
  const FrameField* field(QStringView name) const;
  std::optional<qint64> value(QStringView name) const;

  // Portuguese verdict for people: "OK", "TAMANHO ERRADO", "CRC ERRADO", "COMANDO DESCONHECIDO".
  QString verdictText() const;
  // "move=2 FRENTE  speed=100  curve=100".
  QString fieldsText() const;
  // Why the frame is not OK, plus its notes ("CRC 0x00, esperado 0x6A"); empty for a clean frame.
  QString detailText() const;
  // One line: verdict, kind, fields, detail.
  QString toText() const;
  // {"verdict","length","bytes","command","sub","command_name","sub_name","kind","crc",
  //  "crc_expected","fields":{name:value},"labels":{name:label},"notes":[...]}
  QJsonObject toJson() const;
};

// Decodes any bytes; never throws.
DecodedFrame decodeFrame(const uint8_t* data, std::size_t size);
DecodedFrame decodeFrame(const QByteArray& datagram);

// Names of the kit's values as the frames carry them ("KBRIO_EXPLORADOR", "MCAR_MODE_STOP",
// "FRENTE", "MLAB_MODE_PLAY_ONCE", "LED vermelho"); empty for a value without a name.
QString activityName(qint64 value);
QString carModeName(qint64 value);
QString moveName(qint64 value);
QString labModeName(qint64 value);
QString deviceName(qint64 value);

// What an LED does for a lab event's blink code: 0 off, 1..15 blinking, 16 and above steadily on.
struct LedBlink {
  bool lit = false;  // on at all
  double hz = 0;     // blink rate; 0 when off or steady
};
LedBlink ledBlinkFor(qint64 code);

// Bytes as "00 01 6A", cut after maxBytes with "…" so that a huge datagram stays one short line.
QString hexBytes(const QByteArray& bytes, int maxBytes = 32);

}  // namespace kubrio::link
