#include "firmware/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "firmware/FirmwareErrors.h"

namespace kubrio::firmware {
namespace {

constexpr auto kHost = "firmware/catalogueHost";
constexpr auto kApiKey = "firmware/apiKey";
constexpr auto kAppKey = "firmware/appKey";
constexpr auto kTestCa = "firmware/testCaFile";

QSettings OpenSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                   QCoreApplication::applicationName());
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Creates the file owner-only before anything secret is written into it; QSettings keeps the
// mode of an existing file when it rewrites it.
void RestrictFile(const QString& path) {
  QFileInfo info(path);
  QDir().mkpath(info.absolutePath());
  if (!info.exists()) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.close();
  }
  QFile::setPermissions(path, kOwnerOnly);
}

}  // namespace

QString TFirmwareSettings::FilePath() { return OpenSettings().fileName(); }

TFirmwareSettings TFirmwareSettings::Load() {
  QSettings settings = OpenSettings();
  if (QFileInfo::exists(settings.fileName())) RestrictFile(settings.fileName());
  TFirmwareSettings result;
  result.CatalogueHost = settings.value(kHost).toString().trimmed();
  result.ApiKey = settings.value(kApiKey).toString();
  result.AppKey = settings.value(kAppKey).toString();
  result.TestCaFile = settings.value(kTestCa).toString();
  return result;
}

void TFirmwareSettings::Save() const {
  QSettings settings = OpenSettings();
  RestrictFile(settings.fileName());
  settings.setValue(kHost, CatalogueHost);
  settings.setValue(kApiKey, ApiKey);
  settings.setValue(kAppKey, AppKey);
  settings.setValue(kTestCa, TestCaFile);
  settings.sync();
  QFile::setPermissions(settings.fileName(), kOwnerOnly);
}

QUrl CatalogueOrigin(const QString& host) {
  const QUrl url(host.trimmed(), QUrl::StrictMode);
  const QString path = url.path();
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
      !(path.isEmpty() || path == QLatin1String("/"))) {
    throw TSettingsError("Servidor de atualizações inválido nas configurações.");
  }
  QUrl origin;
  origin.setScheme(url.scheme());
  origin.setHost(url.host());
  origin.setPort(url.port());
  return origin;
}

}  // namespace kubrio::firmware
