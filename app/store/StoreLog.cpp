// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreLog.h"

namespace kubrio::store {
Q_LOGGING_CATEGORY(lcStore, "kubrio.store", QtInfoMsg)
}  // namespace kubrio::store
