// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolErrorLines.h"

#include <QCoreApplication>
#include <cerrno>

namespace kubrio::firmware {

QString startFailureText(int code, const QString& systemText) {
  QString what;
  // Only the two causes a user can mend get advice of their own. Any other code, including a
  // negative one for an unknown cause, gets the general text, and the system's own words follow in
  // parentheses.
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
  // For EACCES, which is 13 on Linux, this reads "Erro: 13 - ", the advice, then "(Permission
  // denied)" when that is the system's text.
  return QCoreApplication::translate("Esptool", "Erro: %1 - %2 (%3)")
      .arg(code)
      .arg(what, systemText);
}

namespace {

constexpr const char* kReasonMarks[] = {"A fatal error occurred:",
                                        "A serial exception error occurred:"};

bool isReason(const QString& line) {
  // The marks must open the line, so lines have to arrive without leading spaces or escape
  // sequences.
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
  if (isTrailer(line)) return;
  if (isReason(line)) {
    // A later reason starts the list afresh, so the last one reported is the one shown.
    lines_ = {line};
    reasonSeen_ = true;
  } else if (!reasonSeen_) {
    lines_ = {line};
  } else if (lines_.size() < kMaxLines) {
    lines_ << line;
  }
}

QStringList failureLines(int status, bool crashed, const QStringList& errorLines) {
  const QString mayNeed = QCoreApplication::translate("Esptool", kMayNeedNewFlash);
  // An esptool that was killed had no chance to explain itself, so its last line is not shown as a
  // reason and no hint is given.
  if (crashed) {
    return {QCoreApplication::translate("Esptool",
                                        "Erro: %1 - o esptool foi interrompido antes de terminar")
                .arg(status),
            mayNeed};
  }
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
    // Also reached when no reason line was seen; reasonText then returns the last printed line
    // unchanged. "A fatal error occurred: Failed to connect" with status 2 gives "Erro: 2 - " and
    // the advice, ending in "(Failed to connect)".
    what =
        QCoreApplication::translate(
            "Esptool", "o esptool parou com um erro. Veja as mensagens acima e tente de novo. (%1)")
            .arg(reasonText(first));
  }
  // Callers get at least two lines, the error and the warning about a new write; a hint, if there
  // is one, is the third.
  QStringList lines{QCoreApplication::translate("Esptool", "Erro: %1 - %2").arg(status).arg(what),
                    mayNeed};
  const QString said = errorLines.join(QLatin1Char('\n'));
  const auto saidAny = [&said](std::initializer_list<const char*> marks) {
    for (const char* mark : marks) {
      // Case is ignored because the wording comes from esptool, pySerial or the system and may
      // differ in capitals.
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

}  // namespace kubrio::firmware
