// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LogFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <atomic>
#include <cstdio>

namespace kubrio::shell {

namespace {
// Turns each Qt message into one line of text, masks the secrets in it and appends it to a
// size-limited file, with a copy to stderr in some cases. Qt calls a plain static function, so
// this pointer leads from there to the object that install() registered. From then on handle()
// passes messages to write(), which works under the mutex and calls rotate() before a line that
// would not fit.
std::atomic<LogFile*> installed{nullptr};

const char* levelName(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "debug";
    case QtInfoMsg:
      return "info";
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical";
    case QtFatalMsg:
      return "fatal";
  }
  return "?";
}

// "kubrio.store warning: the text", after the time.
QString format(QtMsgType type, const char* category, const QString& text) {
  return QStringLiteral("%1 %2: %3")
      .arg(QLatin1String(category ? category : "default"), QLatin1String(levelName(type)), text);
}
}  // namespace

LogFile::LogFile(QString folder, bool toStderr, qint64 maxBytes)
    : folder_(std::move(folder)), toStderr_(toStderr), maxBytes_(maxBytes) {}

LogFile::~LogFile() {
  LogFile* self = this;
  // Only the object still registered puts the previous handler back; one that was never installed,
  // or was replaced by a later one, leaves Qt's handler alone.
  if (installed.compare_exchange_strong(self, nullptr)) qInstallMessageHandler(previous_);
}

QString LogFile::filePath() const { return QDir(folder_).filePath(QLatin1String(kFileName)); }

QString LogFile::install() {
  QString problem;
  {
    QMutexLocker lock(&mutex_);
    file_.setFileName(filePath());
    if (!QDir().mkpath(folder_) ||
        !file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      problem = file_.errorString();
      failed_ = true;
    }
  }
  // Set before the handler is switched, so the first message that reaches handle() already finds
  // its log.
  installed = this;
  previous_ = qInstallMessageHandler(&LogFile::handle);
  return problem;
}

void LogFile::addSecrets(const QStringList& secrets) {
  QMutexLocker lock(&mutex_);
  // Blank texts are skipped because replacing an empty string would put "***" between all
  // characters of a line.
  for (const QString& s : secrets)
    if (!s.trimmed().isEmpty() && !secrets_.contains(s)) secrets_ << s;
}

void LogFile::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (LogFile* log = installed.load()) log->write(type, context.category, text);
  if (type == QtFatalMsg) std::abort();
}

void LogFile::write(QtMsgType type, const char* category, const QString& text) {
  QMutexLocker lock(&mutex_);
  QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
                 format(type, category, text);
  // Done on the finished line, before either output, so stderr and the file get the same masked
  // text.
  for (const QString& secret : secrets_) line.replace(secret, QStringLiteral("***"));
  const QByteArray bytes = line.toUtf8() + '\n';
  // Without a terminal only what went wrong goes to stderr, as Qt itself does.
  const bool wrong = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
  if (toStderr_ || wrong || failed_) std::fputs(bytes.constData(), stderr);
  if (failed_) return;
  // With a limit of 1000, a file of 950 bytes and a line of 60 rotates first; a line of 50 still
  // fits.
  if (file_.size() + bytes.size() > maxBytes_) rotate();
  if (!file_.isOpen() || file_.write(bytes) != bytes.size() || !file_.flush()) {
    failed_ = true;
    std::fputs(QCoreApplication::translate("kubrio::shell::Main",
                                           "kubrio: o log %1 não pode mais ser gravado: %2\n")
                   .arg(QDir::toNativeSeparators(filePath()), file_.errorString())
                   .toLocal8Bit()
                   .constData(),
               stderr);
  }
}

void LogFile::rotate() {
  file_.close();
  const QString base = filePath();
  // QFile::rename does not overwrite, so the oldest file must go first.
  QFile::remove(base + QStringLiteral(".%1").arg(kKeptFiles));
  // Counts down so each target name is free: .2 becomes .3, then .1 becomes .2.
  for (int n = kKeptFiles - 1; n >= 1; --n)
    QFile::rename(base + QStringLiteral(".%1").arg(n), base + QStringLiteral(".%1").arg(n + 1));
  QFile::rename(base, base + QStringLiteral(".1"));
  // Append keeps the old lines if the rename failed; write() checks whether the file opened.
  file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

}  // namespace kubrio::shell
