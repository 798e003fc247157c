/*
 * Fills a set of needs from the main screen's objects to create the firmware window, and opens the
 * settings dialog on the same working folder.
 */
#include "shell/FirmwareWindow.h"

#include <QDir>

#include "firmware/SettingsDialog.h"
#include "firmware/UFormFirmware.h"
#include "link/UKubConnectivity.h"
#include "store/UFormDatabase.h"

namespace kubrio::shell {

QDialog* CreateFirmwareWindow(QWidget& parent, store::TDMdatabase* db,
                              link::TKubConnectivity& connectivity, firmware::TFrmREST& rest) {
  firmware::TFrmFirmwareNeeds needs;
  // The database may have been held by another program at start.
  if (db) db->Retry();
  // A database that is still unavailable after the retry is passed as null, while WorkDir below
  // still comes from db.
  needs.Database = db && db->HasDatabase() ? db : nullptr;
  needs.Rest = &rest;
  needs.WorkDir = db ? QString::fromStdString(db->WorkDir().string()) : QDir::currentPath();
  // Both lambdas ask at the moment of the call, through a reference, so connectivity must live as
  // long as the window.
  needs.IsKubrioConnection = [&connectivity] { return connectivity.IsKubrioConnection(); };
  needs.IsConnectedToInternet = [&connectivity] { return connectivity.IsConnectedToInternet(); };
  auto* window = new firmware::TFrmFirmware(std::move(needs), &parent);
  window->setObjectName(QStringLiteral("FrmFirmware"));
  return window;
}

void OpenSettingsDialog(QWidget& parent, store::TDMdatabase* db) {
  auto* dialog = new firmware::SettingsDialog(
      db ? QString::fromStdString(db->WorkDir().string()) : QDir::currentPath(), &parent);
  // Frees the dialog on closing; otherwise each opening would leave one more under parent.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace kubrio::shell
