/*
 * A table query that reads its whole result into memory and lets the caller walk, edit and append
 * rows there. Opening takes the connection's lock and keeps it until Close or the destructor, so
 * the rows cannot be changed meanwhile by threads that respect that lock. Append or Edit leaves
 * browsing, SetField collects values in FPending, and Post writes them and reads the stored row
 * back, while Cancel drops them. The lock must be released by the thread that took it, so an open
 * query stays on one thread.
 */
#include "store/TFDQuery.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "store/Connection.h"
#include "store/Schema.h"
#include "store/StoreError.h"

namespace kubrio::store {
namespace {

void Bind(SQLite::Statement& stmt, const std::vector<TValue>& params) {
  // SQLite numbers its parameters from 1.
  int index = 1;
  for (const auto& value : params) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            // bind with an index alone binds NULL, the counterpart of monostate.
            stmt.bind(index);
          } else {
            stmt.bind(index, v);
          }
        },
        value);
    ++index;
  }
}

TValue ReadColumn(const SQLite::Column& column) {
  // The type is asked for each value, not each column: SQLite may store different types in one
  // column.
  switch (column.getType()) {
    case SQLITE_INTEGER:
      return column.getInt64();
    case SQLITE_FLOAT:
      return column.getDouble();
    case SQLITE_NULL:
      return std::monostate{};
    // Text and blobs both arrive here and are kept as their bytes in a string.
    default:
      return column.getString();
  }
}

// Doubles lose their fraction, 2.9 giving 2. Text is read up to the first character that is not a
// digit, so "12abc" gives 12 and "abc" gives 0, as NULL does.
std::int64_t ToInteger(const TValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&value))
    return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

std::string ToText(const TValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buf[32];
    // Fifteen significant digits print 0.1 as "0.1" and 2.0 as "2"; the longest form, with sign
    // and exponent, fits the buffer.
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

}  // namespace

TFDQuery::TFDQuery(std::shared_ptr<TConnection> connection) : FConnection(std::move(connection)) {}

TFDQuery::~TFDQuery() { Close(); }

// Callers map list positions to rows: the order is said in SQL, never left to SQLite's scan.
void TFDQuery::Open(std::string_view table) {
  const auto& def = schema::RequireTable(table);
  OpenSelect(def, "SELECT * FROM " + std::string(def.name) + " ORDER BY ID", {});
}

void TFDQuery::Open(std::string_view table, std::string_view column, const TValue& value) {
  const auto& def = schema::RequireTable(table);
  // The names put into the SQL come from the schema lookup, since identifiers cannot be bound; the
  // value is.
  const auto name = schema::RequireColumn(def, column);
  OpenSelect(
      def,
      "SELECT * FROM " + std::string(def.name) + " WHERE " + std::string(name) + " = ? ORDER BY ID",
      {value});
}

void TFDQuery::OpenSelect(const schema::TTableDef& table, const std::string& sql,
                          const std::vector<TValue>& params) {
  // Keep the lock across a reopen so no other thread slips in between the two results.
  if (!FLock.owns_lock()) FLock = std::unique_lock(FConnection->mutex);
  // Not Close, which would give up the lock just secured.
  ClearResult();
  try {
    SQLite::Statement stmt(FConnection->Require(), sql);
    Bind(stmt, params);
    const int columns = stmt.getColumnCount();
    for (int i = 0; i < columns; ++i) FFieldNames.emplace_back(stmt.getColumnName(i));
    // All rows are fetched before the statement goes out of scope, so moving through the result
    // needs no SQLite call.
    while (stmt.executeStep()) {
      TRow row;
      row.reserve(columns);
      for (int i = 0; i < columns; ++i) row.push_back(ReadColumn(stmt.getColumn(i)));
      FRows.push_back(std::move(row));
    }
  } catch (const SQLite::Exception& e) {
    // Drops the rows read so far and frees the lock, leaving the query inactive instead of open on
    // half a result.
    Close();
    throw FConnection->Describe(e);
  } catch (...) {
    Close();
    throw;
  }
  FTable = &table;
  // Set before First, which does nothing on an inactive query.
  FState = TState::Browse;
  First();
}

