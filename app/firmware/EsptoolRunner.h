// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>

#include "firmware/EsptoolCommand.h"
#include "firmware/EsptoolErrorLines.h"

namespace kubrio::firmware {

// The system's error number when `program` cannot be started (missing, not executable); 0 when
// it can.
int startProblem(const QString& program);

// esptool 5 colours its output and rewrites lines with terminal escapes when TERM names a
// terminal, even into a pipe. This asks every release for plain output.
QProcessEnvironment esptoolEnvironment();
// The text without terminal escape sequences (CSI, OSC, two- and three-character ESC sequences)
// and without the control characters a terminal would act on; tabs and line breaks stay.
QString stripTerminalEscapes(const QString& text);

// Runs one esptool process without a shell, reports its output line by line as it comes, and
// its outcome once. Never blocks the caller.
class EsptoolRunner : public QObject {
  Q_OBJECT
 public:
  explicit EsptoolRunner(QObject* parent = nullptr);
  ~EsptoolRunner() override;

  bool running() const;
  // Asks esptool to stop (SIGTERM) and kills it when it is still there after `grace`. Finished
  // follows as for any end; Cancelled tells it apart.
  void cancel(std::chrono::milliseconds grace);
  bool cancelled() const { return cancelled_; }
  // Of the last run, for failureLines.
  const QStringList& errorLines() const { return errorLines_.lines(); }
  // Emits startFailed (possibly before returning) or, later, Finished.
  void start(const EsptoolCommand& command, const QStringList& arguments,
             const QString& workingDir);

 signals:
  void output(const QString& line);
  // What has come of a line esptool has not ended yet; output follows once it is ended.
  void unfinishedLine(const QString& text);
  void startFailed(int code, const QString& systemText);
  void finished(int status, bool crashed);

 private:
  void readOutput();
  void emitLines(bool flushAll);
  void emitLine(const QString& line);

  std::unique_ptr<QProcess> process_;
  QByteArray pending_;
  EsptoolErrorLines errorLines_;
  QTimer killTimer_;
  bool cancelled_ = false;
};

}  // namespace kubrio::firmware
