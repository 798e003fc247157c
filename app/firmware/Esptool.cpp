#include "firmware/Esptool.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <optional>

#include "firmware/Settings.h"

namespace kubrio::firmware {

QString EsptoolVersion::text() const {
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QStringList EraseArguments(const QString& port, const EsptoolVersion& version) {
  return {QStringLiteral("--port"), port,
          version.usesDashes() ? QStringLiteral("erase-flash") : QStringLiteral("erase_flash")};
}

QStringList WriteArguments(const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version) {
  // "1MB" is the 8 Mbit flash of the module; every esptool version takes this spelling.
  QStringList arguments{
      QStringLiteral("-p"),
      port,
      QStringLiteral("-b"),
      QStringLiteral("460800"),
      version.usesDashes() ? QStringLiteral("write-flash") : QStringLiteral("write_flash"),
      QStringLiteral("-ff"),
      QStringLiteral("40m"),
      QStringLiteral("-fm"),
      QStringLiteral("qio"),
      QStringLiteral("-fs"),
      QStringLiteral("1MB")};
  for (const FlashRegion& region : KitFlashLayout(firmwareFile)) {
    arguments << FlashAddressText(region.address) << region.file;
  }
  return arguments;
}

QString EraseWorkingDir(const QString& workDir) {
  return QDir(workDir).absoluteFilePath(QStringLiteral("ESP8266"));
}

QString WriteWorkingDir(const QString& workDir) { return QDir(workDir).absolutePath(); }

QString ConfiguredEsptoolPath() { return SettingsForm::load().esptoolPath; }

TEsptoolNotFound::TEsptoolNotFound(const QStringList& searched)
    : std::runtime_error(
          QStringLiteral("esptool não encontrado. Procurado em: %1")
              .arg(searched.join(QStringLiteral(", ")))
              .toStdString()),
      Searched(searched) {}

namespace {

bool IsFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

// An esptool.py without the execute bit still runs through the Python interpreter.
std::optional<TEsptoolCommand> Runnable(const QString& path) {
  if (!IsFile(path)) return std::nullopt;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (QFileInfo(path).isExecutable()) return TEsptoolCommand{absolute, {}};
  if (absolute.endsWith(QLatin1String(".py"))) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) return TEsptoolCommand{python, {absolute}};
  }
  // Left to the start, which then reports the system's reason (no permission).
  return TEsptoolCommand{absolute, {}};
}

// QProcess gives the system's text but not its number; find the number whose text it ends with.
int ErrnoOf(const QString& text) {
  for (int code = 1; code < 256; ++code) {
    if (text.endsWith(QString::fromLocal8Bit(std::strerror(code)))) return code;
  }
  return -1;
}

}  // namespace

