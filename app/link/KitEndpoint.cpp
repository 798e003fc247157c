/*
 * Parses the kit's address, binds the local UDP port and sends datagrams to the kit. The
 * constructor binds the wanted port or falls back to a free one, then keeps the socket's
 * descriptor, which send uses directly instead of going through QUdpSocket. Incoming datagrams are
 * read just to be discarded.
 */
#include "link/KitEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace kubrio::link {

std::optional<KitAddress> KitAddress::parse(const QString& hostPort) {
  return parse(hostPort, KitAddress{});
}

std::optional<KitAddress> KitAddress::parse(const QString& hostPort, KitAddress base) {
  const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
  // Rejects text without a colon and text without a host, such as ":1025".
  if (colon <= 0) return std::nullopt;
  const QString hostText = hostPort.left(colon).trimmed();
  bool ok = false;
  const uint port = hostPort.mid(colon + 1).toUInt(&ok);
  if (!ok || port == 0 || port > 65535) return std::nullopt;
  QHostAddress host;
  // Handled by hand because setAddress reads numeric addresses and does not look up names.
  if (hostText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
    host = QHostAddress(QHostAddress::LocalHost);
  } else if (!host.setAddress(hostText) || host.protocol() != QAbstractSocket::IPv4Protocol) {
    return std::nullopt;
  }
  // Only host and port are replaced; the bind settings come from base.
  base.host = host;
  base.port = static_cast<quint16>(port);
  return base;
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
    // Read before the second bind, which could overwrite the error text.
    const QString reason = socket_.errorString();
    // Another program (or a second copy of this one) holds the port: send from any free port.
    socket_.bind(address_.bindHost, 0);
    bindProblem_ = tr("A porta UDP %1 está ocupada (%2). Os comandos serão enviados pela porta %3.")
                       .arg(address_.bindPort)
                       .arg(reason)
                       .arg(socket_.localPort());
  }
  fd_ = static_cast<int>(socket_.socketDescriptor());
  // Without SO_BROADCAST the system refuses to send to a broadcast address.
  if (fd_ >= 0) {
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  connect(&socket_, &QUdpSocket::readyRead, this, &KitEndpoint::drain);
}

KitEndpoint::~KitEndpoint() = default;

quint16 KitEndpoint::localPort() const { return socket_.localPort(); }

bool KitEndpoint::send(const uint8_t* data, std::size_t size) {
  if (fd_ < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(address_.port);
  // toIPv4Address returns host byte order, while the socket address needs network order.
  to.sin_addr.s_addr = htonl(address_.host.toIPv4Address());
  const ssize_t sent =
      ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // True means the system accepted the whole datagram, not that the kit received it.
  return sent == static_cast<ssize_t>(size);
}

// Pending datagrams must be read, or readyRead would not be emitted for later ones; reading with
// size 0 discards each.
void KitEndpoint::drain() {
  while (socket_.hasPendingDatagrams()) socket_.readDatagram(nullptr, 0);
}

}  // namespace kubrio::link
