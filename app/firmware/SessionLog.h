#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace kubrio::firmware {

// The automatic log of one serial connection: a file in the Logs folder named by the date and
// the port, one timestamped line per console line, flushed as it goes so that it survives a
// crash. Opening a log prunes the oldest ones so that the folder stays under a size.
class SessionLog {
 public:
  // "2024-05-01_14-03-59_ttyUSB0.log"; the port's last path part, other characters as "_".
  static QString fileNameFor(const QDateTime& start, const QString& port);
  // Removes the oldest *.log files (by date of change) until the folder's logs, `keep` included,
  // take at most limitBytes. `keep` itself is never removed.
  static void prune(const QString& folder, qint64 limitBytes, const QString& keep = {});

  ~SessionLog() { close(); }

  // Starts a new file; the problem for the user when it cannot be made (empty on success).
  QString open(const QString& folder, const QString& port, const QDateTime& start,
               qint64 limitBytes);
  // False from the first failure on; the file keeps what was written before it.
  bool write(const QDateTime& time, const QString& line);
  void close();
  bool isOpen() const { return file_.isOpen(); }
  QString filePath() const { return file_.fileName(); }
  QString errorText() const { return file_.errorString(); }

 private:
  QFile file_;
};

}  // namespace kubrio::firmware
