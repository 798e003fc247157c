// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace kubrio::firmware {

QString SessionLog::fileNameFor(const QDateTime& start, const QString& port) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  QString name = QFileInfo(port).fileName();
  // "/dev/tty.usb:1" gives "tty.usb_1"; an empty port gives "porta", and the same prefix keeps a
  // name from starting with a dot.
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

qint64 SessionLog::fileLimitFor(qint64 folderLimit) {
  return std::max<qint64>(folderLimit / 4, 64 * 1024);
}

QString SessionLog::open(const QString& folder, const QString& port, const QDateTime& start,
                         qint64 limitBytes) {
  close();
  folder_ = folder;
  port_ = port;
  limit_ = limitBytes;
  part_ = 1;
  error_.clear();
  return openFile(start);
}

QString SessionLog::openFile(const QDateTime& start) {
  const QDir dir(folder_);
  if (!dir.mkpath(QStringLiteral("."))) {
    return QCoreApplication::translate(
               "SessionLog",
               "Não foi possível criar a pasta de logs %1: confira a permissão da "
               "pasta de dados ou escolha outra em Configurações")
        .arg(QDir::toNativeSeparators(folder_));
  }
  prune(folder_, limit_);
  // Two connections within one second get their own files; the parts of one log count up, so a
  // pruned part's name is not taken again.
  const QString name = fileNameFor(start, port_);
  const auto pathOf = [&](int part) {
    return dir.filePath(part == 1 ? name
                                  : QString(name).replace(QLatin1String(".log"),
                                                          QStringLiteral("-%1.log").arg(part)));
  };
  while (QFileInfo::exists(pathOf(part_))) ++part_;
  file_.setFileName(pathOf(part_));
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    const QString reason = file_.errorString();
    file_.setFileName(QString());
    return QCoreApplication::translate(
               "SessionLog",
               "Não foi possível criar o log em %1: confira a permissão e o espaço "
               "livre da pasta de logs (%2)")
        .arg(QDir::toNativeSeparators(folder_), reason);
  }
  return {};
}

SessionLog::Written SessionLog::write(const QDateTime& time, const QString& line) {
  if (!file_.isOpen()) return Written::Failed;
  const QByteArray text =
      (time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + line + QLatin1Char('\n'))
          .toUtf8();
  Written written = Written::Ok;
  if (file_.size() > 0 && file_.size() + text.size() > fileLimit()) {
    const QString full = file_.fileName();
    file_.close();
    ++part_;
    if (const QString problem = openFile(time); !problem.isEmpty()) {
      error_ = problem;
      return Written::Failed;
    }
    previous_ = full;
    written = Written::NewFile;
  }
  if (file_.write(text) != text.size() || !file_.flush()) {
    file_.close();
    return Written::Failed;
  }
  return written;
}

QString SessionLog::failureText() const {
  if (!error_.isEmpty()) return error_;
  return QCoreApplication::translate(
             "SessionLog",
             "Não foi possível gravar o log %1: confira o espaço livre e a permissão "
             "da pasta de logs (%2)")
      .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString());
}

void SessionLog::close() {
  if (file_.isOpen()) file_.close();
}

}  // namespace kubrio::firmware
