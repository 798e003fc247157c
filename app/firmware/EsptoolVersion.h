// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kubrio::firmware {

// The esptool release that will run; its major number decides the command spelling.
struct EsptoolVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;

  // 5.x prefers write-flash and warns about write_flash, which 2.x to 4.x require.
  bool usesDashes() const { return major >= 5; }
  QString text() const;
};

// esptool's arguments, one list element per argument: nothing is split or quoted again.
QStringList eraseArguments(const QString& port, const EsptoolVersion& version);
// firmwareFile: the stored file name of the kit firmware, inside the Firmwares folder.
QStringList writeArguments(const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version);

// Where esptool runs for each action, relative to the work directory.
QString eraseWorkingDir(const QString& workDir);
QString writeWorkingDir(const QString& workDir);

// The arguments and working folder of an erase or a write, spelled for the esptool release.
QStringList flashArguments(bool erase, const QString& port, const QString& firmwareFile,
                           const EsptoolVersion& version);
QString flashWorkingDir(bool erase, const QString& workDir);

}  // namespace kubrio::firmware
