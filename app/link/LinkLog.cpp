// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkLog.h"

namespace kubrio::link {
Q_LOGGING_CATEGORY(lcLink, "kubrio.link", QtInfoMsg)
}  // namespace kubrio::link
