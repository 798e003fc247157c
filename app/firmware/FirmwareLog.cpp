// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareLog.h"

namespace kubrio::firmware {
Q_LOGGING_CATEGORY(lcFirmware, "kubrio.firmware", QtInfoMsg)
}  // namespace kubrio::firmware
