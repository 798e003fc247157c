#include "firmware/SerialConsole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace kubrio::firmware {
namespace {

void Configure(QSerialPort& port, const QString& path) {
  port.setPortName(path);  // a path starting with "/" is opened as given
  port.setBaudRate(TSerialConsole::kBaudRate);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
}

// Qt answers a held lock file (and EBUSY) with PermissionError; the device's own mode was
// checked before, so a refusal now means another program has the port.
PortProblem OpenProblem(const QSerialPort& port, const QString& path) {
  const PortProblem device = CheckPortDevice(path);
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

PortProblem CheckPortDevice(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (path.isEmpty() || ::stat(native.constData(), &info) != 0) return PortProblem::Missing;
  if (!S_ISCHR(info.st_mode)) return PortProblem::NotSerial;
  if (::access(native.constData(), R_OK | W_OK) != 0) return PortProblem::NoPermission;
  return PortProblem::None;
}

PortProblem ProbePortOpen(const QString& path, QString* detail) {
  QSerialPort port;
  Configure(port, path);
  if (port.open(QIODevice::ReadWrite)) {
    port.close();
    return PortProblem::None;
  }
  if (detail != nullptr) *detail = port.errorString();
  return OpenProblem(port, path);
}

QString PortProblemText(PortProblem problem, const QString& path, const QString& detail) {
  switch (problem) {
    case PortProblem::None:
      return {};
    case PortProblem::Missing:
      return QStringLiteral("A porta %1 não existe. Confira o cabo e escolha a porta de novo.")
          .arg(path);
    case PortProblem::NotSerial:
      return QStringLiteral("%1 não é um dispositivo serial.").arg(path);
    case PortProblem::NoPermission:
      return QStringLiteral("Sem permissão para abrir %1. ").arg(path) +
             QString::fromUtf8(kDialoutSentence);
    case PortProblem::Busy:
      return QStringLiteral("A porta %1 está em uso por outro programa. Feche-o e tente de novo.")
          .arg(path);
    case PortProblem::Failed:
      return QStringLiteral("A porta %1 não respondeu como porta serial (%2).").arg(path, detail);
  }
  return {};
}

TSerialConsole::TSerialConsole(QObject* parent) : QObject(parent), FPort(this) {
  FPort.setObjectName(QStringLiteral("FCPDrv"));
  connect(&FPort, &QSerialPort::readyRead, this, [this] {
    const QByteArray chunk = FPort.readAll();
    if (!chunk.isEmpty()) emit DataReceived(chunk);
  });
  connect(&FPort, &QSerialPort::errorOccurred, this, &TSerialConsole::OnError);
}

bool TSerialConsole::Connect(const QString& path) {
  Disconnect();
  FPath = path;
  FProblem = PortProblem::None;
  FProblemDetail.clear();
  // A regular file or a missing path would otherwise be "opened" or refused with a vague text.
  if (const PortProblem device = CheckPortDevice(path); device != PortProblem::None) {
    FProblem = device;
    return false;
  }
  Configure(FPort, path);
  if (!FPort.open(QIODevice::ReadWrite)) {
    FProblemDetail = FPort.errorString();
    FProblem = OpenProblem(FPort, path);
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

bool TSerialConsole::Send(const QByteArray& bytes) {
  if (!FPort.isOpen()) return false;
  return FPort.write(bytes) == bytes.size();
}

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
