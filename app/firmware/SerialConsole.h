#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// The module's serial port: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// Ports are named by their device path (/dev/ttyUSB0), which is also what esptool takes.
class TSerialConsole : public QObject {
  Q_OBJECT
 public:
  static constexpr qint32 kBaudRate = 115200;

  explicit TSerialConsole(QObject* parent = nullptr);

  // The system's serial devices as paths, in the system's order.
  static QStringList SystemPorts();

  // Closes any open port, then opens `path`. False when it cannot be opened.
  bool Connect(const QString& path);
  // Harmless when nothing is open.
  void Disconnect();
  bool Connected() const;
  // The path last connected to; kept after a disconnect so that it can be taken again.
  QString PortPath() const { return FPath; }

 signals:
  // One chunk as it was read; lines are split or joined wherever reading cut them.
  void DataReceived(const QByteArray& chunk);
  // The open port failed (device unplugged, other end gone); it has been closed.
  void ConnectionLost(const QString& reason);

 private:
  void OnError(QSerialPort::SerialPortError error);

  QSerialPort FPort;
  QString FPath;
};

}  // namespace kubrio::firmware
