// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SqlRunner.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace kubrio::store {

// Converts between SQLite values and the stores' types; reading 64 bits before clamping turns
// 3000000000 into 2147483647, where a 32-bit read would wrap to a negative number.
int columnInt(const SQLite::Column& column) {
  return static_cast<int>(std::clamp<std::int64_t>(column.getInt64(), INT_MIN, INT_MAX));
}

QString columnText(const SQLite::Column& column) {
  // Fetched before getBytes, because reading a number as text converts it and can change its byte
  // count.
  const char* text = column.getText("");
  return QString::fromUtf8(text, column.getBytes());
}

void bindText(SQLite::Statement& statement, int index, const QString& text) {
  statement.bind(index, text.toStdString());
}

}  // namespace kubrio::store
