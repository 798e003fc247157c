// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QWidget;

namespace kubrio::link {
class WifiMonitor;
}
namespace kubrio::firmware {
class RestClient;
}
namespace kubrio::store {
class DataModule;
}

namespace kubrio::shell {

// The firmware window, created once by the main screen and owned by it (Qt parent), with the
// REST client that its catalogue check uses.
QDialog* createFirmwareWindow(QWidget& parent, store::DataModule* db,
                              link::WifiMonitor& connectivity, firmware::RestClient& rest);

// "Configurações" over the main screen, without waiting for it to close.
void openSettingsDialog(QWidget& parent, store::DataModule* db);

}  // namespace kubrio::shell
