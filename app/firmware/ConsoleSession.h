// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>

#include "firmware/PortWatcher.h"
#include "firmware/SessionLog.h"

namespace kubrio::firmware {

class SerialConsole;

enum class SerialUse { Console, FirmwareUpdate };

// The console's connection to the module: connect, disconnect, an unplugged cable taken again
// when it is back, the port lent to esptool and taken back, and one session log per connection.
// Every memo line goes through addLine, so the log holds what the memo shows. Reports by
// signals and touches no widget.
class ConsoleSession : public QObject {
  Q_OBJECT
 public:
  // logDir: the session logs; none are written when empty.
  ConsoleSession(PortWatcher::Lister lister, std::chrono::milliseconds pollInterval, QString logDir,
                 QObject* parent = nullptr);

  SerialConsole& serial() { return *serial_; }
  const SerialConsole& serial() const { return *serial_; }
  PortWatcher& watcher() { return *watcher_; }
  bool connected() const;
  SerialUse use() const { return use_; }
  // Another program held the port at the last try.
  bool isBusy(const QString& path) const { return busyPorts_.contains(path); }
  // The session log being written, empty when none.
  QString logPath() const { return log_.isOpen() ? log_.filePath() : QString(); }

  // A memo line: shown (lineAdded) and written to the log of the connection. Both may be
  // called from any thread; a call from another thread is queued to this object's.
  void addLine(const QString& text);
  void clearLines();

  // The UART button: an empty path or a connected console disconnects, else it connects.
  void toggle(const QString& path);
  // quiet: the caller says what happened (a reconnection), also when it fails.
  bool connectTo(const QString& path, bool quiet = false);
  // False, with a memo line, when the line could not be sent.
  bool send(const QByteArray& bytes, const QString& typed);

  // esptool takes the port `flashPort`: the console lets go of its own and watches the cable.
  void lendToEsptool(const QString& flashPort);
  // esptool has ended: the port it took from the console is opened again, or waited for.
  void takeBackFromEsptool();

 signals:
  void lineAdded(const QString& text, const QDateTime& time);
  void linesCleared();
  void connectedChanged(bool connected);
  // A port was found held by another program, or free again.
  void busyPortsChanged();

 private:
  void disconnectWith(const QString& line);
  void cableRemoved(const QString& path);
  void showReceived(const QByteArray& chunk);
  void checkPorts();
  void updatePortCheck();

  QString logDir_;
  SerialConsole* serial_ = nullptr;
  PortWatcher* watcher_ = nullptr;
  SerialUse use_ = SerialUse::Console;
  QString flashPort_;  // esptool's port while it runs; empty otherwise
  bool flashPortGone_ = false;
  QString releasedPort_;   // the console's port while esptool has it
  QString reconnectPath_;  // a port whose cable was pulled, taken again when it is back
  bool reconnectFailSaid_ = false;
  QSet<QString> busyPorts_;
  QTimer portCheck_;
  SessionLog log_;
};

}  // namespace kubrio::firmware
