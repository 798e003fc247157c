// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace kubrio::firmware {
// The firmware maintenance's lines in the program's log ("kubrio.firmware").
Q_DECLARE_LOGGING_CATEGORY(lcFirmware)
}  // namespace kubrio::firmware
