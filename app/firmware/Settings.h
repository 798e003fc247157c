// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

#include "language/Language.h"
#include "link/SettingsKeys.h"

class QSettings;

namespace kubrio::firmware {

// The program's settings keys (the README lists them for users).
namespace keys {
using namespace kubrio::settings;
inline constexpr auto kLanguage = language::kLanguageKey;  // "pt_BR" or "en"
}  // namespace keys

inline constexpr int kDefaultLogLimitMB = 20;

// The user's INI file (mode 0600), made owner-only before anything is written into it.
std::unique_ptr<QSettings> openSettingsFile();

// The firmware window's settings, kept in the user's INI file (mode 0600). The keys are secrets
// shared with the web service: nothing prints, logs or shows them.
struct FirmwareSettings {
  QString catalogueHost;  // HTTPS origin of the web service, "https://host[:port]"
  QString apiKey;
  QString appKey;
  QString testCaFile;  // extra CA certificates (PEM) trusted besides the system ones

  static FirmwareSettings load();
  void save() const;
  // The INI file these settings live in.
  static QString filePath();
};

// The catalogue host as an HTTPS origin (scheme https, a host, optional port, nothing else).
// Throws SettingsError when the text is not one.
QUrl catalogueOrigin(const QString& host);

// What the settings dialog edits, as the user typed it. An empty text means "not set": the
// key is removed and the program's default applies.
struct SettingsForm {
  QString catalogueHost;
  QString apiKey;
  QString appKey;
  QString esptoolPath;
  QString kitAddress;
  QString bindPort;
  QString dataDir;
  int logLimitMB = kDefaultLogLimitMB;
  QString language = QStringLiteral("pt_BR");  // applies at the next start

  static SettingsForm load();
  bool operator==(const SettingsForm&) const = default;
};

// One refused value: the key it belongs to and why, in words for the user.
struct SettingsProblem {
  QString key;
  QString text;
};

// Every refused value of the form; empty when all of them may be saved.
QList<SettingsProblem> validateSettings(const SettingsForm& typed);
// Writes the values that differ from `loaded` when the whole form is valid; otherwise writes
// nothing, so the file keeps its previous valid values. Returns the refusals.
QList<SettingsProblem> saveSettings(const SettingsForm& typed, const SettingsForm& loaded);

// The size the Logs folder is pruned to, in bytes.
qint64 logLimitBytes();

}  // namespace kubrio::firmware
