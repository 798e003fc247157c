// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kubrio::firmware {

// What a teacher sends when something fails, as one text: the program's and Qt's versions, the
// platform, the settings with the keys left out, and the program's log (Logs/kubrio.log and its
// rotated files, oldest first).
QString diagnosticText(const QString& logDir, const QString& platformName);
// Writes it to `path`; the problem in words for the user, or empty.
QString writeDiagnostic(const QString& path, const QString& logDir, const QString& platformName);

}  // namespace kubrio::firmware
