// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolProbe.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "firmware/EsptoolRunner.h"

namespace kubrio::firmware {
namespace {

EsptoolVersion fromMatch(const QRegularExpressionMatch& match) {
  return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

// The prefix belongs to the key because two scripts run by the same python3 are different
// esptools.
QString cacheKey(const EsptoolCommand& command) {
  return (QStringList{command.program} + command.prefix).join(QLatin1Char('\n'));
}

QDateTime stamp(const EsptoolCommand& command) {
  // With an interpreter in front, the script is the file whose change makes a remembered version
  // stale.
  const QString file = command.prefix.isEmpty() ? command.program : command.prefix.first();
  return QFileInfo(file).lastModified();
}

}  // namespace

std::optional<EsptoolVersion> parseEsptoolVersion(const QString& output) {
  // The named form is tried first, and the bare form must fill a whole line. A missing patch
  // number counts as 0, so "esptool v5.0" gives 5.0.0.
  static const QRegularExpression named(
      QStringLiteral("esptool(?:\\.py)?\\s+v(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
  static const QRegularExpression bare(
      QStringLiteral("^\\s*v?(\\d+)\\.(\\d+)(?:\\.(\\d+))?[\\w.+-]*\\s*$"),
      QRegularExpression::MultilineOption);
  if (const QRegularExpressionMatch m = named.match(output); m.hasMatch()) return fromMatch(m);
  if (const QRegularExpressionMatch m = bare.match(output); m.hasMatch()) return fromMatch(m);
  return std::nullopt;
}

EsptoolProbe::EsptoolProbe(QObject* parent) : QObject(parent) {
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, [this] {
    stop();
    emit unknown(tr("o esptool não respondeu"));
  });
}

EsptoolProbe::~EsptoolProbe() { stop(); }

void EsptoolProbe::stop() {
  timeout_.stop();
  if (!process_) return;
  process_->disconnect(this);
  process_->kill();
  // Reaped by QProcess's own handler; this object no longer listens.
  process_.release()->deleteLater();
}

void EsptoolProbe::start(const EsptoolCommand& command, std::chrono::milliseconds timeout) {
  stop();
  command_ = command;
  triedOption_ = false;
  const auto remembered = versions_.find(cacheKey(command));
  if (remembered != versions_.end() && remembered->second.first == stamp(command)) {
    const EsptoolVersion version = remembered->second.second;
    // Queued so that the caller gets the signal after start has returned, as with a real probe.
    QMetaObject::invokeMethod(
        this, [this, version] { emit known(version); }, Qt::QueuedConnection);
    return;
  }
  timeout_.start(timeout);
  run({QStringLiteral("version")});
}

void EsptoolProbe::run(const QStringList& arguments) {
  output_.clear();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setProgram(command_.program);
  process_->setArguments(command_.prefix + arguments);
  process_->setProcessEnvironment(esptoolEnvironment());
  QProcess* process = process_.get();
  connect(process, &QProcess::readyRead, this, [this, process] { output_ += process->readAll(); });
  connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) ended(false);
  });
  connect(process, &QProcess::finished, this,
          [this, process](int status, QProcess::ExitStatus how) {
            output_ += process->readAll();
            ended(status == 0 && how == QProcess::NormalExit);
          });
  process_->start();
}

void EsptoolProbe::ended(bool answered) {
  const QString output = stripTerminalEscapes(QString::fromUtf8(output_));
  const std::optional<EsptoolVersion> version =
      answered ? parseEsptoolVersion(output) : std::nullopt;
  process_.release()->deleteLater();  // still inside one of its signals
  if (version) {
    timeout_.stop();
    versions_[cacheKey(command_)] = {stamp(command_), *version};
    emit known(*version);
    return;
  }
  if (!triedOption_) {
    triedOption_ = true;
    run({QStringLiteral("--version")});
    return;
  }
  timeout_.stop();
  const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  emit unknown(lines.isEmpty() ? tr("o esptool não disse sua versão")
                               : tr("o esptool respondeu: ") + lines.last().trimmed());
}

}  // namespace kubrio::firmware
