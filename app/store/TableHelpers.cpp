/*
 * Wraps a TableCursor in single-call operations to insert, update, delete and look up rows. After
 * success, updates and deletes leave the query closed, while inserts and lookups leave it open and
 * still holding the connection lock, until the caller closes it.
 */
#include "store/TableHelpers.h"

#include <string>

#include "store/Schema.h"
#include "store/StoreError.h"

namespace kubrio::store {
namespace {

// The query stays open in all three cases, even when 0 is returned.
std::int32_t selectResult(TableCursor& query) {
  query.first();
  switch (query.recordCount()) {
    case 0:
      return 0;
    case 1:
      return static_cast<std::int32_t>(query.asInteger(schema::kID));
    default:
      return -1;
  }
}

// Closes the query on every way out, errors included.
struct Closer {
  TableCursor& query;
  ~Closer() { query.close(); }
};

}  // namespace

std::int32_t insertRow(TableCursor& query, std::string_view table, std::string_view column,
                       std::string_view value, bool skipOpen) {
  const auto& def = schema::requireTable(table);
  if (!column.empty()) schema::requireColumn(def, column);
  // skipOpen spares rereading the whole table for each of several inserts. The previous new row
  // must be posted or cancelled first, since append() refuses to start during an edit.
  if (!skipOpen) {
    query.open(def.name);
  } else if (!query.active() || query.tableName() != def.name) {
    throw StoreError("InsertRow: a consulta não está aberta sobre " + std::string(def.name));
  }
  query.append();
  if (!column.empty()) query.setField(column, std::string(value));
  query.post();
  // The row has to be posted before its ID exists; edit() then starts with nothing pending, so the
  // ID below comes from the reread row.
  query.edit();
  return static_cast<std::int32_t>(query.asInteger(schema::kID));
}

bool updateFieldByID(TableCursor& query, std::string_view table, std::int32_t id,
                     std::string_view column, const CellValue& value) {
  // Declared before the name checks, so a wrong name closes the query too.
  Closer closer{query};
  const auto& def = schema::requireTable(table);
  schema::requireColumn(def, column);
  query.open(def.name, schema::kID, std::int64_t{id});
  // recNo() is 0 when no row has this ID.
  if (query.recNo() != 1) return false;
  query.edit();
  query.setField(column, value);
  query.post();
  return true;
}

void deleteWhere(TableCursor& query, std::string_view table, std::string_view column,
                 std::string_view value) {
  const auto& def = schema::requireTable(table);
  const auto name = schema::requireColumn(def, column);
  query.execSQL("DELETE FROM " + std::string(def.name) + " WHERE " + std::string(name) + " = ?",
                {std::string(value)});
}

std::int32_t selectWhere(TableCursor& query, std::string_view table, std::string_view column,
                         std::string_view value) {
  query.open(table, column, std::string(value));
  return selectResult(query);
}

// Binds a number instead of text, which matters in a column without a declared type: there SQLite
// treats 12 and '12' as different.
std::int32_t selectWhereInt(TableCursor& query, std::string_view table, std::string_view column,
                            std::int32_t value) {
  query.open(table, column, std::int64_t{value});
  return selectResult(query);
}

}  // namespace kubrio::store
