#pragma once

#include <QString>

namespace kubrio::shell {

// Four-part version stamped by the build, or "?" when the build carries none.
QString getAppVersion();

}  // namespace kubrio::shell
