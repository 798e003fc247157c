#include "shell/FirmwareWindow.h"

#include <QDialog>
#include <QDir>

#include "link/UKubConnectivity.h"
#include "store/UFormDatabase.h"

#if __has_include("firmware/UFormFirmware.h")
#include "firmware/UFormFirmware.h"
#define KUBRIO_HAS_FIRMWARE_WINDOW 1
#endif

namespace kubrio::shell {

QDialog* CreateFirmwareWindow(QWidget& parent, store::TDMdatabase* db,
                              link::TKubConnectivity& connectivity) {
#ifdef KUBRIO_HAS_FIRMWARE_WINDOW
  firmware::TFrmFirmwareNeeds needs;
  needs.WorkDir = db ? QString::fromStdString(db->WorkDir().string()) : QDir::currentPath();
  needs.IsKubrioConnection = [&connectivity] { return connectivity.IsKubrioConnection(); };
  needs.IsConnectedToInternet = [&connectivity] { return connectivity.IsConnectedToInternet(); };
  auto* window = new firmware::TFrmFirmware(std::move(needs), &parent);
#else
  (void)db;
  (void)connectivity;
  auto* window = new QDialog(&parent);
#endif
  window->setObjectName(QStringLiteral("FrmFirmware"));
  return window;
}

}  // namespace kubrio::shell
