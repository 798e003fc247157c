// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace kubrio::link {
// The kit link's lines in the program's log ("kubrio.link").
Q_DECLARE_LOGGING_CATEGORY(lcLink)
}  // namespace kubrio::link
