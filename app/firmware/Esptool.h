#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace kubrio::firmware {

// Flash layout of the kit module: boot loader, kit firmware and the fixed data files.
inline constexpr auto kBootFile = "Firmwares/boot_v1.7.bin";
inline constexpr auto kInitDataFile = "Firmwares/esp_init_data_default.bin";
inline constexpr auto kBlankFile = "Firmwares/blank.bin";

// esptool's arguments, one list element per argument: nothing is split or quoted again.
QStringList EraseArguments(const QString& port);
// firmwareFile: the stored file name of the kit firmware, inside the Firmwares folder.
QStringList WriteArguments(const QString& port, const QString& firmwareFile);

// Where esptool runs for each action, relative to the work directory.
QString EraseWorkingDir(const QString& workDir);
QString WriteWorkingDir(const QString& workDir);

// The settings key that may name esptool explicitly.
inline constexpr auto kEsptoolPathKey = "esptool/path";
QString ConfiguredEsptoolPath();

class TEsptoolNotFound : public std::runtime_error {
 public:
  explicit TEsptoolNotFound(const QStringList& searched);
  QStringList Searched;
};

// How to start esptool: the program and the arguments that come before esptool's own (a Python
// interpreter runs an esptool.py that is not executable).
struct TEsptoolCommand {
  QString Program;
  QStringList Prefix;
};

// Looks for esptool: the configured path, then the work directory's ESP8266 folder (esptool,
// esptool.py), then esptool and esptool.py on the PATH. Throws TEsptoolNotFound listing where
// it looked.
TEsptoolCommand FindEsptool(const QString& workDir, const QString& configured);

// What esptool said about its failure: the line that starts "A fatal error occurred:" and the
// lines after it (the reason may follow on its own line), or else the last line it printed.
class EsptoolErrorLines {
 public:
  void Clear();
  void Add(const QString& line);
  const QStringList& Lines() const { return FLines; }

 private:
  QStringList FLines;
  bool FFatalSeen = false;
};

// The memo lines for an esptool that ended without success: "Erro: <status> - " with esptool's
// own error line, then a hint for the cases a user can mend.
QStringList FailureLines(int status, bool crashed, const QStringList& errorLines);

// Runs one esptool process without a shell, reports its output line by line as it comes, and
// its outcome once. Never blocks the caller.
class TEsptoolRunner : public QObject {
  Q_OBJECT
 public:
  explicit TEsptoolRunner(QObject* parent = nullptr);
  ~TEsptoolRunner() override;

  bool Running() const;
  // Of the last run, for FailureLines.
  const QStringList& ErrorLines() const { return FErrorLines.Lines(); }
  // Emits StartFailed (possibly before returning) or, later, Finished.
  void Start(const TEsptoolCommand& command, const QStringList& arguments,
             const QString& workingDir);

 signals:
  void Output(const QString& line);
  void StartFailed(int code, const QString& systemText);
  void Finished(int status, bool crashed);

 private:
  void ReadOutput();
  void EmitLines(bool flushAll);
  void Emit(const QString& line);

  std::unique_ptr<QProcess> FProcess;
  QByteArray FPending;
  EsptoolErrorLines FErrorLines;
};

}  // namespace kubrio::firmware
