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
  QString toString() const;
};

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

  KitAddress address_;
  QUdpSocket socket_;
  int fd_ = -1;
  QString bindProblem_;
};

}  // namespace kubrio::link
