/*
 * Finds esptool, builds its command lines for erasing and writing the module's flash, runs it and
 * turns its output and failures into text for the user. A run goes from findEsptool and
 * flashArguments to EsptoolRunner::start, which merges both output channels into one byte buffer.
 * The buffer is cut at line breaks, stripped of terminal escapes and passed on as signals, while
 * EsptoolErrorLines keeps the lines that explain a failure. After the end, failureLines makes the
 * user's message from the exit status and those lines; a run that never began goes through
 * startFailureText instead.
 */
#include "firmware/Esptool.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <optional>

#include "firmware/FirmwareLog.h"
#include "firmware/Settings.h"

namespace kubrio::firmware {

QString EsptoolVersion::text() const {
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QStringList eraseArguments(const QString& port, const EsptoolVersion& version) {
  return {QStringLiteral("--port"), port,
          version.usesDashes() ? QStringLiteral("erase-flash") : QStringLiteral("erase_flash")};
}

QStringList writeArguments(const QString& port, const QString& firmwareFile,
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
  // The address and file pairs must come last, after the options of the write command. A relative
  // file name is resolved by esptool against the folder it runs in, so these arguments belong with
  // writeWorkingDir.
  for (const FlashRegion& region : kitFlashLayout(firmwareFile)) {
    arguments << flashAddressText(region.address) << region.file;
  }
  return arguments;
}

// Also the folder where findEsptool looks for a local copy. start refuses to run when it does not
// exist.
QString eraseWorkingDir(const QString& workDir) {
  return QDir(workDir).absoluteFilePath(QStringLiteral("ESP8266"));
}

QString writeWorkingDir(const QString& workDir) { return QDir(workDir).absolutePath(); }

// Pass the same erase value to flashWorkingDir, or the command runs in the other action's folder.
// An erase ignores firmwareFile.
QStringList flashArguments(bool erase, const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version) {
  return erase ? eraseArguments(port, version) : writeArguments(port, firmwareFile, version);
}

QString flashWorkingDir(bool erase, const QString& workDir) {
  return erase ? eraseWorkingDir(workDir) : writeWorkingDir(workDir);
}

QString configuredEsptoolPath() { return SettingsForm::load().esptoolPath; }

EsptoolNotFound::EsptoolNotFound(const QStringList& searched)
    : std::runtime_error(
          QCoreApplication::translate("Esptool",
                                      "esptool não encontrado. Procurado em: %1. Instale com "
                                      "\"pipx install esptool\" (ou pelo pacote esptool da "
                                      "distribuição, onde houver); versões que funcionam: 2.x, "
                                      "3.x, 4.8 e 5.3.")
              .arg(searched.join(QStringLiteral(", ")))
              .toStdString()),
      searched(searched) {}

namespace {

bool isFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

// An esptool.py without the execute bit still runs through the Python interpreter.
std::optional<EsptoolCommand> runnable(const QString& path) {
  if (!isFile(path)) return std::nullopt;
  // Made absolute because esptool is started in another working folder, where a relative path
  // would point elsewhere.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (QFileInfo(path).isExecutable()) return EsptoolCommand{absolute, {}};
  if (absolute.endsWith(QLatin1String(".py"))) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) return EsptoolCommand{python, {absolute}};
  }
  // Left to the start, which then reports the system's reason (no permission).
  return EsptoolCommand{absolute, {}};
}

// QProcess gives the system's text but not its number; find the number whose text it ends with.
int errnoOf(const QString& text) {
  // Takes the lowest number whose text fits. With no match the result is -1, which
  // startFailureText answers with its general advice.
  for (int code = 1; code < 256; ++code) {
    if (text.endsWith(QString::fromLocal8Bit(std::strerror(code)))) return code;
  }
  return -1;
}

}  // namespace

EsptoolCommand findEsptool(const QString& workDir, const QString& configured) {
  QStringList searched;
  if (!configured.isEmpty()) {
    // A configured path that is no file does not end the search; it is only noted for the error
    // message. One that is a file wins over all the other places, even if it cannot be executed.
    if (auto command = runnable(configured)) return *command;
    searched << configured;
  }
  const QDir local(eraseWorkingDir(workDir));
  for (const auto* name : {"esptool", "esptool.py"}) {
    const QString path = local.absoluteFilePath(QString::fromLatin1(name));
    if (auto command = runnable(path)) return *command;
    searched << path;
  }
  for (const auto* name : {"esptool", "esptool.py"}) {
    // findExecutable returns only files that can be executed, so these need no pass through
    // runnable.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return EsptoolCommand{path, {}};
    searched << QStringLiteral("%1 (PATH)").arg(QString::fromLatin1(name));
  }
  throw EsptoolNotFound(searched);
}

