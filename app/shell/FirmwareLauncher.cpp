// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FirmwareLauncher.h"

#include <QDir>

#include "firmware/FirmwareWindow.h"
#include "firmware/SettingsDialog.h"
#include "link/WifiMonitor.h"
#include "store/DataModule.h"

namespace kubrio::shell {

// The window keeps a pointer to `rest` and callbacks that refer to `connectivity`, so both must
// outlive it. `db` may be null.
QDialog* createFirmwareWindow(QWidget& parent, store::DataModule* db,
                              link::WifiMonitor& connectivity, firmware::RestClient& rest) {
  firmware::FirmwareWindowNeeds needs;
  // The database may have been held by another program at start.
  if (db) db->retry();
  // Null also when the retry brought no database; the work folder below still comes from `db` in
  // that case.
  needs.database = db && db->hasDatabase() ? db : nullptr;
  needs.rest = &rest;
  needs.workDir = db ? QString::fromStdString(db->workDir().string()) : QDir::currentPath();
  needs.isKubrioConnection = [&connectivity] { return connectivity.isKubrioConnection(); };
  needs.isConnectedToInternet = [&connectivity] { return connectivity.isConnectedToInternet(); };
  auto* window = new firmware::FirmwareWindow(std::move(needs), &parent);
  window->setObjectName(QStringLiteral("FrmFirmware"));
  return window;
}

// Each call makes a new dialog, on the heap because open() returns at once; it deletes itself when
// closed.
void openSettingsDialog(QWidget& parent, store::DataModule* db) {
  auto* dialog = new firmware::SettingsDialog(
      db ? QString::fromStdString(db->workDir().string()) : QDir::currentPath(), &parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace kubrio::shell
