#pragma once

#include <cstdint>
#include <string_view>

#include "store/TableCursor.h"

// Table helpers over a caller's query object. Table and column names must be constants of
// store/Schema.h (checked; anything else throws StoreError); values are always bound as
// parameters. Errors of the database reach the caller unchanged.
namespace kubrio::store {

// Appends a row (to "SELECT * FROM table", or with skipOpen to the result the query already
// holds on that table), sets column to value when column is not empty, posts it, and returns
// its new ID. The query stays open on the new row, in edit mode, for further columns.
std::int32_t insertRow(TableCursor& query, std::string_view table, std::string_view column,
                       std::string_view value, bool skipOpen = false);

// Sets one column of the row with this ID. False, and nothing written, when no row has it.
// The query is closed afterwards in every case.
bool updateFieldByID(TableCursor& query, std::string_view table, std::int32_t id,
                     std::string_view column, const CellValue& value);

// Deletes the rows whose column equals value (compared as SQLite compares a column with text:
// "12" matches 12 in an integer column). Closes any result the query held.
void deleteWhere(TableCursor& query, std::string_view table, std::string_view column,
                 std::string_view value);

// Opens the rows whose column equals value, in ascending ID order, on their first row.
// Returns 0 for no row, the row's ID for exactly one, -1 for several.
std::int32_t selectWhere(TableCursor& query, std::string_view table, std::string_view column,
                         std::string_view value);
std::int32_t selectWhereInt(TableCursor& query, std::string_view table, std::string_view column,
                            std::int32_t value);

}  // namespace kubrio::store
