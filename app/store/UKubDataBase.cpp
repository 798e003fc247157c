/*
 * Single-row inserts and updates, deletes and lookups run through a query object the caller
 * supplies. The insert, update and delete check table and column names against the schema before
 * using them. A lookup leaves the query open on what it found and an insert leaves it editing the
 * new row, while an update closes it again.
 */
#include "store/UKubDataBase.h"

#include <string>

#include "store/Schema.h"
#include "store/StoreError.h"

namespace kubrio::store {
namespace {

// Folds an open result into one number: 0 for no row, the ID for exactly one, -1 for several. Two
// rows with the same name thus give -1, so test for a value above 0 before using it as an ID.
std::int32_t SelectResult(TFDQuery& query) {
  query.First();
  switch (query.RecordCount()) {
    case 0:
      return 0;
    case 1:
      return static_cast<std::int32_t>(query.AsInteger(schema::kID));
    default:
      return -1;
  }
}

// Closes the query on every way out, errors included.
struct TCloser {
  TFDQuery& query;
  ~TCloser() { query.Close(); }
};

}  // namespace

std::int32_t InsertRow(TFDQuery& query, std::string_view table, std::string_view column,
                       std::string_view value, bool skipOpen) {
  const auto& def = schema::RequireTable(table);
  if (!column.empty()) schema::RequireColumn(def, column);
  if (!skipOpen) {
    // With skipOpen the caller's open query is reused, but it must already be on this same table.
    query.Open(def.name);
  } else if (!query.Active() || query.TableName() != def.name) {
    throw TStoreError("InsertRow: a consulta não está aberta sobre " + std::string(def.name));
  }
  query.Append();
  if (!column.empty()) query.SetField(column, std::string(value));
  query.Post();
  // The posted row goes back into edit state, so the caller can set further fields and must post
  // those itself.
  query.Edit();
  return static_cast<std::int32_t>(query.AsInteger(schema::kID));
}

bool UpdateFieldByID(TFDQuery& query, std::string_view table, std::int32_t id,
                     std::string_view column, const TValue& value) {
  // Declared ahead of the schema checks, so an unknown name that throws also closes the query.
  TCloser closer{query};
  const auto& def = schema::RequireTable(table);
  schema::RequireColumn(def, column);
  query.Open(def.name, schema::kID, std::int64_t{id});
  // No row has this ID: nothing is written and the caller gets false.
  if (query.RecNo() != 1) return false;
  query.Edit();
  query.SetField(column, value);
  query.Post();
  return true;
}

void DeleteWhere(TFDQuery& query, std::string_view table, std::string_view column,
                 std::string_view value) {
  const auto& def = schema::RequireTable(table);
  const auto name = schema::RequireColumn(def, column);
  // Names cannot be bound as parameters, so the checked schema names are joined into the text; the
  // value is bound.
  query.ExecSQL("DELETE FROM " + std::string(def.name) + " WHERE " + std::string(name) + " = ?",
                {std::string(value)});
}

std::int32_t SelectWhere(TFDQuery& query, std::string_view table, std::string_view column,
                         std::string_view value) {
  query.Open(table, column, std::string(value));
  return SelectResult(query);
}

std::int32_t SelectWhereInt(TFDQuery& query, std::string_view table, std::string_view column,
                            std::int32_t value) {
  query.Open(table, column, std::int64_t{value});
  return SelectResult(query);
}

}  // namespace kubrio::store
