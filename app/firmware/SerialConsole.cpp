// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/SerialConsole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace kubrio::firmware {
namespace {

void configure(QSerialPort& port, const QString& path) {
  port.setPortName(path);  // a path starting with "/" is opened as given
  port.setBaudRate(SerialConsole::kBaudRate);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
}

// Qt answers a held lock file (and EBUSY) with PermissionError; the device's own mode was
// checked before, so a refusal now means another program has the port.
PortProblem openProblem(const QSerialPort& port, const QString& path) {
  const PortProblem device = checkPortDevice(path);
  if (device != PortProblem::None) return device;
  switch (port.error()) {
    case QSerialPort::PermissionError:
      return PortProblem::Busy;
    case QSerialPort::DeviceNotFoundError:
      return PortProblem::Missing;
    default:
      return PortProblem::Failed;
  }
}

}  // namespace

PortProblem checkPortDevice(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (path.isEmpty() || ::stat(native.constData(), &info) != 0) return PortProblem::Missing;
  if (!S_ISCHR(info.st_mode)) return PortProblem::NotSerial;
  if (::access(native.constData(), R_OK | W_OK) != 0) return PortProblem::NoPermission;
  return PortProblem::None;
}

PortProblem probePortOpen(const QString& path, QString* detail) {
  QSerialPort port;
  configure(port, path);
  if (port.open(QIODevice::ReadWrite)) {
    port.close();
    return PortProblem::None;
  }
  if (detail != nullptr) *detail = port.errorString();
  return openProblem(port, path);
}

QString portProblemText(PortProblem problem, const QString& path, const QString& detail) {
  switch (problem) {
    case PortProblem::None:
      return {};
    case PortProblem::Missing:
      return QCoreApplication::translate(
                 "SerialConsole",
                 "A porta %1 não existe. Confira o cabo e escolha a porta de novo.")
          .arg(path);
    case PortProblem::NotSerial:
      return QCoreApplication::translate("SerialConsole", "%1 não é um dispositivo serial.")
          .arg(path);
    case PortProblem::NoPermission:
      return QCoreApplication::translate("SerialConsole", "Sem permissão para abrir %1. ")
                 .arg(path) +
             QCoreApplication::translate("SerialConsole", kDialoutSentence);
    case PortProblem::Busy:
      return QCoreApplication::translate(
                 "SerialConsole",
                 "A porta %1 está em uso por outro programa. Feche-o e tente de novo.")
          .arg(path);
    case PortProblem::Failed:
      return QCoreApplication::translate(
                 "SerialConsole",
                 "A porta %1 não abriu como porta serial: confira o cabo e escolha a porta de "
                 "novo (%2).")
          .arg(path, detail);
  }
  return {};
}

SerialConsole::SerialConsole(QObject* parent) : QObject(parent), port_(this) {
  port_.setObjectName(QStringLiteral("FCPDrv"));
  connect(&port_, &QSerialPort::readyRead, this, [this] {
    const QByteArray chunk = port_.readAll();
    if (!chunk.isEmpty()) emit dataReceived(chunk);
  });
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialConsole::onError);
}

bool SerialConsole::openConnection(const QString& path) {
  closeConnection();
  path_ = path;
  problem_ = PortProblem::None;
  problemDetail_.clear();
  // A regular file or a missing path would otherwise be "opened" or refused with a vague text.
  if (const PortProblem device = checkPortDevice(path); device != PortProblem::None) {
    problem_ = device;
    return false;
  }
  configure(port_, path);
  if (!port_.open(QIODevice::ReadWrite)) {
    problemDetail_ = port_.errorString();
    problem_ = openProblem(port_, path);
    port_.clearError();
    return false;
  }
  // DTR and RTS stay as the system raises them on open; setting them fails on some adapters.
  return true;
}

void SerialConsole::closeConnection() {
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

bool SerialConsole::connected() const { return port_.isOpen(); }

bool SerialConsole::send(const QByteArray& bytes) {
  if (!port_.isOpen()) return false;
  return port_.write(bytes) == bytes.size();
}

void SerialConsole::onError(QSerialPort::SerialPortError error) {
  // Only a failure of the open port ends the connection; a refused open is Connect's answer,
  // and an unsupported line setting or a time-out leaves the port usable.
  const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                     error == QSerialPort::WriteError ||
                     error == QSerialPort::DeviceNotFoundError ||
                     error == QSerialPort::PermissionError;
  if (!fatal || !port_.isOpen()) return;
  const QString reason = port_.errorString();
  // Closing here stops the notifier, so a vanished device cannot raise the error again.
  port_.close();
  port_.clearError();
  emit connectionLost(reason);
}

}  // namespace kubrio::firmware
