// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "link/KitEndpoint.h"

class QSettings;

namespace kubrio::shell {

inline constexpr char kSimulatorSSID[] = "KBRIO-SIM";
inline constexpr char kSimulatorAddress[] = "127.0.0.1:41025";

enum class DataDirOrigin { CurrentDir, CommandLine, Settings, UserData };

// How this run reaches the kit: built from the defaults, then the settings ("kit/address",
// "kit/bindPort"), then the command line, each overriding the one before. The data folder:
// --data-dir, else the setting "data/dir", else the user's folder with --user-data, else the
// current directory.
struct ShellOptions {
  link::KitAddress kit;
  QString fixedSsid;  // non-empty: the fixed-network backend with this name
  bool simulate = false;
  bool kitGiven = false;  // --kit or the setting chose the address
  // Bad values of the settings that were ignored, in words for the user; the defaults were kept
  // for them. A bad value on the command line ends the program instead (exitText).
  QStringList problems;
  // --help or --version: the text to print, and the program ends.
  QString exitText;
  bool exitWithError = false;
  // The base folder of Data, Logs and Firmwares (absolute), and who chose it.
  QString dataDir;
  DataDirOrigin dataDirOrigin = DataDirOrigin::CurrentDir;
  // Lab files to import (`kubrio FILE...`), as absolute paths.
  QStringList files;
};

// args as QCoreApplication::arguments() gives them (program name first). Needs no application
// object, so --help, --version and bad options are answered before a display is opened.
ShellOptions parseCommandLine(const QStringList& args, QSettings& settings);

// The user's own data folder (~/.local/share/Kubrio), used by the desktop entry.
QString userDataFolder();

}  // namespace kubrio::shell
