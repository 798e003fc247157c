// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ConsoleSession.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <utility>

#include "firmware/SerialConsole.h"
#include "firmware/Settings.h"

namespace kubrio::firmware {

// Keeps one serial connection and its log in step with what the user, the cable and esptool do to
// the port. Opening, closing and losing the port each emit connectedChanged and then let
// updatePortCheck decide whether the polling timer is needed. That timer drives checkPorts, which
// notices a vanished device file and reopens the port in reconnectPath_ once it is back. A
// successful connection or a deliberate disconnection clears that path, while a pulled cable sets
// it. Memo text goes through addLine, which moves to this object's thread before it emits the line
// and writes it to the open log.
ConsoleSession::ConsoleSession(PortWatcher::Lister lister, std::chrono::milliseconds pollInterval,
                               QString logDir, QObject* parent)
    : QObject(parent), logDir_(std::move(logDir)) {
  serial_ = new SerialConsole(this);
  connect(serial_, &SerialConsole::dataReceived, this, &ConsoleSession::showReceived);
  connect(serial_, &SerialConsole::connectionLost, this,
          [this] { cableRemoved(serial_->portPath()); });
  watcher_ = new PortWatcher(std::move(lister), pollInterval, this);
  portCheck_.setInterval(pollInterval);
  connect(&portCheck_, &QTimer::timeout, this, &ConsoleSession::checkPorts);
}

bool ConsoleSession::connected() const { return serial_->connected(); }

void ConsoleSession::addLine(const QString& text) {
  // From another thread the line is queued to this one; the caller never waits for it.
  if (QThread::currentThread() != thread()) {
    // The text is captured by value because the caller's string may be gone when the queued call
    // runs.
    QMetaObject::invokeMethod(
        this, [this, text] { addLine(text); }, Qt::QueuedConnection);
    return;
  }
  // One time serves both the memo and the log, so the two agree.
  const QDateTime now = QDateTime::currentDateTime();
  emit lineAdded(text, now);
  if (!log_.isOpen()) return;
  switch (log_.write(now, text)) {
    case SessionLog::Written::Ok:
      break;
    case SessionLog::Written::NewFile: {
      const QString said = tr("O log %1 chegou a %2 KB; o console segue no log %3.")
                               .arg(QFileInfo(log_.previousFilePath()).fileName())
                               .arg(log_.fileLimit() / 1024)
                               .arg(QDir::toNativeSeparators(log_.filePath()));
      // Emitted and written directly, since going through addLine could enter this switch again.
      emit lineAdded(said, now);
      log_.write(now, said);
      break;
    }
    // The failure is only shown, as the log cannot take it. Closing the log makes later lines
    // return before the write.
    case SessionLog::Written::Failed:
      emit lineAdded(log_.failureText() + tr(". O console segue sem log."), now);
      log_.close();
      break;
  }
}

void ConsoleSession::clearLines() {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this] { clearLines(); }, Qt::QueuedConnection);
    return;
  }
  emit linesCleared();
}

// An empty path disconnects even when nothing is open, which also ends the wait for an unplugged
// cable.
void ConsoleSession::toggle(const QString& path) {
  if (path.isEmpty() || serial_->connected()) {
    disconnectWith(tr("UART Desconectada"));
    return;
  }
  connectTo(path);
}

// A failure leaves reconnectPath_ as it was, so the timer can try again.
bool ConsoleSession::connectTo(const QString& path, bool quiet) {
  if (!serial_->openConnection(path)) {
    if (serial_->lastProblem() == PortProblem::Busy) {
      busyPorts_.insert(path);
      emit busyPortsChanged();
    }
    if (!quiet) {
      addLine(tr("Não foi possível conectar na ") + path);
      addLine(serial_->lastProblemText());
    }
    emit connectedChanged(false);
    return false;
  }
  reconnectPath_.clear();
  if (busyPorts_.remove(path)) emit busyPortsChanged();
  watcher_->watchPath(path);
  // One log per connection; the console goes on without one when it cannot be written.
  if (!logDir_.isEmpty()) {
    const QString problem = log_.open(logDir_, path, QDateTime::currentDateTime(), logLimitBytes());
    if (!problem.isEmpty()) addLine(problem + tr(". O console segue sem log."));
  }
  // Comes after the log is opened, so the log includes this line.
  if (!quiet) addLine(tr("Conectado na ") + path);
  emit connectedChanged(true);
  updatePortCheck();
  return true;
}

