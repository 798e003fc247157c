// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace kubrio::store {
// The data module's lines in the program's log ("kubrio.store").
Q_DECLARE_LOGGING_CATEGORY(lcStore)
}  // namespace kubrio::store
