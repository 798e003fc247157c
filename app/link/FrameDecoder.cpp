// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameDecoder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <algorithm>
#include <array>
#include <span>

#include "link/Crc8.h"
#include "link/Frame.h"
#include "link/KitVocabulary.h"

namespace kubrio::link {
namespace {

// Turns a raw datagram into a DecodedFrame and renders that as text or JSON. decodeFrame checks
// the size, looks up command and sub-code in kFrameTable, and lets the row's decoder append fields
// and notes before the CRC settles the verdict. Value names come from tables indexed by the value
// itself, and a value outside its table yields an empty name, which becomes a note and leaves the
// verdict alone. The text and JSON methods read just the stored result, so they work for rejected
// datagrams too.
QString nameAt(std::span<const char* const> names, qint64 value) {
  if (value < 0 || value >= static_cast<qint64>(names.size())) return {};
  return QString::fromUtf8(names[static_cast<std::size_t>(value)]);
}

// The bytes are promoted to int before the shift, so no bits are lost: 2C 01 is 300 read by le16
// and 11265 read by be16.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Assembled unsigned so that a high top byte does not shift into a sign bit; the final cast brings
// negatives back, FE FF FF FF being -2.
int32_t le32(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

// The label the LED editor shows for a blink code, with a Portuguese decimal comma.
QString ledBlinkLabel(qint64 code) {
  const LedBlink blink = ledBlinkFor(code);
  if (!blink.lit) return QStringLiteral("OFF");
  // A rate of 0 on a lit LED means steady, so this must come after the unlit case, whose rate is 0
  // as well.
  if (blink.hz == 0) return QStringLiteral("ON");
  // QString::number writes a point whatever the locale, so the replacement is reliable: code 9 is
  // 4.5 and reads "4,5Hz".
  return QString::number(blink.hz, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
         QStringLiteral("Hz");
}

void add(DecodedFrame& f, const char* name, qint64 value, QString label = {}, QString unit = {}) {
  f.fields.push_back({QString::fromUtf8(name), value, std::move(label), std::move(unit)});
}

// A field whose value should have a name: an unnamed one is kept and noted.
void addNamed(DecodedFrame& f, const char* name, qint64 value, QString label) {
  if (label.isEmpty()) {
    f.notes << QCoreApplication::translate("FrameDecoder", "%1=%2 sem nome conhecido")
                   .arg(QString::fromUtf8(name))
                   .arg(value);
  }
  add(f, name, value, std::move(label));
}

// Adds a note when the value is not in the list and leaves the verdict as it is; a lab play with
// mode 1 gives "valor 1, esperado 2 ou 3".
void expectOneOf(DecodedFrame& f, qint64 value, std::initializer_list<qint64> allowed) {
  for (qint64 a : allowed) {
    if (value == a) return;
  }
  QStringList texts;
  for (qint64 a : allowed) texts << QString::number(a);
  f.notes << QCoreApplication::translate("FrameDecoder", "valor %1, esperado %2")
                 .arg(value)
                 .arg(texts.join(QCoreApplication::translate("FrameDecoder", " ou ")));
}

void decodeContext(const uint8_t* p, DecodedFrame& f) {
  addNamed(f, "activity", p[0], activityName(p[0]));
}

// Serves both servo sub-codes, as either frame carries both targets; which one was meant shows in
// the sub-code's name alone.
void decodeServo(const uint8_t* p, DecodedFrame& f) {
  add(f, "claw", le32(p));
  add(f, "arm", le32(p + 4));
}

void decodeDrive(const uint8_t* p, DecodedFrame& f) {
  const uint16_t move = le16(p);
  addNamed(f, "move", move, moveName(move));
  add(f, "speed", le16(p + 2));
  add(f, "curve", le16(p + 4));
}

void decodeCarMode(const uint8_t* p, DecodedFrame& f) {
  addNamed(f, "mode", p[0], carModeName(p[0]));
}

void decodeCarStop(const uint8_t* p, DecodedFrame& f) {
  add(f, "value", p[0]);
  expectOneOf(f, p[0], {1});
}

void decodeLabEvent(const uint8_t* p, DecodedFrame& f) {
  add(f, "id", p[0]);
  addNamed(f, "device", p[1], deviceName(p[1]));
  add(f, "state", p[2]);
  // These two fields are high byte first, unlike the drive and servo values: 01 F4 is 500 ms.
  add(f, "time", be16(p + 3), {}, QStringLiteral("ms"));
  const uint16_t frequency = be16(p + 5);
  // The same two bytes are a pitch for the buzzer and a blink code for other devices, so the
  // device decides how they are shown. A device without a name takes the blink branch.
  if (p[1] == kDeviceBuzzer) {
    add(f, "frequency", frequency, {}, QStringLiteral("Hz"));
  } else {
    add(f, "frequency", frequency, ledBlinkLabel(frequency));
  }
}

void decodeLabMode(const uint8_t* p, DecodedFrame& f) {
  addNamed(f, "mode", p[0], labModeName(p[0]));
}

// A mode can have a name and still be out of place in a stop frame, hence the second check; a
// value that fails both gets two notes.
void decodeLabStop(const uint8_t* p, DecodedFrame& f) {
  decodeLabMode(p, f);
  expectOneOf(f, p[0], {1});
}

void decodeLabPlay(const uint8_t* p, DecodedFrame& f) {
  decodeLabMode(p, f);
  expectOneOf(f, p[0], {2, 3});
}

// One row of the frame table. payloadLength must match what decode reads, since decodeFrame
// expects zeros from there to the end of the payload; decode gets the payload without its length
// and must stay within its 9 bytes.
struct FrameKind {
  uint8_t command;
  uint8_t sub;
  const char* commandName;
  const char* subName;
  int payloadLength;
  void (*decode)(const uint8_t* payload, DecodedFrame& out);
};

// The count must equal the rows given: a larger one would add a zeroed row whose decode pointer is
// null. Rows that share a command repeat its name, as commandName takes the first match.
constexpr std::array<FrameKind, 9> kFrameTable = {{
    {CMD_CONTEXT, CTX_SUB_SET, "CMD_CONTEXT", "CTX_SUB_SET", 1, decodeContext},
    {CMD_SERVO, SERVO_SUB_CLAW, "CMD_SERVO", "SERVO_SUB_CLAW", 8, decodeServo},
    {CMD_SERVO, SERVO_SUB_ARM, "CMD_SERVO", "SERVO_SUB_ARM", 8, decodeServo},
    {CMD_CAR, CAR_SUB_DRIVE, "CMD_CAR", "CAR_SUB_DRIVE", 6, decodeDrive},
    {CMD_CAR, CAR_SUB_MODE, "CMD_CAR", "CAR_SUB_MODE", 1, decodeCarMode},
    {CMD_CAR, CAR_SUB_STOP, "CMD_CAR", "CAR_SUB_STOP", 1, decodeCarStop},
    {CMD_LAB, LAB_SUB_EVENT, "CMD_LAB", "LAB_SUB_EVENT", 7, decodeLabEvent},
    {CMD_LAB, LAB_SUB_STOP, "CMD_LAB", "LAB_SUB_STOP", 1, decodeLabStop},
    {CMD_LAB, LAB_SUB_PLAY, "CMD_LAB", "LAB_SUB_PLAY", 1, decodeLabPlay},
}};

// Searched by command alone, so a known command keeps its name even when findKind does not know
// the sub-code.
const char* commandName(uint8_t command) {
  for (const FrameKind& k : kFrameTable) {
    if (k.command == command) return k.commandName;
  }
  return nullptr;
}

const FrameKind* findKind(uint8_t command, uint8_t sub) {
  for (const FrameKind& k : kFrameTable) {
    if (k.command == command && k.sub == sub) return &k;
  }
  return nullptr;
}

// key goes to JSON untranslated, while text is a source string that verdictText translates; its
// "FrameDecoder" context must be the same in both places or the lookup misses.
struct VerdictNames {
  const char* key;
  const char* text;
};

// In FrameVerdict order.
constexpr std::array<VerdictNames, 4> kVerdictNames = {{
    {"ok", QT_TRANSLATE_NOOP("FrameDecoder", "OK")},
    {"wrong_length", QT_TRANSLATE_NOOP("FrameDecoder", "TAMANHO ERRADO")},
    {"bad_crc", QT_TRANSLATE_NOOP("FrameDecoder", "CRC ERRADO")},
    {"unknown_command", QT_TRANSLATE_NOOP("FrameDecoder", "COMANDO DESCONHECIDO")},
}};

QString hex2(int byte) {
  // The prefix is added after toUpper so its x stays small: 10 gives "0x0A".
  return QStringLiteral("0x") +
         QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QString activityName(qint64 value) { return nameAt(kActivityNames, value); }
QString carModeName(qint64 value) {
  // Answered before the table, so this name does not depend on the value's position in
  // kCarModeNames.
  if (value == MCAR_MODE_NONE) return QStringLiteral("MCAR_MODE_NONE");
  return nameAt(kCarModeNames, value);
}
QString moveName(qint64 value) { return nameAt(kMoveNames, value); }
QString labModeName(qint64 value) { return nameAt(kLabModeNames, value); }
QString deviceName(qint64 value) { return nameAt(kDeviceNames, value); }

LedBlink ledBlinkFor(qint64 code) {
  if (code <= 0) return {false, 0};
  if (code >= 16) return {true, 0};
  // Codes 1 to 9 step by half a hertz and 10 to 15 by a whole one: 9 is 4.5 Hz, 10 is 5 Hz and 15
  // is 10 Hz.
  return {true, code <= 9 ? code / 2.0 : static_cast<double>(code - 5)};
}

QString frameVerdictKey(FrameVerdict verdict) {
  // The enum's value is the index, so a new verdict needs its own row or this reads past the
  // array.
  return QString::fromLatin1(kVerdictNames[static_cast<std::size_t>(verdict)].key);
}

QString hexBytes(const QByteArray& bytes, int maxBytes) {
  // A negative limit counts as 0, which leaves just the ellipsis for a non-empty input. Cutting
  // before the conversion keeps the cost of a huge datagram small.
  const int shown = std::min<qsizetype>(bytes.size(), std::max(maxBytes, 0));
  QString text = QString::fromLatin1(bytes.left(shown).toHex(' ').toUpper());
  if (shown < bytes.size()) text += QStringLiteral(" …");
  return text;
}

DecodedFrame decodeFrame(const QByteArray& datagram) {
  return decodeFrame(reinterpret_cast<const uint8_t*>(datagram.constData()),
                     static_cast<std::size_t>(datagram.size()));
}

DecodedFrame decodeFrame(const uint8_t* data, std::size_t size) {
  DecodedFrame f;
  if (data != nullptr && size > 0) {
    // The bytes are copied, so the caller may reuse its buffer, and this happens before the size
    // check so that a datagram of the wrong length can still be shown.
    f.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  }
  // Returning here leaves command at -1, which kindName and toJson take as the sign that there is
  // no frame to describe.
  if (size != kFrameSize || data == nullptr) {
    f.verdict = FrameVerdict::WrongLength;
    return f;
  }
  f.command = data[0];
  f.sub = data[1];
  f.crcReceived = data[kFrameSize - 1];
  f.crcExpected = crc8(data, kFrameSize - 1);
  if (const char* name = commandName(data[0])) f.commandName = QString::fromUtf8(name);

  const FrameKind* kind = findKind(data[0], data[1]);
  if (kind != nullptr) {
    f.subName = QString::fromUtf8(kind->subName);
    const uint8_t* payload = data + 2;
    kind->decode(payload, f);
    // With a payload of 1 this looks at frame bytes 3 to 10; one note is enough, however many are
    // non-zero.
    for (int i = kind->payloadLength; i < kMaxPayload; ++i) {
      if (payload[i] != 0) {
        f.notes << QCoreApplication::translate("FrameDecoder", "bytes após os dados não são zero");
        break;
      }
    }
  }
  // The CRC is judged before the kind, because a damaged command byte would otherwise be reported
  // as an unknown command.
  if (f.crcReceived != f.crcExpected) {
    f.verdict = FrameVerdict::BadCrc;
  } else if (kind == nullptr) {
    f.verdict = FrameVerdict::UnknownCommand;
  } else {
    f.verdict = FrameVerdict::Ok;
  }
  return f;
}

QString DecodedFrame::kindName() const {
  if (command < 0) return {};
  const QString cmd = commandName.isEmpty() ? QStringLiteral("cmd %1").arg(command) : commandName;
  const QString sb = subName.isEmpty() ? QStringLiteral("sub %1").arg(sub) : subName;
  return cmd + QLatin1Char('/') + sb;
}

// The pointer leads into fields, so it is valid only while this object lives and its fields are
// not changed.
const FrameField* DecodedFrame::field(QStringView name) const {
  for (const FrameField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Returns a copy, and nullopt keeps an absent field apart from one whose value is 0.
std::optional<qint64> DecodedFrame::value(QStringView name) const {
  if (const FrameField* found = field(name)) return found->value;
  return std::nullopt;
}

QString DecodedFrame::verdictText() const {
  return QCoreApplication::translate("FrameDecoder",
                                     kVerdictNames[static_cast<std::size_t>(verdict)].text);
}

QString DecodedFrame::fieldsText() const {
  QStringList parts;
  for (const FrameField& field : fields) {
    // The unit joins the number and the label follows a space: "time=500ms", "frequency=9 4,5Hz".
    QString part = field.name + QLatin1Char('=') + QString::number(field.value) + field.unit;
    if (!field.label.isEmpty()) part += QLatin1Char(' ') + field.label;
    parts << part;
  }
  return parts.join(QStringLiteral("  "));
}

QString DecodedFrame::detailText() const {
  QStringList parts;
  switch (verdict) {
    case FrameVerdict::Ok:
      break;
    case FrameVerdict::WrongLength:
      parts << QCoreApplication::translate("FrameDecoder", "%1 bytes, esperados %2")
                   .arg(bytes.size())
                   .arg(kFrameSize);
      if (!bytes.isEmpty()) parts << hexBytes(bytes);
      break;
    case FrameVerdict::BadCrc:
      parts << QCoreApplication::translate("FrameDecoder", "CRC %1, esperado %2")
                   .arg(hex2(crcReceived), hex2(crcExpected));
      // Every decoder adds at least one field, so an empty list means the kind was unknown and the
      // raw bytes are all there is to show.
      if (fields.empty()) parts << hexBytes(bytes);
      break;
    case FrameVerdict::UnknownCommand:
      parts << hexBytes(bytes);
      break;
  }
  // Notes are added whatever the verdict, so an OK frame can have detail text too.
  parts << notes;
  return parts.join(QStringLiteral("; "));
}

QString DecodedFrame::toText() const {
  QStringList parts{verdictText()};
  // Empty pieces are skipped so that no stray separators appear; a datagram of the wrong length
  // has neither kind nor fields.
  for (const QString& piece : {kindName(), fieldsText(), detailText()}) {
    if (!piece.isEmpty()) parts << piece;
  }
  return parts.join(QStringLiteral("  "));
}

QJsonObject DecodedFrame::toJson() const {
  QJsonObject o;
  o[QStringLiteral("verdict")] = frameVerdictKey(verdict);
  o[QStringLiteral("length")] = static_cast<qint64>(bytes.size());
  // Cut at 64 bytes, so "length" above is what tells the full size.
  o[QStringLiteral("bytes")] = hexBytes(bytes, 64);
  if (command >= 0) {
    o[QStringLiteral("command")] = command;
    o[QStringLiteral("sub")] = sub;
    o[QStringLiteral("kind")] = kindName();
    o[QStringLiteral("crc")] = crcReceived;
    o[QStringLiteral("crc_expected")] = crcExpected;
    if (!commandName.isEmpty()) o[QStringLiteral("command_name")] = commandName;
    if (!subName.isEmpty()) o[QStringLiteral("sub_name")] = subName;
  }
  if (!fields.empty()) {
    // Values and labels go into separate objects so that values stay plain numbers; fields without
    // a label are left out of the second.
    QJsonObject values;
    QJsonObject labels;
    for (const FrameField& field : fields) {
      values[field.name] = field.value;
      if (!field.label.isEmpty()) labels[field.name] = field.label;
    }
    o[QStringLiteral("fields")] = values;
    if (!labels.isEmpty()) o[QStringLiteral("labels")] = labels;
  }
  if (!notes.isEmpty()) o[QStringLiteral("notes")] = QJsonArray::fromStringList(notes);
  return o;
}

}  // namespace kubrio::link
