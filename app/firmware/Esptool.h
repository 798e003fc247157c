#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "firmware/FlashImage.h"

namespace kubrio::firmware {

// The esptool release that will run; its major number decides the command spelling.
struct EsptoolVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;

  // 5.x prefers write-flash and warns about write_flash, which 2.x to 4.x require.
  bool usesDashes() const { return major >= 5; }
  QString text() const;
};

// esptool's arguments, one list element per argument: nothing is split or quoted again.
QStringList eraseArguments(const QString& port, const EsptoolVersion& version);
// firmwareFile: the stored file name of the kit firmware, inside the Firmwares folder.
QStringList writeArguments(const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version);

// Where esptool runs for each action, relative to the work directory.
QString eraseWorkingDir(const QString& workDir);
QString writeWorkingDir(const QString& workDir);

// The arguments and working folder of an erase or a write, spelled for the esptool release.
QStringList flashArguments(bool erase, const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version);
QString flashWorkingDir(bool erase, const QString& workDir);

// The esptool the settings name ("esptool/path"); empty when none.
QString configuredEsptoolPath();

class EsptoolNotFound : public std::runtime_error {
 public:
  explicit EsptoolNotFound(const QStringList& searched);
  QStringList searched;
};

// How to start esptool: the program and the arguments that come before esptool's own (a Python
// interpreter runs an esptool.py that is not executable).
struct EsptoolCommand {
  QString program;
  QStringList prefix;
};

// Looks for esptool: the configured path, then the work directory's ESP8266 folder (esptool,
// esptool.py), then esptool and esptool.py on the PATH. Throws EsptoolNotFound listing where
// it looked.
EsptoolCommand findEsptool(const QString& workDir, const QString& configured);

// The system's error number when `program` cannot be started (missing, not executable); 0 when
// it can.
int startProblem(const QString& program);

// esptool 5 colours its output and rewrites lines with terminal escapes when TERM names a
// terminal, even into a pipe. This asks every release for plain output.
QProcessEnvironment esptoolEnvironment();
// The text without terminal escape sequences (CSI, OSC, two- and three-character ESC sequences)
// and without the control characters a terminal would act on; tabs and line breaks stay.
QString stripTerminalEscapes(const QString& text);

// The system's reason why esptool could not be started, for the user: "Erro: <code> - ", what is
// wrong and what to do, then the system's own text in parentheses.
QString startFailureText(int code, const QString& systemText);

// What esptool said about its failure: its reason line ("A fatal error occurred: ...", "A serial
// exception error occurred: ...") and the lines after it (the reason may go on in its own line),
// or else the last line it printed. Its fixed trailer (the pySerial note, the troubleshooting
// link) is no reason and is left out.
class EsptoolErrorLines {
 public:
  void clear();
  void add(const QString& line);
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
  bool reasonSeen_ = false;
};

// Said after a run that did not end well: what was written may be cut short.
// Translated where used (context "Esptool").
inline constexpr auto kMayNeedNewFlash =
    QT_TRANSLATE_NOOP("Esptool", "O módulo pode precisar de uma nova gravação.");

// The memo lines for an esptool that ended without success: "Erro: <status> - " with what went
// wrong in Portuguese and esptool's own reason in parentheses, kMayNeedNewFlash, then a hint
// for the cases a user can mend.
QStringList failureLines(int status, bool crashed, const QStringList& errorLines);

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
