// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kubrio::store {

// A row's ID, as SQLite keeps it.
using RowId = std::int64_t;

}  // namespace kubrio::store
