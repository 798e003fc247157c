// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include "link/KitEndpoint.h"

namespace kubrio::shell {

// Runs `kitsim --window` on loopback for `kubrio --simulate`: its window "Simulador do kit"
// shows the simulated car, arm, LED and buzzer and the frames received. Stopped when this object
// goes; its JSON lines (one per frame, with the kit's simulated state) come out as Reported.
class KitSimulator : public QObject {
  Q_OBJECT
 public:
  explicit KitSimulator(QObject* parent = nullptr);
  ~KitSimulator() override;

  // Starts `program --window --json --bind HOST:PORT` (plus `extraArgs`) unless something already
  // receives on that address. Returns a text for the user when the simulator cannot be started
  // or another one is already there; empty otherwise.
  QString start(const QString& program, const link::KitAddress& address,
                const QStringList& extraArgs = {});
  void stop();

  bool running() const { return process_.state() != QProcess::NotRunning; }
  bool alreadyListening() const { return alreadyListening_; }

  // True when a UDP socket cannot take host:port, i.e. someone receives there already.
  static bool isPortTaken(const link::KitAddress& address);

 signals:
  // One line kitsim printed: a received frame in JSON, its "kit" object the simulated state.
  void reported(const QString& line);

 private:
  void readOutput();

  QProcess process_;
  bool alreadyListening_ = false;
};

}  // namespace kubrio::shell