QProcessEnvironment esptoolEnvironment() {
  // Starts from this program's own environment because QProcess replaces the child's whole
  // environment with the one it is given; without the copy, PATH and HOME would be gone.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Unbuffered Python output, so progress lines arrive while esptool works.
  env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
  env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
  env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
  return env;
}

QString stripTerminalEscapes(const QString& text) {
  // Reads as 0 past the end, so looking one character ahead needs no bounds check. 0 matches none
  // of the introducers or final characters below.
  const auto at = [&text](qsizetype i) { return i < text.size() ? text.at(i).unicode() : 0; };
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A CSI sequence begins with ESC [ or with the single character 0x9B. In ESC[32mOK, i skips
    // the two opening characters and then "32", stops on the final "m", and the loop's own step
    // moves on to "O".
    const bool csi = (c == 0x1b && at(i + 1) == u'[') || c == 0x9b;
    if (csi) {
      // Parameters and intermediates (0x20-0x3F), then one final character (0x40-0x7E).
      i += c == 0x9b ? 1 : 2;
      while (i < text.size() && at(i) >= 0x20 && at(i) <= 0x3f) ++i;
      if (at(i) < 0x40 || at(i) > 0x7e) --i;  // cut short: the character is looked at again
      continue;
    }
    if (c == 0x1b && at(i + 1) == u']') {
      // Operating system command: ends at BEL or at ESC backslash.
      i += 2;
      while (i < text.size() && at(i) != 0x07 && !(at(i) == 0x1b && at(i + 1) == u'\\')) ++i;
      // For the ESC backslash ending, this steps onto the backslash and the loop's ++i goes past
      // it; a BEL needs only the loop's step. A command that is never ended swallows the rest of
      // the text.
      if (at(i) == 0x1b) ++i;
      continue;
    }
    if (c == 0x1b) {
      // ESC, any intermediates (0x20-0x2F), one final character: ESC 7, ESC ( B.
      ++i;
      while (i < text.size() && at(i) >= 0x20 && at(i) <= 0x2f) ++i;
      // i now stands on the final character, which the loop's ++i skips. For ESC ( B, the "(" is
      // passed as an intermediate and "B" is the final one.
      continue;
    }
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f) continue;
    plain.append(QChar(c));
  }
  return plain;
}

int startProblem(const QString& program) {
  // Checks the path as given and does not search the PATH, so a bare program name counts as a file
  // in the current folder. errno is read at once, before another call can change it.
  return ::access(QFile::encodeName(program).constData(), X_OK) == 0 ? 0 : errno;
}

QString startFailureText(int code, const QString& systemText) {
  QString what;
  switch (code) {
    case EACCES:
      what = QCoreApplication::translate(
          "Esptool",
          "o esptool não pôde ser iniciado: falta permissão de execução. Dê permissão de "
          "execução ao arquivo (chmod +x) ou escolha outro esptool em Configurações.");
      break;
    case ENOENT:
      what = QCoreApplication::translate(
          "Esptool",
          "o esptool não pôde ser iniciado: o arquivo ou a pasta não existe. Confira o esptool "
          "em Configurações.");
      break;
    default:
      what = QCoreApplication::translate(
          "Esptool",
          "o esptool não pôde ser iniciado. Confira o esptool em Configurações e tente de novo.");
  }
  // The code fills %1 first; the two texts then go in together, so a percent sign and digit inside
  // one of them is not taken for a marker.
  return QCoreApplication::translate("Esptool", "Erro: %1 - %2 (%3)")
      .arg(code)
      .arg(what, systemText);
}

