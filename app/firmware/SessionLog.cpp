#include "firmware/SessionLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace kubrio::firmware {

QString SessionLog::fileNameFor(const QDateTime& start, const QString& port) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  QString name = QFileInfo(port).fileName();
  name.replace(unsafe, QStringLiteral("_"));
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1String("porta"));
  return start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + name + QStringLiteral(".log");
}

void SessionLog::prune(const QString& folder, qint64 limitBytes, const QString& keep) {
  QFileInfoList logs = QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files,
                                                  QDir::Time | QDir::Reversed);  // oldest first
  qint64 total = 0;
  for (const QFileInfo& log : logs) total += log.size();
  const QString kept = QFileInfo(keep).absoluteFilePath();
  for (const QFileInfo& log : logs) {
    if (total <= limitBytes) break;
    if (!keep.isEmpty() && log.absoluteFilePath() == kept) continue;
    if (log.fileName() == QLatin1String("kubrio.log")) continue;  // the program's, it rotates
    if (QFile::remove(log.absoluteFilePath())) total -= log.size();
  }
}

QString SessionLog::open(const QString& folder, const QString& port, const QDateTime& start,
                         qint64 limitBytes) {
  close();
  const QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) {
    return QStringLiteral("Não foi possível criar a pasta de logs %1")
        .arg(QDir::toNativeSeparators(folder));
  }
  prune(folder, limitBytes);
  // Two connections within one second get their own files.
  QString path = dir.filePath(fileNameFor(start, port));
  for (int n = 2; QFileInfo::exists(path); ++n) {
    path = dir.filePath(
        fileNameFor(start, port).replace(QLatin1String(".log"), QStringLiteral("-%1.log").arg(n)));
  }
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    const QString reason = file_.errorString();
    file_.setFileName(QString());
    return QStringLiteral("Não foi possível criar o log em %1: %2")
        .arg(QDir::toNativeSeparators(folder), reason);
  }
  return {};
}

bool SessionLog::write(const QDateTime& time, const QString& line) {
  if (!file_.isOpen()) return false;
  const QByteArray text =
      (time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + line + QLatin1Char('\n'))
          .toUtf8();
  if (file_.write(text) != text.size() || !file_.flush()) {
    file_.close();
    return false;
  }
  return true;
}

void SessionLog::close() {
  if (file_.isOpen()) file_.close();
}

}  // namespace kubrio::firmware
