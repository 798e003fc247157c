// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashSession.h"

#include <QCoreApplication>
#include <cstring>

#include "firmware/EsptoolErrorLines.h"
#include "firmware/EsptoolNotFound.h"
#include "firmware/EsptoolProbe.h"
#include "firmware/FlashImage.h"
#include "firmware/SerialConsole.h"

namespace kubrio::firmware {

FlashSession::FlashSession(std::chrono::milliseconds cancelGrace, QObject* parent)
    : QObject(parent), cancelGrace_(cancelGrace) {
  esptool_ = new EsptoolRunner(this);
  connect(esptool_, &EsptoolRunner::output, this, &FlashSession::esptoolLine);
  connect(esptool_, &EsptoolRunner::unfinishedLine, this, [this](const QString& text) {
    if (const std::optional<FlashStep> found = progress_.readUnfinished(text)) emit step(*found);
  });
  connect(esptool_, &EsptoolRunner::startFailed, this,
          [this](int code, const QString& text) { end({startFailureText(code, text)}); });
  connect(esptool_, &EsptoolRunner::finished, this, [this](int status, bool crashed) {
    if (esptool_->cancelled()) {
      end({tr("Cancelado."), QCoreApplication::translate("Esptool", kMayNeedNewFlash)});
    } else if (status == 0 && !crashed) {
      end({job_.erase ? tr("Concluído com sucesso.") : tr("Gravação concluída")});
    } else {
      end(failureLines(status, crashed, esptool_->errorLines()));
    }
  });
  probe_ = new EsptoolProbe(this);
  connect(probe_, &EsptoolProbe::known, this, &FlashSession::run);
  connect(probe_, &EsptoolProbe::unknown, this, [this](const QString& reason) {
    if (state_ != State::Preparing) return;
    end({tr("Não foi possível saber a versão do esptool: ") + reason});
  });
}

FlashSession::~FlashSession() = default;

QStringList FlashSession::check(const FlashJob& job) const {
  EsptoolCommand command;
  try {
    command = findEsptool(job.workDir, job.configuredEsptool);
  } catch (const EsptoolNotFound& e) {
    return {QString::fromStdString(e.what())};
  }
  if (const int code = startProblem(command.program); code != 0) {
    return {startFailureText(code, QString::fromLocal8Bit(std::strerror(code)))};
  }
  if (!job.erase) {
    const QStringList problems = checkFlashImage(job.workDir, kitFlashLayout(job.firmwareFile));
    if (!problems.isEmpty()) return problems;
  }
  // The console's own port is free once it is handed over; any other is tried now.
  if (!job.portIsConsoles) {
    PortProblem problem = checkPortDevice(job.port);
    QString detail;
    if (problem == PortProblem::None) problem = probePortOpen(job.port, &detail);
    if (problem != PortProblem::None) return {portProblemText(problem, job.port, detail)};
  }
  return {};
}

void FlashSession::start(const FlashJob& job) {
  if (active()) return;
  job_ = job;
  state_ = State::Preparing;
  try {
    command_ = findEsptool(job.workDir, job.configuredEsptool);
  } catch (const EsptoolNotFound& e) {  // gone since the check
    end({QString::fromStdString(e.what())});
    return;
  }
  unknownProgressSaid_ = false;
  probe_->start(command_);
}

void FlashSession::run(const EsptoolVersion& version) {
  if (state_ != State::Preparing) return;
  progress_ = FlashProgress(job_.erase ? 0 : static_cast<int>(kitFlashLayout({}).size()));
  state_ = State::Running;
  emit step({-1, tr("esptool %1: iniciando...").arg(version.text()), false, false});
  esptool_->start(command_, flashArguments(job_.erase, job_.port, job_.firmwareFile, version),
                  flashWorkingDir(job_.erase, job_.workDir));
}

void FlashSession::esptoolLine(const QString& text) {
  const std::optional<FlashStep> found = progress_.read(text);
  if (found) emit step(*found);
  if (found && found->unknownFormat && !unknownProgressSaid_) {
    unknownProgressSaid_ = true;
    emit line(
        tr("Progresso do esptool num formato desconhecido; ele segue aqui no "
           "console."));
  }
  // Progress the bar shows would flood the console with a line per percent.
  if (found && found->progressLine && !found->unknownFormat) return;
  emit line(text);
}

void FlashSession::cancel() {
  if (state_ == State::Preparing) {
    probe_->stop();
    end({tr("Cancelado antes de o esptool começar: nada foi gravado.")});
  } else if (state_ == State::Running && !esptool_->cancelled()) {
    emit cancelling();
    emit step({-1, tr("Cancelando..."), false, false});
    esptool_->cancel(cancelGrace_);
  }
}

void FlashSession::end(const QStringList& outcome) {
  state_ = State::Idle;
  emit ended(outcome);
}

}  // namespace kubrio::firmware
