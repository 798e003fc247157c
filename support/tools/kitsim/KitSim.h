// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <cstdio>

namespace kubrio::link {
struct DecodedFrame;
}

namespace kubrio::kitsim {

class KitModel;
class SimClock;

struct Options {
  QHostAddress host{QHostAddress::LocalHost};
  quint16 port = 1025;
  bool json = false;
  bool colour = false;
  bool window = false;
  bool mute = false;
};

// Receives datagrams where the kit would, hands each decoded frame to the kit model at the
// simulated time of its arrival and prints one line per datagram (JSON lines carry the model's
// state after the frame as "kit").
class KitSim : public QObject {
  Q_OBJECT
 public:
  // out may be null: nothing is printed.
  KitSim(const Options& options, std::FILE* out, KitModel& model, SimClock& clock,
         QObject* parent = nullptr);

  // False with a user text in *problem when the address cannot be bound (busy, not local).
  bool bind(QString* problem);
  QString address() const;
  qint64 Received() const { return received_; }

 signals:
  // The output went away (reader closed the pipe): nothing left to do.
  void outputClosed();
  // A datagram arrived, as an uncoloured text line (the window's frame list); only with
  // Options::window.
  void listed(const QString& line);

 private:
  QString bindError() const;
  void readPending();
  void take(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort);
  QString textLine(const link::DecodedFrame& frame, const QString& time, const QString& source,
                   double gapMs, bool hasGap, bool colour) const;
  bool writeLine(const QString& line);

  Options options_;
  std::FILE* out_;
  KitModel& model_;
  SimClock& clock_;
  QUdpSocket socket_;
  QElapsedTimer arrivals_;
  QHash<QString, qint64> lastArrivalNs_;  // by source "address:port"
  qint64 received_ = 0;
};

// Column titles of the text output.
QString textHeader(bool colour);

}  // namespace kubrio::kitsim
