// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashProgress.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace kubrio::firmware {

int FlashProgress::overall(int filePercent) const {
  if (files_ <= 0) return filePercent;
  const int done = std::min(written_, files_);
  // Each file weighs the same whatever its size: with 1 of 3 written and the next at 50, (100 +
  // 50) / 3 gives 50. Extra "Wrote" lines cannot push the result past 100.
  return std::clamp((done * 100 + filePercent) / files_, 0, 100);
}

namespace {

const QRegularExpression kWriting(QStringLiteral("^Writing at 0x[0-9A-Fa-f]+"));

// The file's percentage in a "Writing at" line; -1 when it cannot be read.
double writingPercent(const QString& line) {
  static const QRegularExpression oldPercent(QStringLiteral("\\((\\d{1,3}) ?%\\)"));
  static const QRegularExpression newPercent(QStringLiteral("\\]\\s*(\\d{1,3}(?:\\.\\d+)?)\\s*%"));
  QRegularExpressionMatch found = oldPercent.match(line);
  if (!found.hasMatch()) found = newPercent.match(line);
  const double percent = found.hasMatch() ? found.captured(1).toDouble() : -1;
  return percent > 100 ? -1 : percent;
}

}  // namespace

std::optional<FlashStep> FlashProgress::readUnfinished(const QString& line) const {
  if (!kWriting.match(line).hasMatch()) return std::nullopt;
  const double percent = writingPercent(line);
  if (percent < 0) return std::nullopt;  // maybe only cut short; the finished line will tell
  return FlashStep{overall(static_cast<int>(percent)), {}, true, false};
}

std::optional<FlashStep> FlashProgress::read(const QString& line) {
  static const QRegularExpression wrote(QStringLiteral("^Wrote \\d+ bytes"));
  static const QRegularExpression compressed(QStringLiteral("^Compressed \\d+ bytes"));

  if (kWriting.match(line).hasMatch()) {
    const double percent = writingPercent(line);
    if (percent < 0) return FlashStep{-1, {}, true, true};
    return FlashStep{overall(static_cast<int>(percent)), {}, true, false};
  }
  if (wrote.match(line).hasMatch()) {
    ++written_;
    return FlashStep{overall(0), {}, false, false};
  }
  if (compressed.match(line).hasMatch() || line.startsWith(QLatin1String("Flash will be erased"))) {
    return FlashStep{overall(0),
                     QCoreApplication::translate("FlashProgress", "Gravando arquivo %1 de %2")
                         .arg(std::min(written_ + 1, std::max(files_, 1)))
                         .arg(std::max(files_, 1)),
                     false, false};
  }
  if (line.startsWith(QLatin1String("Connecting"))) {
    return FlashStep{-1, QCoreApplication::translate("FlashProgress", "Conectando ao módulo..."),
                     false, false};
  }
  if (line.startsWith(QLatin1String("Erasing flash"))) {
    return FlashStep{-1, QCoreApplication::translate("FlashProgress", "Apagando a flash..."), false,
                     false};
  }
  if (line.startsWith(QLatin1String("Chip erase completed")) ||
      line.startsWith(QLatin1String("Flash memory erased successfully"))) {
    return FlashStep{100, QCoreApplication::translate("FlashProgress", "Flash apagada"), false,
                     false};
  }
  return std::nullopt;
}

}  // namespace kubrio::firmware
