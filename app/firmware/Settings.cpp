// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "firmware/FirmwareErrors.h"
#include "language/Language.h"
#include "link/KitEndpoint.h"

namespace kubrio::firmware {
namespace {

// Reads, checks and writes the user's settings in one INI file, seen through two structs:
// FirmwareSettings for reaching the web service, and SettingsForm for what the dialog edits. No
// settings object is shared: each operation opens its own, and the writers go through
// openSettingsFile, so the file is owner-only before values reach it. saveSettings runs
// validateSettings first and then writes only what differs from the loaded form. catalogueOrigin
// holds the rule for server addresses, and the validation reuses it instead of repeating it.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The path is built from the organization and application names, so both must be set on
// QCoreApplication before any settings are opened. Opening alone does not create the file.
std::unique_ptr<QSettings> openQuietly() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QCoreApplication::organizationName(),
                                     QCoreApplication::applicationName());
}

// Creates the file owner-only before anything secret is written into it; QSettings keeps the
// mode of an existing file when it rewrites it.
void restrictFile(const QString& path) {
  QFileInfo info(path);
  // On a first run the folder may not exist, and opening a file for writing does not create it.
  QDir().mkpath(info.absolutePath());
  if (!info.exists()) {
    QFile file(path);
    // Append keeps the content if another process created the file after the check above;
    // WriteOnly alone would truncate it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.close();
  }
  // Runs for existing files too, so one with a wider mode is tightened as well.
  QFile::setPermissions(path, kOwnerOnly);
}

// A missing key gives an empty text, which the form takes as "not set".
QString text(const QSettings& settings, const char* key) {
  return settings.value(QLatin1String(key)).toString().trimmed();
}

// Counts 8+4+4+4+12 = 32 hex digits plus 4 hyphens, 36 characters in all. The pattern is static,
// so it is compiled once.
bool isKey(const QString& text) {
  static const QRegularExpression uuid(QStringLiteral(
      "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
  return uuid.match(text).hasMatch();
}

// Works on its own copy, so the caller's form stays as typed. A new text field has to be added to
// this list, or its outer blanks reach both the checks and the file.
SettingsForm trimmed(SettingsForm form) {
  for (QString* text : {&form.catalogueHost, &form.apiKey, &form.appKey, &form.esptoolPath,
                        &form.kitAddress, &form.bindPort, &form.dataDir}) {
    *text = text->trimmed();
  }
  return form;
}

}  // namespace

std::unique_ptr<QSettings> openSettingsFile() {
  std::unique_ptr<QSettings> settings = openQuietly();
  restrictFile(settings->fileName());
  return settings;
}

QString FirmwareSettings::filePath() { return openQuietly()->fileName(); }

FirmwareSettings FirmwareSettings::load() {
  std::unique_ptr<QSettings> settings = openQuietly();
  // Only an existing file is tightened here, so that reading settings does not create one.
  if (QFileInfo::exists(settings->fileName())) restrictFile(settings->fileName());
  FirmwareSettings result;
  result.catalogueHost = text(*settings, keys::kCatalogueHost);
  result.apiKey = settings->value(QLatin1String(keys::kApiKey)).toString();
  result.appKey = settings->value(QLatin1String(keys::kAppKey)).toString();
  result.testCaFile = settings->value(QLatin1String(keys::kTestCaFile)).toString();
  return result;
}

void FirmwareSettings::save() const {
  std::unique_ptr<QSettings> settings = openSettingsFile();
  settings->setValue(QLatin1String(keys::kCatalogueHost), catalogueHost);
  settings->setValue(QLatin1String(keys::kApiKey), apiKey);
  settings->setValue(QLatin1String(keys::kAppKey), appKey);
  settings->setValue(QLatin1String(keys::kTestCaFile), testCaFile);
  // Writes now rather than when the object is destroyed, so the mode set next applies to the
  // finished file.
  settings->sync();
  QFile::setPermissions(settings->fileName(), kOwnerOnly);
}

QUrl catalogueOrigin(const QString& host) {
  const QUrl url(host.trimmed(), QUrl::StrictMode);
  const QString path = url.path();
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
      !(path.isEmpty() || path == QLatin1String("/"))) {
    throw SettingsError(
        FirmwareError::tr("Servidor de atualizações inválido nas configurações.").toStdString());
  }
  QUrl origin;
  origin.setScheme(url.scheme());
  origin.setHost(url.host());
  // port() is -1 when the text names none, and setting -1 leaves the origin without one.
  origin.setPort(url.port());
  return origin;
}

