// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace kubrio::labs {
// The labs's lines in the program's log ("kubrio.labs").
Q_DECLARE_LOGGING_CATEGORY(lcLabs)
}  // namespace kubrio::labs
