// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kubrio::link {

// Where the kit listens and which local port the program binds.
struct KitAddress {
  QHostAddress host{QStringLiteral("192.168.4.1")};
  quint16 port = 1025;
  quint16 bindPort = 1025;
  QHostAddress bindHost{QHostAddress::AnyIPv4};

  // "HOST:PORT" (IPv4 address or "localhost"); nullopt when malformed.
  static std::optional<KitAddress> parse(const QString& hostPort);
  static std::optional<KitAddress> parse(const QString& hostPort, KitAddress base);
  // Why "HOST:PORT" is refused, in words for the user; empty when parse takes it.
  static QString problem(const QString& hostPort);
  QString toString() const;
};

// Why `text` is not a port number (1 to 65535; 0 too when allowZero), in words for the user;
// empty when it is one.
QString portProblem(const QString& text, bool allowZero = false);
std::optional<quint16> parsePort(const QString& text, bool allowZero = false);

// The program's one UDP endpoint towards the kit. Nothing is read from the kit: incoming
// datagrams are drained and dropped. Send is safe from any thread: each frame is one sendto(),
// so a datagram always leaves whole even when the UI thread and a worker send at once.
class KitEndpoint : public QObject {
  Q_OBJECT
 public:
  explicit KitEndpoint(const KitAddress& address, QObject* parent = nullptr);
  ~KitEndpoint() override;

  bool send(const uint8_t* data, std::size_t size);
  const KitAddress& address() const { return address_; }
  quint16 localPort() const;
  // Empty when the wanted local port was bound; otherwise a user text saying what happened.
  QString bindProblem() const { return bindProblem_; }

 private:
  void drain();
  QString bindProblemText(QAbstractSocket::SocketError error, bool fallback) const;

  KitAddress address_;
  QUdpSocket socket_;
  int fd_ = -1;
  QString bindProblem_;
};

}  // namespace kubrio::link