namespace {

// The order matters: failureLines uses index 1 to recognise a serial failure.
constexpr const char* kReasonMarks[] = {"A fatal error occurred:",
                                        "A serial exception error occurred:"};

bool isReason(const QString& line) {
  for (const char* mark : kReasonMarks) {
    if (line.startsWith(QLatin1String(mark))) return true;
  }
  return false;
}

// esptool's closing boilerplate after a serial exception or a failed connect.
bool isTrailer(const QString& line) {
  return line.startsWith(QLatin1String("For troubleshooting steps visit:")) ||
         line.startsWith(QLatin1String("Note: This error originates from pySerial."));
}

// The reason without esptool's own lead-in.
QString reasonText(const QString& line) {
  for (const char* mark : kReasonMarks) {
    if (line.startsWith(QLatin1String(mark))) {
      return line.mid(static_cast<qsizetype>(std::strlen(mark))).trimmed();
    }
  }
  return line;
}

}  // namespace

void EsptoolErrorLines::clear() {
  lines_.clear();
  reasonSeen_ = false;
}

void EsptoolErrorLines::add(const QString& line) {
  constexpr qsizetype kMaxLines = 20;  // the reason and esptool's own hint, not a whole log
  // Must come before the other tests: otherwise a trailer would replace the last useful line, or
  // follow the reason into the user's message.
  if (isTrailer(line)) return;
  if (isReason(line)) {
    lines_ = {line};
    reasonSeen_ = true;
  } else if (!reasonSeen_) {
    // Until a reason appears only the newest line is kept, so a run that dies without one still
    // has its last words to show. After "Connecting..." and a fatal error line, the list holds
    // just the error and what follows it.
    lines_ = {line};
  } else if (lines_.size() < kMaxLines) {
    lines_ << line;
  }
}

QStringList failureLines(int status, bool crashed, const QStringList& errorLines) {
  const QString mayNeed = QCoreApplication::translate("Esptool", kMayNeedNewFlash);
  if (crashed) {
    return {QCoreApplication::translate("Esptool",
                                        "Erro: %1 - o esptool foi interrompido antes de terminar")
                .arg(status),
            mayNeed};
  }
  // value(0) gives an empty string for an empty list, which leads to the message without a reason.
  const QString first = errorLines.value(0);
  QString what;
  if (first.isEmpty()) {
    what = QCoreApplication::translate(
        "Esptool", "o esptool terminou com falha sem dizer o motivo. Tente de novo.");
  } else if (first.startsWith(QLatin1String(kReasonMarks[1]))) {
    what = QCoreApplication::translate(
               "Esptool",
               "a comunicação com o módulo pela porta serial falhou. Confira o cabo USB e tente "
               "de novo. (%1)")
               .arg(reasonText(first));
  } else {
    what =
        QCoreApplication::translate(
            "Esptool", "o esptool parou com um erro. Veja as mensagens acima e tente de novo. (%1)")
            .arg(reasonText(first));
  }
  QStringList lines{QCoreApplication::translate("Esptool", "Erro: %1 - %2").arg(status).arg(what),
                    mayNeed};
  // Joined so that the marks may stand on different lines: a denied permission on one and the word
  // "port" on another still give the dialout hint. At most one hint is added.
  const QString said = errorLines.join(QLatin1Char('\n'));
  const auto saidAny = [&said](std::initializer_list<const char*> marks) {
    for (const char* mark : marks) {
      if (said.contains(QLatin1String(mark), Qt::CaseInsensitive)) return true;
    }
    return false;
  };
  // A file esptool may not read is no matter for the dialout group.
  if (saidAny({"Permission denied", "Errno 13"}) && saidAny({"port"})) {
    lines << QCoreApplication::translate(
        "Esptool",
        "Dica: sem permissão na porta. O usuário precisa estar no grupo dialout (sudo usermod "
        "-aG dialout $USER) e entrar de novo na sessão.");
  } else if (saidAny({"Failed to connect", "No serial data received",
                      "Timed out waiting for packet header", "Wrong boot mode"})) {
    lines << QCoreApplication::translate(
        "Esptool",
        "Dica: o módulo não respondeu. Segure o botão de boot (FLASH) do módulo ao iniciar e "
        "tente de novo.");
  }
  return lines;
}

EsptoolRunner::EsptoolRunner(QObject* parent) : QObject(parent) {
  killTimer_.setSingleShot(true);
  connect(&killTimer_, &QTimer::timeout, this, [this] {
    if (running()) process_->kill();
  });
}

EsptoolRunner::~EsptoolRunner() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    // Disconnected first, so that the end caused by kill() does not call into an object being
    // destroyed. The wait, at most 3 seconds, lets the system collect the process before the
    // QProcess goes.
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(3000);
  }
}

