// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <vector>

#include "store/RowId.h"

// Rows of a list model kept as the store lists them, in ID order, each with its `id`.
namespace kubrio::labs {

// The id of a row, 0 for a row that does not exist.
template <typename Row>
store::RowId idAtRow(const std::vector<Row>& rows, int row) {
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].id
                                                         : 0;
}

// The row holding this id, or -1.
template <typename Row>
int rowOfId(const std::vector<Row>& rows, store::RowId id) {
  const auto it = std::ranges::find(rows, id, &Row::id);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Where a row with this id belongs: before the first row with a larger id.
template <typename Row>
int rowForId(const std::vector<Row>& rows, store::RowId id) {
  const auto it = std::ranges::find_if(rows, [id](const Row& row) { return row.id > id; });
  return static_cast<int>(it - rows.begin());
}

}  // namespace kubrio::labs
