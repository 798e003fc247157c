// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolRunner.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "firmware/FirmwareLog.h"

namespace kubrio::firmware {

namespace {

// QProcess gives the system's text but not its number; find the number whose text it ends with.
int errnoOf(const QString& text) {
  for (int code = 1; code < 256; ++code) {
    if (text.endsWith(QString::fromLocal8Bit(std::strerror(code)))) return code;
  }
  return -1;
}

}  // namespace

QProcessEnvironment esptoolEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Unbuffered Python output, so progress lines arrive while esptool works.
  env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
  env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
  env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
  return env;
}

QString stripTerminalEscapes(const QString& text) {
  const auto at = [&text](qsizetype i) { return i < text.size() ? text.at(i).unicode() : 0; };
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    const bool csi = (c == 0x1b && at(i + 1) == u'[') || c == 0x9b;
    if (csi) {
      // Parameters and intermediates (0x20-0x3F), then one final character (0x40-0x7E).
      i += c == 0x9b ? 1 : 2;
      while (i < text.size() && at(i) >= 0x20 && at(i) <= 0x3f) ++i;
      if (at(i) < 0x40 || at(i) > 0x7e) --i;  // cut short: the character is looked at again
      continue;
    }
    if (c == 0x1b && at(i + 1) == u']') {
      // Operating system command: ends at BEL or at ESC backslash.
      i += 2;
      while (i < text.size() && at(i) != 0x07 && !(at(i) == 0x1b && at(i + 1) == u'\\')) ++i;
      if (at(i) == 0x1b) ++i;
      continue;
    }
    if (c == 0x1b) {
      // ESC, any intermediates (0x20-0x2F), one final character: ESC 7, ESC ( B.
      ++i;
      while (i < text.size() && at(i) >= 0x20 && at(i) <= 0x2f) ++i;
      continue;
    }
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f) continue;
    plain.append(QChar(c));
  }
  return plain;
}

int startProblem(const QString& program) {
  return ::access(QFile::encodeName(program).constData(), X_OK) == 0 ? 0 : errno;
}

EsptoolRunner::EsptoolRunner(QObject* parent) : QObject(parent) {
  killTimer_.setSingleShot(true);
  connect(&killTimer_, &QTimer::timeout, this, [this] {
    if (running()) process_->kill();
  });
}

EsptoolRunner::~EsptoolRunner() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(3000);
  }
}

bool EsptoolRunner::running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

void EsptoolRunner::cancel(std::chrono::milliseconds grace) {
  if (!running() || cancelled_) return;
  cancelled_ = true;
  process_->terminate();
  killTimer_.start(grace);
}

void EsptoolRunner::start(const EsptoolCommand& command, const QStringList& arguments,
                          const QString& workingDir) {
  // The system's own reason, before QProcess folds it into its generic failure.
  if (const int code = startProblem(command.program); code != 0) {
    emit startFailed(code, QString::fromLocal8Bit(std::strerror(code)));
    return;
  }
  if (!QFileInfo(workingDir).isDir()) {
    emit startFailed(
        ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(": ") + workingDir);
    return;
  }
  pending_.clear();
  errorLines_.clear();
  cancelled_ = false;
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setWorkingDirectory(workingDir);
  process_->setProgram(command.program);
  process_->setArguments(command.prefix + arguments);
  process_->setProcessEnvironment(esptoolEnvironment());
  QProcess* process = process_.get();
  connect(process, &QProcess::readyRead, this, &EsptoolRunner::readOutput);
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) {
      const QString text = process->errorString();
      emit startFailed(errnoOf(text), text);
    }
  });
  connect(process, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
    killTimer_.stop();
    readOutput();
    emitLines(true);
    qCInfo(lcFirmware) << "esptool ended:" << (how == QProcess::CrashExit ? "crashed" : "status")
                       << status;
    emit finished(status, how == QProcess::CrashExit);
  });
  qCInfo(lcFirmware).noquote() << "esptool runs:" << command.program
                               << (command.prefix + arguments).join(QLatin1Char(' '));
  process_->start();
}

void EsptoolRunner::readOutput() {
  if (!process_) return;
  pending_ += process_->readAll();
  emitLines(false);
  if (const QString tail = stripTerminalEscapes(QString::fromUtf8(pending_)).trimmed();
      !tail.isEmpty()) {
    emit unfinishedLine(tail);
  }
}

void EsptoolRunner::emitLines(bool flushAll) {
  // esptool rewrites its progress line with '\r'; each rewrite is a line of its own here.
  qsizetype start = 0;
  for (qsizetype i = 0; i < pending_.size(); ++i) {
    const char c = pending_.at(i);
    if (c != '\n' && c != '\r') continue;
    const QString line =
        stripTerminalEscapes(QString::fromUtf8(pending_.mid(start, i - start))).trimmed();
    if (!line.isEmpty()) emitLine(line);
    start = i + 1;
  }
  pending_.remove(0, start);
  if (flushAll) {
    const QString rest = stripTerminalEscapes(QString::fromUtf8(pending_)).trimmed();
    if (!rest.isEmpty()) emitLine(rest);
    pending_.clear();
  }
}

void EsptoolRunner::emitLine(const QString& line) {
  errorLines_.add(line);
  emit output(line);
}

}  // namespace kubrio::firmware
