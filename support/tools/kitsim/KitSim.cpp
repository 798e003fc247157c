// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitSim.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <cmath>

#include "KitModel.h"
#include "SimClock.h"
#include "link/FrameDecoder.h"

namespace kubrio::kitsim {
namespace {

constexpr int kTimeWidth = 12;     // "12:03:04.123"
constexpr int kGapWidth = 12;      // "+100,2 ms"
constexpr int kSourceWidth = 21;   // "255.255.255.255:65535"
constexpr int kVerdictWidth = 20;  // "COMANDO DESCONHECIDO"
constexpr int kKindWidth = 24;     // "CMD_SERVO/SERVO_SUB_CLAW"

// Datagrams taken in one go before the event loop gets a turn: a flood must not starve painting.
constexpr int kBatch = 256;

const char* const kReset = "\x1b[0m";
const char* const kDim = "\x1b[2m";
const char* const kBold = "\x1b[1m";
const char* const kGreen = "\x1b[32m";
const char* const kRed = "\x1b[31m";
const char* const kYellow = "\x1b[33m";

// With colour off the text comes back unchanged, so no escape codes get into piped output or the
// window's list.
QString paint(const QString& text, const char* colour, bool on) {
  if (!on) return text;
  return QString::fromLatin1(colour) + text + QString::fromLatin1(kReset);
}

QString column(const QString& text, int width, const char* colour, bool on, bool right = false) {
  // The padding comes before the colour, because the escape codes would otherwise count towards
  // the width and shift the columns. Text longer than the width is not cut; it pushes the rest of
  // the line to the right.
  const QString padded = right ? text.rightJustified(width) : text.leftJustified(width);
  return paint(padded, colour, on);
}

QString gapText(double gapMs) {
  return QStringLiteral("+%1 ms").arg(
      QString::number(gapMs, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
}

}  // namespace

QString textHeader(bool colour) {
  // The widths, alignments and two-space gaps must match those in textLine, or the titles no
  // longer stand above their columns.
  const QString line = KitSim::tr("HORA").leftJustified(kTimeWidth) + QStringLiteral("  ") +
                       KitSim::tr("INTERVALO").rightJustified(kGapWidth) + QStringLiteral("  ") +
                       KitSim::tr("ORIGEM").leftJustified(kSourceWidth) + QStringLiteral("  ") +
                       KitSim::tr("VEREDITO").leftJustified(kVerdictWidth) + QStringLiteral("  ") +
                       KitSim::tr("QUADRO").leftJustified(kKindWidth) + QStringLiteral("  ") +
                       KitSim::tr("CAMPOS");
  return paint(line, kBold, colour);
}

KitSim::KitSim(const Options& options, std::FILE* out, KitModel& model, SimClock& clock,
               QObject* parent)
    : QObject(parent), options_(options), out_(out), model_(model), clock_(clock) {
  setObjectName(QStringLiteral("kitsim"));
  socket_.setObjectName(QStringLiteral("kitsimSocket"));
  // A monotonic timer measures the gaps between datagrams, so a change of the computer's clock
  // does not distort them.
  arrivals_.start();
  connect(&socket_, &QUdpSocket::readyRead, this, &KitSim::readPending);
}

bool KitSim::bind(QString* problem) {
  // Exclusive: two listeners sharing the port would split the frames between them unnoticed.
  if (socket_.bind(options_.host, options_.port, QAbstractSocket::DontShareAddress)) return true;
  if (problem != nullptr) {
    *problem = tr("não foi possível escutar em %1: %2").arg(address(), bindError());
  }
  return false;
}

QString KitSim::bindError() const {
  switch (socket_.error()) {
    case QAbstractSocket::AddressInUseError:
      return tr("a porta já está em uso por outro programa");
    case QAbstractSocket::SocketAddressNotAvailableError:
      return tr("o endereço não pertence a este computador");
    case QAbstractSocket::SocketAccessError:
      return tr("sem permissão para usar esta porta");
    default:
      return socket_.errorString();
  }
}

QString KitSim::address() const {
  // Once bound, the socket knows its real port, which differs from the option when port 0 asked
  // the system to choose one. Before that, or after a failed bind, the requested port is shown.
  const quint16 port =
      socket_.state() == QAbstractSocket::BoundState ? socket_.localPort() : options_.port;
  return options_.host.toString() + QLatin1Char(':') + QString::number(port);
}

void KitSim::readPending() {
  for (int taken = 0; socket_.hasPendingDatagrams(); ++taken) {
    if (taken == kBatch) {
      // The rest is taken by a queued call after other events have had their turn. readyRead
      // cannot be relied on to fire again for datagrams that are already waiting.
      QMetaObject::invokeMethod(this, &KitSim::readPending, Qt::QueuedConnection);
      return;
    }
    const QNetworkDatagram datagram = socket_.receiveDatagram();
    // An error reported through the socket (ICMP unreachable) comes back as an invalid datagram.
    if (!datagram.isValid()) break;
    take(datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
  }
}

void KitSim::take(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort) {
  ++received_;
  const link::DecodedFrame frame = link::decodeFrame(datagram);
  // The model takes the frame before any output is made, so the "kit" object written below shows
  // the state after it. Refused frames are passed too: they still move the model's time on and
  // still get their line.
  model_.apply(frame, clock_.nowMs());
  const qint64 nowNs = arrivals_.nsecsElapsed();
  QHostAddress sender = from;
  bool isV4 = false;
  const quint32 v4 = from.toIPv4Address(&isV4);
  // An IPv4 sender seen through an IPv6 socket arrives as a mapped address. Turning it back into
  // plain IPv4 gives one spelling for both the printed source and the key of the gap table.
  if (isV4) sender = QHostAddress(v4);
  const QString source = sender.toString() + QLatin1Char(':') + QString::number(fromPort);
  const auto last = lastArrivalNs_.constFind(source);
  const bool hasGap = last != lastArrivalNs_.constEnd();
  // Dividing nanoseconds by 1e5 gives tenths of a millisecond, which are rounded and scaled back:
  // 100230000 ns becomes 1002 tenths, or 100.2 ms. The old arrival must be read before the insert
  // below replaces it.
  const double gapMs = hasGap ? std::round((nowNs - *last) / 1e5) / 10.0 : 0.0;
  lastArrivalNs_.insert(source, nowNs);

  const QDateTime now = QDateTime::currentDateTime();
  const QString time = now.toString(QStringLiteral("HH:mm:ss.zzz"));
  // The window gets its line even when there is no output stream, so this stands before the check
  // for a null out_.
  if (options_.window) emit listed(textLine(frame, time, source, gapMs, hasGap, false));
  if (out_ == nullptr) return;
  QString line;
  if (options_.json) {
    QJsonObject o = frame.toJson();
    o[QStringLiteral("time")] = now.toString(Qt::ISODateWithMs);
    // The first datagram from a source has no gap and gives null, which keeps it apart from a
    // measured gap of 0.
    o[QStringLiteral("gap_ms")] = hasGap ? QJsonValue(gapMs) : QJsonValue();
    o[QStringLiteral("source")] = source;
    o[QStringLiteral("kit")] = model_.stateJson();
    line = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  } else {
    line = textLine(frame, time, source, gapMs, hasGap, options_.colour);
  }
  if (!writeLine(line)) emit outputClosed();
}

QString KitSim::textLine(const link::DecodedFrame& frame, const QString& time,
                         const QString& source, double gapMs, bool hasGap, bool c) const {
  // A bad checksum is yellow and other refusals are red; the same colour marks the detail text of
  // a refused frame.
  const char* verdictColour = frame.ok()                                    ? kGreen
                              : frame.verdict == link::FrameVerdict::BadCrc ? kYellow
                                                                            : kRed;
  const QString kind = frame.kindName().isEmpty() ? QStringLiteral("—") : frame.kindName();
  QStringList tail;
  if (!frame.fields.empty()) tail << frame.fieldsText();
  const QString detail = frame.detailText();
  if (!detail.isEmpty()) tail << paint(detail, frame.ok() ? kDim : verdictColour, c);

  return column(time, kTimeWidth, kDim, c) + QStringLiteral("  ") +
         column(hasGap ? gapText(gapMs) : QStringLiteral("—"), kGapWidth, kDim, c, true) +
         QStringLiteral("  ") + column(source, kSourceWidth, kDim, c) + QStringLiteral("  ") +
         column(frame.verdictText(), kVerdictWidth, verdictColour, c) + QStringLiteral("  ") +
         column(kind, kKindWidth, kBold, c) + QStringLiteral("  ") +
         tail.join(QStringLiteral("  "));
}

bool KitSim::writeLine(const QString& line) {
  // The length is counted after the conversion to UTF-8, where an accented letter takes more than
  // one byte. A short write or a failed flush gives false, which take reports as outputClosed.
  const QByteArray bytes = line.toUtf8() + '\n';
  // Flushed per line: the readers are pipes (tests, the main program) that want each frame now.
  return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_) ==
             static_cast<std::size_t>(bytes.size()) &&
         std::fflush(out_) == 0;
}

}  // namespace kubrio::kitsim