int TFDQuery::ExecSQL(const std::string& sql, const std::vector<TValue>& params) {
  // Ends any open result, unposted values included, and releases this query's own hold before the
  // lock is taken again for the statement.
  Close();
  std::lock_guard lock(FConnection->mutex);
  try {
    SQLite::Statement stmt(FConnection->Require(), sql);
    Bind(stmt, params);
    return stmt.exec();
  } catch (const SQLite::Exception& e) {
    throw FConnection->Describe(e);
  }
}

void TFDQuery::Close() {
  ClearResult();
  if (FLock.owns_lock()) FLock.unlock();
}

void TFDQuery::ClearResult() {
  FTable = nullptr;
  FFieldNames.clear();
  FRows.clear();
  FPending.clear();
  FRecNo = 0;
  FEof = true;
  FState = TState::Inactive;
}

void TFDQuery::RequireBrowse(const char* what) const {
  if (FState == TState::Inactive) throw TStoreError(std::string(what) + ": consulta fechada");
  if (FState != TState::Browse) {
    throw TStoreError(std::string(what) + ": há uma alteração não gravada");
  }
}

void TFDQuery::First() {
  if (FState == TState::Inactive) return;
  // Record numbers start at 1, and 0 stands for an empty result. CurrentRow relies on the number
  // being at least 1 whenever there are rows.
  FRecNo = FRows.empty() ? 0 : 1;
  FEof = FRows.empty();
}

void TFDQuery::Next() {
  if (FState == TState::Inactive) return;
  if (FRecNo < RecordCount()) {
    ++FRecNo;
  } else {
    // The record number stays on the last row. With three rows, two calls reach row 3 and the
    // third only sets FEof.
    FEof = true;
  }
}

bool TFDQuery::MoveTo(int n) {
  // A number out of range leaves the position and FEof untouched.
  if (FState == TState::Inactive || n < 1 || n > RecordCount()) return false;
  FRecNo = n;
  FEof = false;
  return true;
}

int TFDQuery::FieldIndex(std::string_view column) const {
  for (std::size_t i = 0; i < FFieldNames.size(); ++i) {
    if (schema::SameName(FFieldNames[i], column)) return static_cast<int>(i);
  }
  return -1;
}

bool TFDQuery::HasField(std::string_view column) const { return FieldIndex(column) >= 0; }

const TFDQuery::TRow& TFDQuery::CurrentRow() const {
  if (FState == TState::Inactive) throw TStoreError("Consulta fechada");
  if (FRows.empty()) throw TStoreError("Consulta sem registros");
  return FRows[FRecNo - 1];
}

TValue TFDQuery::Value(std::string_view column) const {
  const int index = FieldIndex(column);
  if (index < 0) throw TStoreError("Campo não encontrado: \"" + std::string(column) + "\"");
  // During a change, pending values hide the stored ones. A new row's unset fields read as NULL,
  // not as the row under the cursor; database defaults show only after Post.
  if (FState == TState::Edit || FState == TState::Insert) {
    for (const auto& [name, value] : FPending) {
      if (schema::SameName(name, column)) return value;
    }
    if (FState == TState::Insert) return std::monostate{};
  }
  return CurrentRow()[index];
}

std::int64_t TFDQuery::AsInteger(std::string_view column) const { return ToInteger(Value(column)); }

std::string TFDQuery::AsString(std::string_view column) const { return ToText(Value(column)); }

QString TFDQuery::AsQString(std::string_view column) const {
  return QString::fromStdString(AsString(column));
}

std::string_view TFDQuery::TableName() const { return FTable ? FTable->name : std::string_view{}; }

void TFDQuery::Append() {
  RequireBrowse("Append");
  // The record number does not move, so Cancel returns to the row that was current.
  FPending.clear();
  FState = TState::Insert;
}

void TFDQuery::Edit() {
  RequireBrowse("Edit");
  // Called only for its exception: an empty result has nothing to edit.
  CurrentRow();
  FPending.clear();
  FState = TState::Edit;
}

