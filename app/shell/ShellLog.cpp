// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ShellLog.h"

namespace kubrio::shell {
Q_LOGGING_CATEGORY(lcShell, "kubrio.shell", QtInfoMsg)
}  // namespace kubrio::shell
