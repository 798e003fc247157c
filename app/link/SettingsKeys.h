// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's settings keys, as they stand in the user's INI file (the README lists them for
// users): one definition each, for the firmware settings, the command line and the window.
namespace kubrio::settings {

inline constexpr auto kCatalogueHost = "firmware/catalogueHost";
inline constexpr auto kApiKey = "firmware/apiKey";
inline constexpr auto kAppKey = "firmware/appKey";
inline constexpr auto kTestCaFile = "firmware/testCaFile";
inline constexpr auto kEsptoolPath = "esptool/path";
inline constexpr auto kKitAddress = "kit/address";
inline constexpr auto kKitBindPort = "kit/bindPort";
inline constexpr auto kDataDir = "data/dir";
inline constexpr auto kLogLimitMB = "logs/maxSizeMB";
// Where the main window's size and place are kept between runs (QWidget::saveGeometry).
inline constexpr auto kWindowGeometry = "window/geometry";

}  // namespace kubrio::settings