bool EsptoolRunner::running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

void EsptoolRunner::cancel(std::chrono::milliseconds grace) {
  // A second call neither sends another signal nor extends the grace period. cancelled_ stays set
  // after the end, so that whoever handles finished can still ask for it.
  if (!running() || cancelled_) return;
  cancelled_ = true;
  process_->terminate();
  killTimer_.start(grace);
}

void EsptoolRunner::start(const EsptoolCommand& command, const QStringList& arguments,
                          const QString& workingDir) {
  // The system's own reason, before QProcess folds it into its generic failure.
  if (const int code = startProblem(command.program); code != 0) {
    emit startFailed(code, QString::fromLocal8Bit(std::strerror(code)));
    return;
  }
  // Checked here so that the message names the folder; a missing working folder would otherwise
  // look like a problem with esptool itself.
  if (!QFileInfo(workingDir).isDir()) {
    emit startFailed(
        ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(": ") + workingDir);
    return;
  }
  // Reset only once both checks have passed; a start refused above leaves errorLines() and
  // cancelled() with the values of the run before.
  pending_.clear();
  errorLines_.clear();
  cancelled_ = false;
  // Replaces the QProcess of the last run. Destroying one that is still running kills its process,
  // so start only when running() is false.
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setWorkingDirectory(workingDir);
  process_->setProgram(command.program);
  process_->setArguments(command.prefix + arguments);
  process_->setProcessEnvironment(esptoolEnvironment());
  QProcess* process = process_.get();
  connect(process, &QProcess::readyRead, this, &EsptoolRunner::readOutput);
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
    // Other errors, such as a crash, are followed by QProcess::finished and reported there. After
    // FailedToStart no finished comes, so each run has a single outcome.
    if (e == QProcess::FailedToStart) {
      const QString text = process->errorString();
      emit startFailed(errnoOf(text), text);
    }
  });
  connect(process, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
    killTimer_.stop();
    // Takes what is left in the pipe, then flushes a last line without a line break. Both must
    // happen before finished is emitted, because its receivers read errorLines().
    readOutput();
    emitLines(true);
    qCInfo(lcFirmware) << "esptool ended:" << (how == QProcess::CrashExit ? "crashed" : "status")
                       << status;
    emit finished(status, how == QProcess::CrashExit);
  });
  qCInfo(lcFirmware).noquote() << "esptool runs:" << command.program
                               << (command.prefix + arguments).join(QLatin1Char(' '));
  process_->start();
}

void EsptoolRunner::readOutput() {
  if (!process_) return;
  pending_ += process_->readAll();
  emitLines(false);
  // Carries the whole line so far, not just the new part: "Connecting..." may be followed by
  // "Connecting......". A receiver should replace the earlier text, not append to it.
  if (const QString tail = stripTerminalEscapes(QString::fromUtf8(pending_)).trimmed();
      !tail.isEmpty()) {
    emit unfinishedLine(tail);
  }
}

void EsptoolRunner::emitLines(bool flushAll) {
  // esptool rewrites its progress line with '\r'; each rewrite is a line of its own here.
  qsizetype start = 0;
  // Cuts the raw bytes before decoding them: in UTF-8 no part of a longer character equals a line
  // break, so no character is split. From "10%\r20%\r\n5" come "10%" and "20%", the empty piece
  // between \r and \n is dropped, and "5" waits in pending_.
  for (qsizetype i = 0; i < pending_.size(); ++i) {
    const char c = pending_.at(i);
    if (c != '\n' && c != '\r') continue;
    const QString line =
        stripTerminalEscapes(QString::fromUtf8(pending_.mid(start, i - start))).trimmed();
    if (!line.isEmpty()) emitLine(line);
    start = i + 1;
  }
  pending_.remove(0, start);
  if (flushAll) {
    const QString rest = stripTerminalEscapes(QString::fromUtf8(pending_)).trimmed();
    if (!rest.isEmpty()) emitLine(rest);
    pending_.clear();
  }
}

void EsptoolRunner::emitLine(const QString& line) {
  // Stored before the signal, so that a receiver of output already finds this line in
  // errorLines().
  errorLines_.add(line);
  emit output(line);
}

}  // namespace kubrio::firmware
