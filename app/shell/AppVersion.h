// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kubrio::shell {

// Four-part version stamped by the build, or "?" when the build carries none.
QString getAppVersion();

}  // namespace kubrio::shell
