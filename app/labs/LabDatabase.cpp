// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabDatabase.h"

#include "store/DataModule.h"
#include "store/StoreError.h"

namespace kubrio::labs {

bool LabDatabase::ensureReady() {
  if (module_ && module_->ready()) return true;
  if (!module_) {
    tell_(tr(kNoDatabaseText));
    return false;
  }
  // Another program may have held the file, or the user mended it: each visit tries again.
  const bool ready = guarded([&] {
    if (!module_->retry()) throw store::StoreError(module_->startupError());
  });
  // The version check that was missed may have rebuilt the file.
  if (const std::string notice = module_->takeNotice(); !notice.empty())
    tell_(QString::fromStdString(notice));
  return ready;
}

}  // namespace kubrio::labs
