// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/KitEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace kubrio::link {

namespace {

// Turns "HOST:PORT" text into a checked address and owns the UDP socket that sends frames to it.
// Parsing and its error texts share one path: parseAddress() checks host and then port, and either
// gives the address or fills in the reason, so parse() and problem() cannot disagree. The
// constructor binds the wanted local port, or any free one if that fails, and keeps the descriptor
// that send() uses directly. Incoming datagrams are read only to be dropped.
QString addressForm() { return KitEndpoint::tr("use ENDEREÇO:PORTA, por exemplo 127.0.0.1:1025"); }

// Accepts ASCII digits only, so signs, inner spaces and digits of other scripts are refused before
// Qt's number parser sees them.
bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The host part, or why it is refused.
std::optional<QHostAddress> parseHost(const QString& text, QString* why) {
  if (text.isEmpty()) {
    *why = KitEndpoint::tr("falta o endereço (%1)").arg(addressForm());
    return std::nullopt;
  }
  // QHostAddress parses literal addresses and resolves no names, so this one name is mapped by
  // hand.
  if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return QHostAddress(QHostAddress::LocalHost);
  QHostAddress host;
  // setAddress() takes IPv6 too; it is refused because send() fills an IPv4 sockaddr_in.
  if (!host.setAddress(text) || host.protocol() != QAbstractSocket::IPv4Protocol) {
    *why = KitEndpoint::tr("o endereço precisa ser IPv4, como 127.0.0.1, ou localhost");
    return std::nullopt;
  }
  return host;
}

// The whole check, with the reason for a refusal.
std::optional<KitAddress> parseAddress(const QString& hostPort, KitAddress base, QString* why) {
  // Splitting at the last colon leaves an IPv6 host whole: "::1:1025" gives host "::1", which
  // parseHost() then refuses with the IPv4 message.
  const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) {
    *why = KitEndpoint::tr("falta a porta (%1)").arg(addressForm());
    return std::nullopt;
  }
  // With both parts wrong, the user is told about the host first.
  const auto host = parseHost(hostPort.left(colon).trimmed(), why);
  if (!host) return std::nullopt;
  const auto port = parsePort(hostPort.mid(colon + 1));
  if (!port) {
    *why = portProblem(hostPort.mid(colon + 1));
    return std::nullopt;
  }
  // Only the target is replaced; bindHost and bindPort stay as the caller's base had them.
  base.host = *host;
  base.port = *port;
  return base;
}

}  // namespace

QString portProblem(const QString& text, bool allowZero) {
  const QString digits = text.trimmed();
  const QString range = allowZero ? KitEndpoint::tr("0 a 65535") : KitEndpoint::tr("1 a 65535");
  if (digits.isEmpty()) return KitEndpoint::tr("falta o número da porta");
  if (!allDigits(digits))
    return KitEndpoint::tr("a porta precisa ser um número inteiro de %1").arg(range);
  // Digits only, however many, make a number: one too big (2^64 is one) is out of range.
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok);
  if (!ok || value > 65535 || (value == 0 && !allowZero))
    return KitEndpoint::tr("a porta %1 está fora do intervalo de %2").arg(digits, range);
  return {};
}

std::optional<quint16> parsePort(const QString& text, bool allowZero) {
  if (!portProblem(text, allowZero).isEmpty()) return std::nullopt;
  // portProblem() has already limited the value to 65535, so the cast loses nothing; " 0080 "
  // gives 80.
  return static_cast<quint16>(text.trimmed().toUInt());
}

std::optional<KitAddress> KitAddress::parse(const QString& hostPort) {
  return parse(hostPort, KitAddress{});
}

std::optional<KitAddress> KitAddress::parse(const QString& hostPort, KitAddress base) {
  QString why;
  return parseAddress(hostPort, std::move(base), &why);
}

QString KitAddress::problem(const QString& hostPort) {
  QString why;
  // The parsed address is dropped; `why` stays empty exactly when parsing succeeds.
  parseAddress(hostPort, KitAddress{}, &why);
  return why;
}

QString KitAddress::toString() const {
  return host.toString() + QLatin1Char(':') + QString::number(port);
}

KitEndpoint::KitEndpoint(const KitAddress& address, QObject* parent)
    : QObject(parent), address_(address) {
  // The kit sits on the same Wi-Fi network: no proxy applies, and asking the system for one
  // would start a lookup thread on every bind.
  socket_.setProxy(QNetworkProxy::NoProxy);
  if (!socket_.bind(address_.bindHost, address_.bindPort)) {
    // Saved before the second bind, which may replace the socket's error with its own.
    const QAbstractSocket::SocketError error = socket_.error();
    const QString reason = socket_.errorString();
    // Another program (or a second copy of this one) holds the port: send from any free port.
    const bool fallback = socket_.bind(address_.bindHost, 0);
    bindProblem_ =
        bindProblemText(error, fallback) + QStringLiteral(" (") + reason + QLatin1Char(')');
  }
  // The descriptor is -1 when neither bind worked, and send() then returns false.
  fd_ = static_cast<int>(socket_.socketDescriptor());
  if (fd_ >= 0) {
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  connect(&socket_, &QUdpSocket::readyRead, this, &KitEndpoint::drain);
}

KitEndpoint::~KitEndpoint() = default;

// What is wrong and what the user can do, in the user's words; Qt's own text follows it.
QString KitEndpoint::bindProblemText(QAbstractSocket::SocketError error, bool fallback) const {
  const quint16 wanted = address_.bindPort;
  const bool inUse = error == QAbstractSocket::AddressInUseError;
  QString text;
  if (inUse) {
    text = tr("A porta UDP %1 já está em uso por outro programa (talvez outra cópia do Kubrio).")
               .arg(wanted);
  } else if (error == QAbstractSocket::SocketAccessError) {
    text = tr("O sistema não deixa este programa usar a porta UDP %1.").arg(wanted);
  } else {
    text = tr("Não foi possível abrir a porta UDP %1.").arg(wanted);
  }
  if (fallback) {
    // localPort() is already the replacement port here, because the constructor tries the second
    // bind before asking for this text.
    text += tr(" Os comandos serão enviados pela porta %1.").arg(socket_.localPort());
  } else {
    text += tr(" Nenhuma outra porta pôde ser aberta: os comandos não chegarão ao kit.");
  }
  text += inUse ? tr(" Feche o outro programa e abra o Kubrio de novo, ou escolha outra porta "
                     "local nas Configurações.")
                : tr(" Escolha outra porta local nas Configurações (acima de 1024).");
  return text;
}

quint16 KitEndpoint::localPort() const { return socket_.localPort(); }

bool KitEndpoint::send(const uint8_t* data, std::size_t size) {
  if (fd_ < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(address_.port);
  // toIPv4Address() returns host byte order, while sockaddr_in wants network order.
  to.sin_addr.s_addr = htonl(address_.host.toIPv4Address());
  const ssize_t sent =
      ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // A failed sendto() returns -1, which never equals the size, so errors and short sends both come
  // back as false.
  return sent == static_cast<ssize_t>(size);
}

// QUdpSocket emits readyRead again only after the pending datagram has been read, so the queue is
// emptied even though the content is unused.
void KitEndpoint::drain() {
  while (socket_.hasPendingDatagrams()) socket_.readDatagram(nullptr, 0);
}

}  // namespace kubrio::link
