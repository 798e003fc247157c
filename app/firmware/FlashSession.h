// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

#include "firmware/EsptoolCommand.h"
#include "firmware/EsptoolRunner.h"
#include "firmware/EsptoolVersion.h"
#include "firmware/FlashProgress.h"

namespace kubrio::firmware {

class EsptoolProbe;

// One erase or write of the module's flash.
struct FlashJob {
  bool erase = true;
  QString port;
  QString firmwareFile;  // the stored file name inside the Firmwares folder; write only
  QString workDir;
  QString configuredEsptool;  // the esptool the settings name; empty for none
  // The console holds the port and hands it over to esptool; nothing else may hold it.
  bool portIsConsoles = false;
};

// The flash run between its pre-flight checks and esptool's end: the version probe, esptool with
// its progress, cancel and the outcome. Reports by signals and touches no widget.
class FlashSession : public QObject {
  Q_OBJECT
 public:
  explicit FlashSession(std::chrono::milliseconds cancelGrace, QObject* parent = nullptr);
  ~FlashSession() override;

  // Everything that would only show up as an esptool failure minutes later; the lines that say
  // why the job cannot run, empty when it can. Changes nothing.
  QStringList check(const FlashJob& job) const;
  // Starts a job that passed check: the version probe, then esptool; `ended` follows.
  void start(const FlashJob& job);
  // Before esptool runs it ends at once; a running esptool is asked to stop, then killed.
  void cancel();
  bool active() const { return state_ != State::Idle; }
  const FlashJob& job() const { return job_; }

 signals:
  // A line for the console: esptool's own, or a note about the run.
  void line(const QString& text);
  void step(const kubrio::firmware::FlashStep& step);
  // A cancel reached esptool; it cannot be asked again.
  void cancelling();
  void ended(const QStringList& outcome);

 private:
  enum class State { Idle, Preparing, Running };
  void run(const EsptoolVersion& version);
  void esptoolLine(const QString& text);
  void end(const QStringList& outcome);

  std::chrono::milliseconds cancelGrace_;
  State state_ = State::Idle;
  FlashJob job_;
  EsptoolCommand command_;
  FlashProgress progress_;
  bool unknownProgressSaid_ = false;
  EsptoolRunner* esptool_ = nullptr;
  EsptoolProbe* probe_ = nullptr;
};

}  // namespace kubrio::firmware
