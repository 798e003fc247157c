// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/EsptoolVersion.h"

#include <QDir>

#include "firmware/FlashImage.h"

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
  for (const FlashRegion& region : kitFlashLayout(firmwareFile)) {
    arguments << flashAddressText(region.address) << region.file;
  }
  return arguments;
}

QString eraseWorkingDir(const QString& workDir) {
  return QDir(workDir).absoluteFilePath(QStringLiteral("ESP8266"));
}

QString writeWorkingDir(const QString& workDir) { return QDir(workDir).absolutePath(); }

QStringList flashArguments(bool erase, const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version) {
  return erase ? eraseArguments(port, version) : writeArguments(port, firmwareFile, version);
}

QString flashWorkingDir(bool erase, const QString& workDir) {
  return erase ? eraseWorkingDir(workDir) : writeWorkingDir(workDir);
}

}  // namespace kubrio::firmware