SettingsForm SettingsForm::load() {
  std::unique_ptr<QSettings> settings = openQuietly();
  SettingsForm form;
  form.catalogueHost = text(*settings, keys::kCatalogueHost);
  form.apiKey = text(*settings, keys::kApiKey);
  form.appKey = text(*settings, keys::kAppKey);
  form.esptoolPath = text(*settings, keys::kEsptoolPath);
  form.kitAddress = text(*settings, keys::kKitAddress);
  form.bindPort = text(*settings, keys::kKitBindPort);
  form.dataDir = text(*settings, keys::kDataDir);
  bool ok = false;
  const int limit = settings->value(QLatin1String(keys::kLogLimitMB)).toInt(&ok);
  // A missing, non-numeric, zero or negative value falls back to the default: "abc" and "0" both
  // give 20, "50" gives 50.
  form.logLimitMB = ok && limit > 0 ? limit : kDefaultLogLimitMB;
  form.language = language::settingValue(language::chosenLanguage(*settings));
  return form;
}

// Goes on after a refusal, so the user sees all the problems at once. The branches for one field
// exclude each other, which gives at most one problem per key.
QList<SettingsProblem> validateSettings(const SettingsForm& typed) {
  const SettingsForm form = trimmed(typed);
  QList<SettingsProblem> problems;
  const auto refuse = [&problems](const char* key, const QString& text) {
    problems.append({QLatin1String(key), text});
  };

  if (!form.catalogueHost.isEmpty()) {
    const QUrl url(form.catalogueHost, QUrl::StrictMode);
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
      refuse(keys::kCatalogueHost,
             QCoreApplication::translate("Settings", "Só endereços https:// são aceitos."));
    } else {
      try {
        // Called only for its verdict; the origin it returns is dropped.
        catalogueOrigin(form.catalogueHost);
      } catch (const SettingsError&) {
        refuse(keys::kCatalogueHost,
               QCoreApplication::translate(
                   "Settings", "Use só o endereço do servidor, como https://servidor.com.br"));
      }
    }
  }
  // Without a server the keys may stay empty; with one, both are needed to reach it.
  const std::pair<const char*, QString> keyFields[] = {{keys::kApiKey, form.apiKey},
                                                       {keys::kAppKey, form.appKey}};
  for (const auto& [key, value] : keyFields) {
    // An empty key is refused only when a server is set, but a filled one must have the right
    // format even without a server.
    if (value.isEmpty() && !form.catalogueHost.isEmpty()) {
      refuse(key, QCoreApplication::translate("Settings", "Informe a chave."));
    } else if (!value.isEmpty() && !isKey(value)) {
      refuse(key, QCoreApplication::translate("Settings",
                                              "A chave tem 36 caracteres no formato 8-4-4-4-12."));
    }
  }

  if (!form.esptoolPath.isEmpty() && !QFileInfo(form.esptoolPath).isFile()) {
    refuse(keys::kEsptoolPath, QCoreApplication::translate("Settings", "Arquivo não encontrado."));
  }
  if (!form.kitAddress.isEmpty() && !link::KitAddress::parse(form.kitAddress)) {
    refuse(keys::kKitAddress,
           QCoreApplication::translate("Settings", "Use ENDEREÇO:PORTA, como 192.168.4.1:1025."));
  }
  if (!form.bindPort.isEmpty()) {
    bool ok = false;
    const uint port = form.bindPort.toUInt(&ok);
    // "abc" and "-1" fail to parse; "70000" parses but is over the limit.
    if (!ok || port > 65535) {
      refuse(keys::kKitBindPort,
             QCoreApplication::translate("Settings", "Use um número de 0 a 65535 (0: qualquer)."));
    }
  }
  if (!form.dataDir.isEmpty()) {
    const QFileInfo dir(form.dataDir);
    // Tested first, because a relative path would make the checks below depend on the current
    // folder.
    if (!QDir::isAbsolutePath(form.dataDir)) {
      refuse(keys::kDataDir,
             QCoreApplication::translate("Settings", "Use o caminho completo da pasta."));
    } else if (dir.exists() && !dir.isDir()) {
      refuse(keys::kDataDir,
             QCoreApplication::translate("Settings", "Este caminho é um arquivo, não uma pasta."));
    } else if (!dir.exists() && !QFileInfo(dir.absolutePath()).isDir()) {
      refuse(keys::kDataDir,
             QCoreApplication::translate("Settings", "A pasta que conteria esta não existe."));
    }
  }
  if (form.logLimitMB < 1) {
    refuse(keys::kLogLimitMB,
           QCoreApplication::translate("Settings", "O limite dos logs é de pelo menos 1 MB."));
  }
  return problems;
}

