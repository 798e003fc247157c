// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace kubrio::firmware {

// The automatic log of one serial connection: a file in the Logs folder named by the date and
// the port, one timestamped line per console line, flushed as it goes so that it survives a
// crash. Opening a log prunes the oldest ones so that the folder stays under a size; a log that
// reaches a quarter of that size goes on in a new file, so a flood cannot make one huge file.
class SessionLog {
 public:
  enum class Written { Ok, NewFile, Failed };
  // The size at which one log goes on in a new file.
  static qint64 fileLimitFor(qint64 folderLimit);
  // "2024-05-01_14-03-59_ttyUSB0.log"; the port's last path part, other characters as "_".
  static QString fileNameFor(const QDateTime& start, const QString& port);
  // Removes the oldest *.log files (by date of change) until the folder's logs, `keep` included,
  // take at most limitBytes. `keep` itself is never removed.
  static void prune(const QString& folder, qint64 limitBytes, const QString& keep = {});

  ~SessionLog() { close(); }

  // Starts a new file; the problem for the user when it cannot be made (empty on success).
  QString open(const QString& folder, const QString& port, const QDateTime& start,
               qint64 limitBytes);
  // Failed from the first failure on; the file keeps what was written before it. NewFile: the
  // line went into a new file (previousFilePath is the full one).
  Written write(const QDateTime& time, const QString& line);
  void close();
  bool isOpen() const { return file_.isOpen(); }
  QString filePath() const { return file_.fileName(); }
  QString previousFilePath() const { return previous_; }
  qint64 fileLimit() const { return fileLimitFor(limit_); }
  // Why the last write failed, for the user.
  QString failureText() const;

 private:
  QString openFile(const QDateTime& start);

  QFile file_;
  QString folder_;
  QString port_;
  qint64 limit_ = 0;
  int part_ = 1;
  QString previous_;
  QString error_;
};

}  // namespace kubrio::firmware
