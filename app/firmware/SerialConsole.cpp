#include "firmware/SerialConsole.h"

#include <QSerialPortInfo>

namespace kubrio::firmware {

TSerialConsole::TSerialConsole(QObject* parent) : QObject(parent), FPort(this) {
  FPort.setObjectName(QStringLiteral("FCPDrv"));
  connect(&FPort, &QSerialPort::readyRead, this, [this] {
    const QByteArray chunk = FPort.readAll();
    if (!chunk.isEmpty()) emit DataReceived(chunk);
  });
  connect(&FPort, &QSerialPort::errorOccurred, this, &TSerialConsole::OnError);
}

QStringList TSerialConsole::SystemPorts() {
  QStringList paths;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    paths << info.systemLocation();
  }
  return paths;
}

bool TSerialConsole::Connect(const QString& path) {
  Disconnect();
  FPath = path;
  FPort.setPortName(path);  // a path starting with "/" is opened as given
  FPort.setBaudRate(kBaudRate);
  FPort.setDataBits(QSerialPort::Data8);
  FPort.setParity(QSerialPort::NoParity);
  FPort.setStopBits(QSerialPort::OneStop);
  FPort.setFlowControl(QSerialPort::NoFlowControl);
  if (!FPort.open(QIODevice::ReadWrite)) {
    FPort.clearError();
    return false;
  }
  // DTR and RTS stay as the system raises them on open; setting them fails on some adapters.
  return true;
}

void TSerialConsole::Disconnect() {
  if (FPort.isOpen()) FPort.close();
  FPort.clearError();
}

bool TSerialConsole::Connected() const { return FPort.isOpen(); }

void TSerialConsole::OnError(QSerialPort::SerialPortError error) {
  // Only a failure of the open port ends the connection; a refused open is Connect's answer,
  // and an unsupported line setting or a time-out leaves the port usable.
  const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                     error == QSerialPort::WriteError || error == QSerialPort::DeviceNotFoundError ||
                     error == QSerialPort::PermissionError;
  if (!fatal || !FPort.isOpen()) return;
  const QString reason = FPort.errorString();
  // Closing here stops the notifier, so a vanished device cannot raise the error again.
  FPort.close();
  FPort.clearError();
  emit ConnectionLost(reason);
}

}  // namespace kubrio::firmware
