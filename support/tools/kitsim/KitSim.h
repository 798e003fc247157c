#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <cstdio>

namespace kubrio::kitsim {

struct Options {
  QHostAddress host{QHostAddress::LocalHost};
  quint16 port = 1025;
  bool json = false;
  bool colour = false;
};

// Receives datagrams where the kit would and prints one decoded line per datagram.
class KitSim : public QObject {
  Q_OBJECT
 public:
  KitSim(const Options& options, std::FILE* out, QObject* parent = nullptr);

  // False with a user text in *problem when the address cannot be bound (busy, not local).
  bool Bind(QString* problem);
  QString Address() const;
  qint64 Received() const { return received_; }

 signals:
  // The output went away (reader closed the pipe): nothing left to do.
  void OutputClosed();

 private:
  QString BindError() const;
  void ReadPending();
  void Print(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort);
  QString TextLine(const QByteArray& datagram, const QString& time, const QString& source,
                   double gapMs, bool hasGap) const;
  bool WriteLine(const QString& line);

  Options options_;
  std::FILE* out_;
  QUdpSocket socket_;
  QElapsedTimer clock_;
  QHash<QString, qint64> lastArrivalNs_;  // by source "address:port"
  qint64 received_ = 0;
};

// Column titles of the text output.
QString TextHeader(bool colour);

}  // namespace kubrio::kitsim
