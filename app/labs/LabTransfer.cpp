// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "link/Frame.h"
#include "store/RegularFile.h"
#include "store/Schema.h"

namespace kubrio::labs {

namespace {
namespace sc = store::schema;

// The schema's column names double as the JSON keys of an event. toJson and readEvent both build
// their keys here, so changing a column constant also changes the file format. The size is passed
// along because a string_view need not end in a zero byte.
QString sendKey(std::string_view column) {
  return QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size()));
}

struct KindName {
  int kind;
  const char* name;
};
// toJson and fromJson share this table, and its names are stored in exported files: a renamed
// entry makes files written earlier fail to import.
constexpr KindName kKinds[] = {{link::KBRIO_LABBUZZER, "buzzer"},
                               {link::KBRIO_LABLED, "led"},
                               {link::KBRIO_LABPROG, "programmed-car"}};

// An INT column of TabEventos with the range its editor control allows.
struct IntColumn {
  std::string_view column;
  int store::LabEvent::*field;
  int min;
  int max;
};
// One table drives both directions: toJson writes each column through its member pointer,
// readEvent checks and fills the same member. Both bounds are accepted, so a ledTimeMs of 500
// passes and 499 is refused. Every column is required whatever the lab's kind.
const IntColumn kIntColumns[] = {
    {sc::kLedColor, &store::LabEvent::ledColor, 0, 2},
    {sc::kLedFreq, &store::LabEvent::ledBlink, 0, 16},
    {sc::kLedTime, &store::LabEvent::ledTimeMs, 500, 10000},
    {sc::kBuzFreq, &store::LabEvent::buzzerNote, 0, 23},
    {sc::kBuzTime, &store::LabEvent::buzzerTimeMs, 0, 3000},
    {sc::kPgCarTime, &store::LabEvent::carTime, 1, 120},
    {sc::kPgCarMov, &store::LabEvent::carMove, 0, 6},
    {sc::kPgCarVel, &store::LabEvent::carSpeed, 1, 100},
    {sc::kPgCarCurve, &store::LabEvent::carCurve, 50, 200},
};

// Throws, so the code after a failed check never runs; callers rely on that instead of returning
// an error.
[[noreturn]] void refuse(const QString& problem) { throw LabFileProblem(problem); }

// JSON exactly as RFC 8259 has it. QJsonDocument also takes raw control characters in strings,
// unknown escapes ("\i" read as "i") and numbers such as .5e3 or 500., which other readers refuse:
// a file that goes from hand to hand must mean the same to all of them.
class StrictJson {
 public:
  // Keeps pointers into the text and no copy, so the byte array must outlive the checker.
  explicit StrictJson(const QByteArray& text)
      : begin_(text.constData()), p_(begin_), end_(begin_ + text.size()) {}

  // The offset of the first byte that breaks the grammar, or -1 when there is none.
  qsizetype firstError() {
    static constexpr char kBom[] = "\xEF\xBB\xBF";  // which RFC 8259 lets a reader skip
    if (end_ - p_ >= 3 && std::equal(kBom, kBom + 3, p_)) p_ += 3;
    // The scan stops where a rule breaks and p_ stays there, which makes it the error position.
    // Only white space may follow the one top value: "{} x" gives 3, the offset of the x, and
    // empty input gives 0. A skipped byte order mark still counts in the offset.
    const bool whole = value(0) && (skipSpace(), p_ == end_);
    return whole ? -1 : p_ - begin_;
  }

 private:
  // Far more than a lab file needs, and little enough for a worker thread's stack.
  static constexpr int kMaxDepth = 64;

