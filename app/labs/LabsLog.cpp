// SPDX-License-Identifier: GPL-3.0-or-later
#include "labs/LabsLog.h"

namespace kubrio::labs {
Q_LOGGING_CATEGORY(lcLabs, "kubrio.labs", QtInfoMsg)
}  // namespace kubrio::labs
