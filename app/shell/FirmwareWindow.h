#pragma once

class QDialog;
class QWidget;

namespace kubrio::link {
class TKubConnectivity;
}
namespace kubrio::firmware {
class TFrmREST;
}
namespace kubrio::store {
class TDMdatabase;
}

namespace kubrio::shell {

// The firmware window, created once by the main screen and owned by it (Qt parent), with the
// REST client that its catalogue check uses.
QDialog* CreateFirmwareWindow(QWidget& parent, store::TDMdatabase* db,
                              link::TKubConnectivity& connectivity, firmware::TFrmREST& rest);

// "Configurações" over the main screen, without waiting for it to close.
void OpenSettingsDialog(QWidget& parent, store::TDMdatabase* db);

}  // namespace kubrio::shell
