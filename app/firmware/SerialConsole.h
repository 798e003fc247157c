// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// How joining the group that owns serial devices is explained, wherever a port is refused.
// Translated where used (context "SerialConsole").
inline constexpr auto kDialoutSentence = QT_TRANSLATE_NOOP(
    "SerialConsole",
    "O usuário precisa estar no grupo dialout (sudo usermod -aG dialout $USER) e entrar de novo "
    "na sessão.");

// Why a port cannot be used.
enum class PortProblem { None, Missing, NotSerial, NoPermission, Busy, Failed };

// What can be learnt about a device path without opening it: that it exists, is a character
// device and may be read and written by this user.
PortProblem checkPortDevice(const QString& path);
// Opens and closes the port at once: Busy when another program holds it. esptool resets the
// module anyway, so the brief open does no harm right before it runs.
PortProblem probePortOpen(const QString& path, QString* detail = nullptr);
// One sentence for the user; detail is the system's text for Failed.
QString portProblemText(PortProblem problem, const QString& path, const QString& detail = {});

// The module's serial port: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// Ports are named by their device path (/dev/ttyUSB0), which is also what esptool takes.
class SerialConsole : public QObject {
  Q_OBJECT
 public:
  static constexpr qint32 kBaudRate = 115200;

  explicit SerialConsole(QObject* parent = nullptr);

  // Closes any open port, then opens `path`. False when it cannot be opened; lastProblem and
  // lastProblemText then say why.
  bool openConnection(const QString& path);
  // Harmless when nothing is open.
  void closeConnection();
  bool connected() const;
  // The path last connected to; kept after a disconnect so that it can be taken again.
  QString portPath() const { return path_; }
  PortProblem lastProblem() const { return problem_; }
  QString lastProblemText() const { return portProblemText(problem_, path_, problemDetail_); }
  // Queues the bytes for the open port; false when no port is open.
  bool send(const QByteArray& bytes);

 signals:
  // One chunk as it was read; lines are split or joined wherever reading cut them.
  void dataReceived(const QByteArray& chunk);
  // The open port failed (device unplugged, other end gone); it has been closed.
  void connectionLost(const QString& reason);

 private:
  void onError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  QString path_;
  PortProblem problem_ = PortProblem::None;
  QString problemDetail_;
};

}  // namespace kubrio::firmware
