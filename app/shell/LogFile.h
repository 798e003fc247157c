// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

namespace kubrio::shell {

// The program's log: every Qt message, one time-stamped line each, into Logs/kubrio.log, kept
// under a size by rotating to kubrio.log.1 .. kubrio.log.3; and to stderr when asked (started
// from a terminal). Secrets handed to it never reach a line. While installed it is Qt's message
// handler.
class LogFile {
 public:
  static constexpr auto kFileName = "kubrio.log";
  static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;
  static constexpr int kKeptFiles = 3;

  LogFile(QString folder, bool toStderr, qint64 maxBytes = kDefaultMaxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens the file and becomes Qt's message handler. Returns the reason when the file cannot be
  // written (the messages then go to stderr alone); empty on success.
  QString install();
  // Texts that are replaced by "***" wherever they would appear (the catalogue's keys).
  void addSecrets(const QStringList& secrets);
  QString filePath() const;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
  void write(QtMsgType type, const char* category, const QString& text);
  void rotate();

  const QString folder_;
  const bool toStderr_;
  const qint64 maxBytes_;
  QRecursiveMutex mutex_;  // a message raised while writing one comes back here
  QFile file_;
  QStringList secrets_;
  bool failed_ = false;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace kubrio::shell
