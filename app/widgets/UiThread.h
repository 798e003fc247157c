// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace kubrio::widgets {

// Runs `work` on the UI thread and returns when it is done; on the UI thread it runs at once.
// The caller must not hold anything the UI thread may be waiting for.
void runOnUiThread(const std::function<void()>& work);

}  // namespace kubrio::widgets