  bool at(char c) const { return p_ < end_ && *p_ == c; }
  bool take(char c) {
    if (!at(c)) return false;
    ++p_;
    return true;
  }
  void skipSpace() {
    while (at(' ') || at('\t') || at('\n') || at('\r')) ++p_;
  }
  bool digits() {
    const char* from = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != from;
  }
  // The grammar nests; the depth is capped by kMaxDepth.
  bool value(int depth) {  // NOLINT(misc-no-recursion)
    skipSpace();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return container(depth, '}', true);
      case '[':
        return container(depth, ']', false);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // Any other byte lands here too; one that starts no number fails without moving p_, so the
        // offset points at it.
        return number();
    }
  }
  // An object (members: "name": value) or an array, opened at p_.
  bool container(int depth, char close, bool members) {  // NOLINT(misc-no-recursion)
    // The top value has depth 0, so 64 nested containers pass and the 65th opening bracket is
    // refused before it is consumed.
    if (depth >= kMaxDepth) return false;
    ++p_;
    skipSpace();
    // An empty container has to be accepted here, because the loop demands a value after the
    // opening and after each comma. That is also what refuses a trailing comma: "[1,]" fails at
    // offset 3.
    if (take(close)) return true;
    do {
      if (members) {
        skipSpace();
        if (!string()) return false;
        skipSpace();
        if (!take(':')) return false;
      }
      if (!value(depth + 1)) return false;
      skipSpace();
    } while (take(','));
    return take(close);
  }
  bool string() {
    if (!take('"')) return false;
    while (p_ < end_) {
      // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
      // characters without this cast.
      const auto c = static_cast<unsigned char>(*p_);
      if (c < 0x20) return false;
      ++p_;
      if (c == '"') return true;
      if (c != '\\') continue;
      if (p_ == end_) return false;
      // strchr also finds the terminating zero of its list, hence the extra test for a zero byte.
      // On an unknown escape p_ steps back, so the offset names the character after the backslash.
      const char escape = *p_++;
      if (escape == 'u') {
        for (int i = 0; i < 4; ++i, ++p_)
          if (p_ == end_ || !std::isxdigit(static_cast<unsigned char>(*p_))) return false;
      } else if (!std::strchr("\"\\/bfnrt", escape) || escape == '\0') {
        --p_;
        return false;
      }
    }
    return false;
  }
  bool number() {
    take('-');
    // A leading 0 ends the whole part, so in "[012]" the number is just 0 and the array then fails
    // at offset 2, where it finds neither a comma nor its end. For 1 to 9 the first digit is only
    // looked at; digits() consumes it.
    if (!take('0') && !(p_ < end_ && *p_ >= '1' && *p_ <= '9' && digits())) return false;
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }
  bool literal(const char* word) {
    for (; *word; ++word)
      if (!take(*word)) return false;
    return true;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
};

// A whole number, not a text or a fraction that would be rounded on the way in.
int wholeNumber(const QJsonValue& v, const QString& where) {
  const double d = v.toDouble();
  if (!v.isDouble() || std::floor(d) != d || std::abs(d) > 2147483647.0)
    refuse(where + LabTransfer::tr(" não é um número inteiro"));
  return static_cast<int>(d);
}

store::LabEvent readEvent(const QJsonValue& value, int position) {
  const QString which = LabTransfer::tr("o evento %1").arg(position);
  if (!value.isObject()) refuse(which + LabTransfer::tr(" não é um objeto"));
  const QJsonObject o = value.toObject();
  store::LabEvent e;
  // The place in the list, counted from 1, sets the order. EvtOrder may be left out, but when
  // present it must agree. The ID and IDArquivo that toJson writes are not read back.
  e.order = position;
  if (o.contains(sendKey(sc::kEvtOrder)) &&
      wholeNumber(o.value(sendKey(sc::kEvtOrder)), which + QStringLiteral(": EvtOrder")) !=
          position)
    refuse(which + LabTransfer::tr(" está fora de ordem (EvtOrder)"));
  const QJsonValue detail = o.value(sendKey(sc::kDetail));
  if (!detail.isString()) refuse(which + LabTransfer::tr(": Detail falta ou não é texto"));
  e.detail = detail.toString();
  if (e.detail.size() > LabTransfer::kMaxNameLength)
    refuse(which + LabTransfer::tr(": Detail é longo demais"));
  for (const IntColumn& c : kIntColumns) {
    const QString where = which + QStringLiteral(": ") + sendKey(c.column);
    const QJsonValue v = o.value(sendKey(c.column));
    // Only a missing key is undefined. A null gets past this line and is refused by wholeNumber.
    if (v.isUndefined()) refuse(where + LabTransfer::tr(" falta"));
    const int n = wholeNumber(v, where);
    if (n < c.min || n > c.max)
      refuse(
          where +
          LabTransfer::tr(" vale %1, fora do intervalo de %2 a %3").arg(n).arg(c.min).arg(c.max));
    e.*c.field = n;
  }
  return e;
}
}  // namespace

