// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// The esptool the settings name ("esptool/path"); empty when none.
QString configuredEsptoolPath();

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

}  // namespace kubrio::firmware
