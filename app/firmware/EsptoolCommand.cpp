// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

#include "firmware/EsptoolNotFound.h"
#include "firmware/EsptoolVersion.h"
#include "firmware/Settings.h"

namespace kubrio::firmware {

QString configuredEsptoolPath() { return SettingsForm::load().esptoolPath; }

namespace {

bool isFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

// An esptool.py without the execute bit still runs through the Python interpreter.
std::optional<EsptoolCommand> runnable(const QString& path) {
  if (!isFile(path)) return std::nullopt;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // The execute bit decides first: an executable esptool.py is started directly and picks its own
  // interpreter through its first line. python3 is used only for one without that bit, and if no
  // python3 is found the script itself is returned.
  if (QFileInfo(path).isExecutable()) return EsptoolCommand{absolute, {}};
  if (absolute.endsWith(QLatin1String(".py"))) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) return EsptoolCommand{python, {absolute}};
  }
  // Left to the start, which then reports the system's reason (no permission).
  return EsptoolCommand{absolute, {}};
}

}  // namespace

// The first hit wins, from the user's choice to the general installation. In the first two places
// an existing file is enough, executable or not; on the PATH it must be executable.
EsptoolCommand findEsptool(const QString& workDir, const QString& configured) {
  QStringList searched;
  if (!configured.isEmpty()) {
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
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return EsptoolCommand{path, {}};
    // Marked "(PATH)" because there is no single file to name; the exception shows this list to
    // the user.
    searched << QStringLiteral("%1 (PATH)").arg(QString::fromLatin1(name));
  }
  throw EsptoolNotFound(searched);
}

}  // namespace kubrio::firmware
