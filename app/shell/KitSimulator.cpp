// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/KitSimulator.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QUdpSocket>
#include <csignal>

namespace kubrio::shell {

KitSimulator::KitSimulator(QObject* parent) : QObject(parent) {
  // kitsim's notes on stderr go where ours go; its frames are read here so the pipe never fills.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setChildProcessModifier([parent = ::getpid()] {
    // Ctrl+C in the terminal goes to kubrio alone, which sends its last frames and then ends
    // the simulator; and a kubrio that dies anyway takes the simulator with it.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(0);  // it died before the line above
  });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &KitSimulator::readOutput);
}

KitSimulator::~KitSimulator() { stop(); }

bool KitSimulator::isPortTaken(const link::KitAddress& address) {
  QUdpSocket probe;
  return !probe.bind(address.host, address.port);
}

QString KitSimulator::start(const QString& program, const link::KitAddress& address,
                            const QStringList& extraArgs) {
  if (isPortTaken(address)) {
    alreadyListening_ = true;
    return tr("Já há um simulador em %1; os quadros aparecem na janela dele.")
        .arg(address.toString());
  }
  // Packaged apart (kubrio-sim), so that the program alone pulls no sound libraries.
  if (!QFileInfo(program).isExecutable())
    return tr("Simulador não encontrado: %1. Instale o pacote kubrio-sim.").arg(program);
  process_.start(program, QStringList{QStringLiteral("--window"), QStringLiteral("--json"),
                                      QStringLiteral("--bind"), address.toString()} +
                              extraArgs);
  if (!process_.waitForStarted(3000))
    return tr("Não foi possível iniciar o simulador %1. Confira se ele foi instalado junto com o "
              "Kubrio e se pode ser executado. (%2)")
        .arg(QDir::toNativeSeparators(program), process_.errorString());
  return {};
}

void KitSimulator::readOutput() {
  while (process_.canReadLine()) {
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    if (!line.isEmpty()) emit reported(line);
  }
}

void KitSimulator::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(2000)) {
    process_.kill();
    process_.waitForFinished(1000);
  }
}

}  // namespace kubrio::shell
