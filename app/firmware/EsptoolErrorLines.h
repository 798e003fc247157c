// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kubrio::firmware {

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

}  // namespace kubrio::firmware