QByteArray LabTransfer::toJson(const LabDocument& lab) {
  // Stays empty for a kind outside kKinds, and fromJson refuses such a file.
  QString kindName;
  for (const KindName& k : kKinds)
    if (k.kind == lab.kind) kindName = QString::fromLatin1(k.name);
  QJsonArray events;
  for (const store::LabEvent& e : lab.events) {
    QJsonObject o;
    o.insert(sendKey(sc::kID), static_cast<qint64>(e.id));
    o.insert(sendKey(sc::kIDArquivo), static_cast<qint64>(e.fileId));
    o.insert(sendKey(sc::kEvtOrder), e.order);
    o.insert(sendKey(sc::kDetail), e.detail);
    for (const IntColumn& c : kIntColumns) o.insert(sendKey(c.column), e.*c.field);
    events.append(o);
  }
  QJsonObject root;
  root.insert(QStringLiteral("format"), QString::fromLatin1(kFormat));
  root.insert(QStringLiteral("version"), kVersion);
  root.insert(QStringLiteral("kind"), kindName);
  root.insert(QStringLiteral("name"), lab.name);
  root.insert(QStringLiteral("events"), events);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

LabDocument LabTransfer::fromJson(const QByteArray& bytes) {
  if (bytes.size() > kMaxFileBytes) refuse(tr("o arquivo é grande demais"));
  {
    // Decoded only to find encoding errors; the text is dropped and the later steps work on the
    // bytes. StrictJson does not check UTF-8 itself, so this has to come first.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) refuse(tr("o arquivo não está em UTF-8"));
  }
  const auto damaged = [](qsizetype offset) {
    refuse(tr("o JSON está incompleto ou danificado (posição %1)").arg(offset));
  };
  // Runs before Qt's parser, which would accept some of what this refuses. Qt's own error is still
  // checked below, since its parser builds the document that is used.
  if (const qsizetype offset = StrictJson(bytes).firstError(); offset >= 0) damaged(offset);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) damaged(error.offset);
  if (!doc.isObject()) refuse(tr("o JSON não é um objeto"));
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
    refuse(tr("não é um arquivo de laboratório do Kubrio"));
  const QJsonValue version = root.value(QStringLiteral("version"));
  const int v = wholeNumber(version, tr("a versão"));
  if (v > kVersion) refuse(tr("foi feito por uma versão mais nova do programa"));
  if (v < 1) refuse(tr("a versão %1 não existe").arg(v));

  LabDocument lab;
  const QString kind = root.value(QStringLiteral("kind")).toString();
  for (const KindName& k : kKinds)
    if (kind == QLatin1String(k.name)) lab.kind = k.kind;
  // Kind 0 means no name in the table matched. The unknown name is cut to 40 characters to keep
  // the message short.
  if (lab.kind == 0) refuse(tr("o tipo de laboratório \"%1\" não existe").arg(kind.left(40)));

  const QJsonValue name = root.value(QStringLiteral("name"));
  if (!name.isString()) refuse(tr("o nome falta ou não é texto"));
  lab.name = name.toString();
  if (lab.name.size() > kMaxNameLength)
    refuse(tr("o nome tem mais de %1 caracteres").arg(kMaxNameLength));

  const QJsonValue events = root.value(QStringLiteral("events"));
  if (!events.isArray()) refuse(tr("a lista de eventos falta"));
  const QJsonArray list = events.toArray();
  // Checked before the reserve, so the file cannot ask for room beyond the limit.
  if (list.size() > kMaxEvents)
    refuse(tr("tem %1 eventos, mais que o limite de %2").arg(list.size()).arg(kMaxEvents));
  lab.events.reserve(static_cast<std::size_t>(list.size()));
  for (qsizetype i = 0; i < list.size(); ++i)
    lab.events.push_back(readEvent(list.at(i), static_cast<int>(i) + 1));
  return lab;
}

