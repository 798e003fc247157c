#pragma once

#include <QString>
#include <QStringList>

#include "link/KitEndpoint.h"

class QSettings;

namespace kubrio::shell {

inline constexpr char kSimulatorSSID[] = "KBRIO-SIM";
inline constexpr char kSimulatorAddress[] = "127.0.0.1:41025";

// How this run reaches the kit: built from the defaults, then the settings ("kit/address",
// "kit/bindPort"), then the command line, each overriding the one before.
struct ShellOptions {
  link::KitAddress kit;
  QString fixedSsid;  // non-empty: the fixed-network backend with this name
  bool simulate = false;
  bool kitGiven = false;  // --kit or the setting chose the address
  // Bad values that were ignored, in words for the user; the defaults were kept for them.
  QStringList problems;
  // --help or --version: the text to print, and the program ends.
  QString exitText;
  bool exitWithError = false;
};

// args as QCoreApplication::arguments() gives them (program name first).
ShellOptions ParseCommandLine(const QStringList& args, QSettings& settings);

}  // namespace kubrio::shell