QList<SettingsProblem> saveSettings(const SettingsForm& typed, const SettingsForm& loaded) {
  QList<SettingsProblem> problems = validateSettings(typed);
  // Returning before the file is opened means a refused form does not even create it.
  if (!problems.isEmpty()) return problems;
  const SettingsForm form = trimmed(typed);
  const SettingsForm before = trimmed(loaded);
  std::unique_ptr<QSettings> settings = openSettingsFile();
  const auto put = [&settings](const char* key, const QString& now, const QString& was) {
    // Unchanged values are skipped, so defaults are not written down: a limit shown as 20 because
    // no key exists leaves the file without that key.
    if (now == was) return;
    if (now.isEmpty()) {
      settings->remove(QLatin1String(key));
    } else {
      settings->setValue(QLatin1String(key), now);
    }
  };
  put(keys::kCatalogueHost, form.catalogueHost, before.catalogueHost);
  put(keys::kApiKey, form.apiKey, before.apiKey);
  put(keys::kAppKey, form.appKey, before.appKey);
  put(keys::kEsptoolPath, form.esptoolPath, before.esptoolPath);
  put(keys::kKitAddress, form.kitAddress, before.kitAddress);
  put(keys::kKitBindPort, form.bindPort, before.bindPort);
  put(keys::kDataDir, form.dataDir, before.dataDir);
  if (form.language != before.language) {
    settings->setValue(QLatin1String(keys::kLanguage), form.language);
  }
  if (form.logLimitMB != before.logLimitMB) {
    settings->setValue(QLatin1String(keys::kLogLimitMB), form.logLimitMB);
  }
  settings->sync();
  QFile::setPermissions(settings->fileName(), kOwnerOnly);
  // Write errors show up in status() only after the sync. The problem has an empty key because it
  // belongs to no field, and SettingsDialog::save recognizes it by that.
  if (settings->status() != QSettings::NoError) {
    problems.append({QString(), QCoreApplication::translate("Settings",
                                                            "Não foi possível gravar o arquivo de "
                                                            "configurações: ") +
                                    settings->fileName()});
  }
  return problems;
}

// Widened before multiplying: 20 MB is 20971520 bytes, but 2048 MB would already overflow a 32-bit
// int. The file is read on each call, so a newly saved limit counts from the next one.
qint64 logLimitBytes() { return qint64{SettingsForm::load().logLimitMB} * 1024 * 1024; }

}  // namespace kubrio::firmware
