#pragma once

class QDialog;
class QWidget;

namespace kubrio::link {
class TKubConnectivity;
}
namespace kubrio::store {
class TDMdatabase;
}

namespace kubrio::shell {

// The firmware window, created once by the main screen and owned by it (Qt parent).
QDialog* CreateFirmwareWindow(QWidget& parent, store::TDMdatabase* db,
                              link::TKubConnectivity& connectivity);

}  // namespace kubrio::shell
