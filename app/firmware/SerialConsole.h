#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// How joining the group that owns serial devices is explained, wherever a port is refused.
inline constexpr auto kDialoutSentence =
    "O usuário precisa estar no grupo dialout (sudo usermod -aG dialout $USER) e entrar de novo "
    "na sessão.";

// Why a port cannot be used.
enum class PortProblem { None, Missing, NotSerial, NoPermission, Busy, Failed };

// What can be learnt about a device path without opening it: that it exists, is a character
// device and may be read and written by this user.
PortProblem CheckPortDevice(const QString& path);
// Opens and closes the port at once: Busy when another program holds it. esptool resets the
// module anyway, so the brief open does no harm right before it runs.
PortProblem ProbePortOpen(const QString& path, QString* detail = nullptr);
// One sentence for the user; detail is the system's text for Failed.
QString PortProblemText(PortProblem problem, const QString& path, const QString& detail = {});

// The module's serial port: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// Ports are named by their device path (/dev/ttyUSB0), which is also what esptool takes.
class TSerialConsole : public QObject {
  Q_OBJECT
 public:
  static constexpr qint32 kBaudRate = 115200;

  explicit TSerialConsole(QObject* parent = nullptr);

  // Closes any open port, then opens `path`. False when it cannot be opened; LastProblem and
  // LastProblemText then say why.
  bool Connect(const QString& path);
  // Harmless when nothing is open.
  void Disconnect();
  bool Connected() const;
  // The path last connected to; kept after a disconnect so that it can be taken again.
  QString PortPath() const { return FPath; }
  PortProblem LastProblem() const { return FProblem; }
  QString LastProblemText() const { return PortProblemText(FProblem, FPath, FProblemDetail); }
  // Queues the bytes for the open port; false when no port is open.
  bool Send(const QByteArray& bytes);

 signals:
  // One chunk as it was read; lines are split or joined wherever reading cut them.
  void DataReceived(const QByteArray& chunk);
  // The open port failed (device unplugged, other end gone); it has been closed.
  void ConnectionLost(const QString& reason);

 private:
  void OnError(QSerialPort::SerialPortError error);

  QSerialPort FPort;
  QString FPath;
  PortProblem FProblem = PortProblem::None;
  QString FProblemDetail;
};

}  // namespace kubrio::firmware
