// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace kubrio::shell {
// The application shell's lines in the program's log ("kubrio.shell").
Q_DECLARE_LOGGING_CATEGORY(lcShell)
}  // namespace kubrio::shell