QString LabTransfer::freeName(const QString& name, const std::vector<store::LabFile>& taken) {
  const auto used = [&](const QString& n) {
    for (const store::LabFile& f : taken)
      if (f.name == n) return true;
    return false;
  };
  // A free name is kept as it is; otherwise counting starts at 2. With "Luz" and "Luz (2)" taken,
  // "Luz" becomes "Luz (3)". The comparison is exact, including upper and lower case.
  if (!used(name)) return name;
  for (int n = 2;; ++n) {
    const QString candidate = name + QStringLiteral(" (%1)").arg(n);
    if (!used(candidate)) return candidate;
  }
}

QString LabTransfer::suggestedFileName(const QString& labName) {
  // Trimmed first, so a name of spaces alone counts as empty and becomes "laboratorio". A name
  // like "a/b" turns into "a_b", and ".x" into "laboratorio.x", which keeps a leading dot from
  // hiding the file on Unix systems.
  QString base = labName.trimmed();
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : base)
    if (kForbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
  if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
    base.prepend(QStringLiteral("laboratorio"));
  return base + QLatin1String(kSuffix);
}

void LabTransfer::exportLab(store::LabStore& store, store::RowId fileId, const QString& path) {
  LabDocument lab;
  bool found = false;
  // The file is looked up by ID through the lists of all three kinds, which also yields its kind
  // and name.
  for (int kind : {link::KBRIO_LABBUZZER, link::KBRIO_LABLED, link::KBRIO_LABPROG}) {
    for (const store::LabFile& f : store.filesOfKind(kind)) {
      if (f.id != fileId) continue;
      lab.kind = f.kind;
      lab.name = f.name;
      found = true;
    }
  }
  if (!found) refuse(tr("o laboratório não existe mais"));
  lab.events = store.eventsOfFile(fileId);
  const QByteArray bytes = toJson(lab);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
  // export leaves an existing file as it was.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly))
    refuse(tr("não foi possível criar o arquivo; escolha outra pasta ou outro nome (%1)")
               .arg(out.errorString()));
  if (out.write(bytes) != bytes.size()) {
    // The reason is taken before cancelWriting, so the cancel cannot affect the text shown.
    const QString why = out.errorString();
    out.cancelWriting();
    refuse(
        tr("não foi possível gravar o arquivo; verifique o disco e tente de novo (%1)").arg(why));
  }
  if (!out.commit())
    refuse(tr("não foi possível gravar o arquivo; verifique o disco e tente de novo (%1)")
               .arg(out.errorString()));
}

store::LabFile LabTransfer::importLab(store::LabStore& store, const QString& path) {
  QByteArray bytes;
  try {
    const store::RegularFile in(QFile::encodeName(path).toStdString());
    if (in.size() > kMaxFileBytes) refuse(tr("o arquivo é grande demais"));
    // Asks for one byte over the limit, so a file that grew after the size check is refused by
    // fromJson instead of being cut to fit.
    const std::string read = in.read(static_cast<std::size_t>(kMaxFileBytes) + 1);
    bytes = QByteArray(read.data(), static_cast<qsizetype>(read.size()));
  } catch (const store::FileProblem& e) {
    // Reading problems leave as the same exception type as the format refusals, so callers can
    // handle both alike.
    refuse(QString::fromUtf8(e.what()));
  }
  const LabDocument lab = fromJson(bytes);
  // Names only have to differ within one kind. The whole file has been checked by now, so a
  // refused one adds nothing to the store.
  const QString name = freeName(lab.name, store.filesOfKind(lab.kind));
  return store.addFileWithEvents(lab.kind, name, lab.events);
}

QString LabTransfer::refusal(const QString& path, const QString& problem) {
  // The problem ends this sentence, which is why the refusal texts start in lower case and carry
  // no full stop. Both arguments go into one arg call, so a "%2" in the file name is not taken for
  // a placeholder.
  return tr("\"%1\" não foi importado: %2.").arg(QFileInfo(path).fileName(), problem);
}

}  // namespace kubrio::labs