void TFDQuery::SetField(std::string_view column, const TValue& value) {
  if (FState != TState::Edit && FState != TState::Insert) {
    throw TStoreError("Registro não está em edição");
  }
  const auto name = schema::RequireColumn(*FTable, column);
  // The schema can list a column this file lacks, such as APPVersion, so the opened result is
  // asked as well.
  if (FieldIndex(name) < 0) {
    throw TStoreError("Campo não encontrado: \"" + std::string(column) + "\"");
  }
  // Setting a field twice replaces its value; a column named twice would otherwise get two entries
  // in the statement.
  for (auto& [pendingName, pendingValue] : FPending) {
    if (pendingName == name) {
      pendingValue = value;
      return;
    }
  }
  FPending.emplace_back(name, value);
}

// Reads the row as SQLite stored it, with the assigned ID, defaults and type conversions applied.
// SELECT * matches the opening query, so the positions from FieldIndex hold for it too.
TFDQuery::TRow TFDQuery::ReadRow(const schema::TTableDef& table, std::int64_t id) {
  SQLite::Statement stmt(FConnection->Require(),
                         "SELECT * FROM " + std::string(table.name) + " WHERE ID = ?");
  stmt.bind(1, id);
  if (!stmt.executeStep()) throw TStoreError("Registro não encontrado após gravação");
  TRow row;
  for (int i = 0; i < stmt.getColumnCount(); ++i) row.push_back(ReadColumn(stmt.getColumn(i)));
  return row;
}

void TFDQuery::Post() {
  if (FState == TState::Browse || FState == TState::Inactive) return;
  try {
    // If this throws, the state and the pending values remain, so the caller can correct them and
    // post again or cancel.
    PostPending();
  } catch (const SQLite::Exception& e) {
    throw FConnection->Describe(e);
  }
  FPending.clear();
  FState = TState::Browse;
}

void TFDQuery::PostPending() {
  auto& db = FConnection->Require();
  const std::string table(FTable->name);
  std::vector<TValue> params;
  for (const auto& entry : FPending) params.push_back(entry.second);

  if (FState == TState::Insert) {
    std::string sql = "INSERT INTO " + table;
    if (FPending.empty()) {
      // SQLite accepts no empty column list, so a row with nothing set needs this form.
      sql += " DEFAULT VALUES";
    } else {
      std::string columns;
      std::string marks;
      for (const auto& entry : FPending) {
        // Columns and marks grow in FPending's order, the order of params: Tipo and Nome give
        // "(Tipo, Nome) VALUES (?, ?)".
        columns += (columns.empty() ? "" : ", ") + std::string(entry.first);
        marks += marks.empty() ? "?" : ", ?";
      }
      sql += " (" + columns + ") VALUES (" + marks + ")";
    }
    SQLite::Statement stmt(db, sql);
    Bind(stmt, params);
    stmt.exec();
    // The lock held since opening keeps another thread's insert from changing this number first.
    FLastInsertID = db.getLastInsertRowid();
    FRows.push_back(ReadRow(*FTable, FLastInsertID));
    FRecNo = RecordCount();
    FEof = false;
  } else if (!FPending.empty()) {
    // An edit with nothing set runs no SQL.
    const int idIndex = FieldIndex(schema::kID);
    if (idIndex < 0) throw TStoreError("Tabela " + table + " sem coluna ID");
    const std::int64_t id = ToInteger(CurrentRow()[idIndex]);
    std::string sets;
    // When the edit changes the ID itself, WHERE must use the old one and the read back the new
    // one.
    std::int64_t newId = id;
    for (const auto& [name, value] : FPending) {
      sets += (sets.empty() ? "" : ", ") + std::string(name) + " = ?";
      if (name == schema::kID) newId = ToInteger(value);
    }
    // Added last because WHERE's mark follows those of SET.
    params.emplace_back(id);
    SQLite::Statement stmt(db, "UPDATE " + table + " SET " + sets + " WHERE ID = ?");
    Bind(stmt, params);
    // No row changed means the record has gone from the table.
    if (stmt.exec() == 0) throw TStoreError("Registro não encontrado: ID " + std::to_string(id));
    FRows[FRecNo - 1] = ReadRow(*FTable, newId);
  }
}

void TFDQuery::Cancel() {
  if (FState == TState::Edit || FState == TState::Insert) {
    FPending.clear();
    FState = TState::Browse;
  }
}

}  // namespace kubrio::store