TEsptoolCommand FindEsptool(const QString& workDir, const QString& configured) {
  QStringList searched;
  if (!configured.isEmpty()) {
    if (auto command = Runnable(configured)) return *command;
    searched << configured;
  }
  const QDir local(EraseWorkingDir(workDir));
  for (const auto* name : {"esptool", "esptool.py"}) {
    const QString path = local.absoluteFilePath(QString::fromLatin1(name));
    if (auto command = Runnable(path)) return *command;
    searched << path;
  }
  for (const auto* name : {"esptool", "esptool.py"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return TEsptoolCommand{path, {}};
    searched << QStringLiteral("%1 (PATH)").arg(QString::fromLatin1(name));
  }
  throw TEsptoolNotFound(searched);
}

int StartProblem(const QString& program) {
  return ::access(QFile::encodeName(program).constData(), X_OK) == 0 ? 0 : errno;
}

void EsptoolErrorLines::Clear() {
  FLines.clear();
  FFatalSeen = false;
}

void EsptoolErrorLines::Add(const QString& line) {
  constexpr qsizetype kMaxLines = 20;  // the reason and esptool's own hint, not a whole log
  if (line.startsWith(QLatin1String("A fatal error occurred:"))) {
    FLines = {line};
    FFatalSeen = true;
  } else if (!FFatalSeen) {
    FLines = {line};
  } else if (FLines.size() < kMaxLines) {
    FLines << line;
  }
}

QStringList FailureLines(int status, bool crashed, const QStringList& errorLines) {
  if (crashed) {
    return {QStringLiteral("Erro: %1 - o esptool foi interrompido antes de terminar").arg(status)};
  }
  QStringList lines{QStringLiteral("Erro: %1 - %2")
                        .arg(status)
                        .arg(errorLines.value(0, QStringLiteral("o esptool terminou com falha")))};
  const QString said = errorLines.join(QLatin1Char('\n'));
  const auto saidAny = [&said](std::initializer_list<const char*> marks) {
    for (const char* mark : marks) {
      if (said.contains(QLatin1String(mark), Qt::CaseInsensitive)) return true;
    }
    return false;
  };
  // A file esptool may not read is no matter for the dialout group.
  if (saidAny({"Permission denied", "Errno 13"}) && saidAny({"port"})) {
    lines << QStringLiteral(
        "Dica: sem permissão na porta. O usuário precisa estar no grupo dialout (sudo usermod "
        "-aG dialout $USER) e entrar de novo na sessão.");
  } else if (saidAny({"Failed to connect", "No serial data received",
                      "Timed out waiting for packet header", "Wrong boot mode"})) {
    lines << QStringLiteral(
        "Dica: o módulo não respondeu. Segure o botão de boot (FLASH) do módulo ao iniciar e "
        "tente de novo.");
  }
  return lines;
}

TEsptoolRunner::TEsptoolRunner(QObject* parent) : QObject(parent) {
  FKillTimer.setSingleShot(true);
  connect(&FKillTimer, &QTimer::timeout, this, [this] {
    if (Running()) FProcess->kill();
  });
}

TEsptoolRunner::~TEsptoolRunner() {
  if (FProcess && FProcess->state() != QProcess::NotRunning) {
    FProcess->disconnect(this);
    FProcess->kill();
    FProcess->waitForFinished(3000);
  }
}

bool TEsptoolRunner::Running() const {
  return FProcess && FProcess->state() != QProcess::NotRunning;
}

void TEsptoolRunner::Cancel(std::chrono::milliseconds grace) {
  if (!Running() || FCancelled) return;
  FCancelled = true;
  FProcess->terminate();
  FKillTimer.start(grace);
}

void TEsptoolRunner::Start(const TEsptoolCommand& command, const QStringList& arguments,
                           const QString& workingDir) {
  // The system's own reason, before QProcess folds it into its generic failure.
  if (const int code = StartProblem(command.Program); code != 0) {
    emit StartFailed(code, QString::fromLocal8Bit(std::strerror(code)));
    return;
  }
  if (!QFileInfo(workingDir).isDir()) {
    emit StartFailed(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(": ") +
                                 workingDir);
    return;
  }
  FPending.clear();
  FErrorLines.Clear();
  FCancelled = false;
  FProcess = std::make_unique<QProcess>();
  FProcess->setProcessChannelMode(QProcess::MergedChannels);
  FProcess->setWorkingDirectory(workingDir);
  FProcess->setProgram(command.Program);
  FProcess->setArguments(command.Prefix + arguments);
  // Unbuffered Python output, so progress lines arrive while esptool works.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
  FProcess->setProcessEnvironment(env);
  QProcess* process = FProcess.get();
  connect(process, &QProcess::readyRead, this, &TEsptoolRunner::ReadOutput);
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) {
      const QString text = process->errorString();
      emit StartFailed(ErrnoOf(text), text);
    }
  });
  connect(process, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
    FKillTimer.stop();
    ReadOutput();
    EmitLines(true);
    emit Finished(status, how == QProcess::CrashExit);
  });
  FProcess->start();
}

void TEsptoolRunner::ReadOutput() {
  if (!FProcess) return;
  FPending += FProcess->readAll();
  EmitLines(false);
}

void TEsptoolRunner::EmitLines(bool flushAll) {
  // esptool rewrites its progress line with '\r'; each rewrite is a line of its own here.
  qsizetype start = 0;
  for (qsizetype i = 0; i < FPending.size(); ++i) {
    const char c = FPending.at(i);
    if (c != '\n' && c != '\r') continue;
    const QString line = QString::fromUtf8(FPending.mid(start, i - start)).trimmed();
    if (!line.isEmpty()) Emit(line);
    start = i + 1;
  }
  FPending.remove(0, start);
  if (flushAll) {
    const QString rest = QString::fromUtf8(FPending).trimmed();
    if (!rest.isEmpty()) Emit(rest);
    FPending.clear();
  }
}

void TEsptoolRunner::Emit(const QString& line) {
  FErrorLines.Add(line);
  emit Output(line);
}

}  // namespace kubrio::firmware