// The path is forgotten, or the timer would undo the user's disconnection. The line is added
// before the log closes so that it is still recorded.
void ConsoleSession::disconnectWith(const QString& line) {
  serial_->closeConnection();
  reconnectPath_.clear();
  emit connectedChanged(false);
  addLine(line);
  log_.close();
  updatePortCheck();
}

void ConsoleSession::cableRemoved(const QString& path) {
  serial_->closeConnection();
  emit connectedChanged(false);
  addLine(tr("Cabo desconectado: a porta %1 sumiu. Ela será reconectada quando voltar.").arg(path));
  log_.close();
  reconnectPath_ = path;
  // Reset at each unplugging, so each one can report a failed reopening once.
  reconnectFailSaid_ = false;
  updatePortCheck();
}

void ConsoleSession::updatePortCheck() {
  const bool needed = serial_->connected() || !reconnectPath_.isEmpty() || !flashPort_.isEmpty();
  // Starting an active QTimer restarts its interval, so a running one is left alone.
  if (needed && !portCheck_.isActive()) portCheck_.start();
  if (!needed) portCheck_.stop();
}

// Handles one situation per tick: an open port first, then esptool's port, then a port being
// waited for.
void ConsoleSession::checkPorts() {
  // A device file that vanished is an unplugged cable even when the port raised no error.
  if (serial_->connected()) {
    if (!QFileInfo::exists(serial_->portPath())) cableRemoved(serial_->portPath());
    return;
  }
  if (!flashPort_.isEmpty()) {
    if (!flashPortGone_ && !QFileInfo::exists(flashPort_)) {
      flashPortGone_ = true;
      addLine(tr("Cabo desconectado durante a gravação: a porta %1 sumiu.").arg(flashPort_));
    }
    return;
  }
  if (reconnectPath_.isEmpty() || !QFileInfo::exists(reconnectPath_)) return;
  // A copy is needed: connectTo clears reconnectPath_ on success, which would empty a reference to
  // it before the message is built.
  const QString path = reconnectPath_;
  if (connectTo(path, true)) {
    addLine(tr("Cabo conectado de novo: reconectado na ") + path);
  } else if (!reconnectFailSaid_) {
    reconnectFailSaid_ = true;  // keeps trying quietly: device permissions may come a moment later
    addLine(tr("A porta %1 voltou, mas ainda não abriu: ").arg(path) + serial_->lastProblemText());
  }
  updatePortCheck();
}

void ConsoleSession::showReceived(const QByteArray& chunk) {
  if (use_ != SerialUse::Console) return;
  // Latin-1 maps each byte to one character, so a chunk cut anywhere still converts.
  addLine(tr("raw: ") + QString::fromLatin1(chunk));
}

bool ConsoleSession::send(const QByteArray& bytes, const QString& typed) {
  if (!serial_->connected()) {
    addLine(tr("Conecte a porta antes de enviar."));
    return false;
  }
  if (!serial_->send(bytes)) {
    addLine(tr("Não foi possível enviar para %1: confira o cabo e conecte de novo.")
                .arg(serial_->portPath()));
    return false;
  }
  addLine(tr("enviado: ") + typed);
  return true;
}

void ConsoleSession::lendToEsptool(const QString& flashPort) {
  // esptool needs the port to itself.
  if (serial_->connected()) {
    // Remembered only when the console had a port open; otherwise takeBackFromEsptool has nothing
    // to reopen. It may differ from flashPort.
    releasedPort_ = serial_->portPath();
    serial_->closeConnection();
    log_.close();
    emit connectedChanged(false);
    addLine(tr("Porta %1 liberada para o esptool").arg(releasedPort_));
  }
  use_ = SerialUse::FirmwareUpdate;
  flashPort_ = flashPort;
  flashPortGone_ = false;
  updatePortCheck();
}

void ConsoleSession::takeBackFromEsptool() {
  // The module restarts after esptool; what it prints now is worth seeing.
  use_ = SerialUse::Console;
  flashPort_.clear();
  // Emptied as it is read, so a second call does not reopen the port.
  const QString port = std::exchange(releasedPort_, QString());
  if (!port.isEmpty() && !serial_->connected()) {
    if (QFileInfo::exists(port)) {
      connectTo(port);
    } else {
      reconnectPath_ = port;  // unplugged meanwhile: taken again when it is back
    }
  }
  updatePortCheck();
}

}  // namespace kubrio::firmware
