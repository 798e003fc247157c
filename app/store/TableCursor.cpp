/*
 * Runs SQL on a shared SQLite connection and keeps the fetched result in memory as rows of values.
 * Both forms of open() end in openSelect(), which takes the connection mutex and leaves it held
 * until close(). append() or edit() then switches the state, setField() gathers values in pending_
 * without touching the rows, and post() turns them into one INSERT or UPDATE and rereads the
 * written row. SQLite exceptions raised while opening, executing or posting are rethrown as
 * whatever the connection's describe() makes of them.
 */
#include "store/TableCursor.h"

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

// SQLite numbers its parameters from 1, so params[0] goes to the first question mark. NULL takes
// the one-argument bind, as std::monostate is no type that SQLiteCpp can bind.
void bindAll(SQLite::Statement& stmt, const std::vector<CellValue>& params) {
  int index = 1;
  for (const auto& value : params) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            stmt.bind(index);
          } else {
            stmt.bind(index, v);
          }
        },
        value);
    ++index;
  }
}

CellValue readColumn(const SQLite::Column& column) {
  switch (column.getType()) {
    case SQLITE_INTEGER:
      return column.getInt64();
    case SQLITE_FLOAT:
      return column.getDouble();
    case SQLITE_NULL:
      return std::monostate{};
    // Text and blobs both end here.
    default:
      return column.getString();
  }
}

// Reals are cut toward zero (2.9 gives 2, -2.9 gives -2). Text is read up to its first non-digit,
// so "12abc" gives 12 and "abc" gives 0.
std::int64_t toInteger(const CellValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&value))
    return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

std::string toText(const CellValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buf[32];
    // Fifteen significant digits hide binary rounding: 0.1 prints as "0.1" and 2.0 as "2". The
    // longest output, with sign, point and exponent, fits well within the 32 bytes.
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

}  // namespace

TableCursor::TableCursor(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

TableCursor::~TableCursor() { close(); }

// Callers map list positions to rows: the order is said in SQL, never left to SQLite's scan.
void TableCursor::open(std::string_view table) {
  const auto& def = schema::requireTable(table);
  openSelect(def, "SELECT * FROM " + std::string(def.name) + " ORDER BY ID", {});
}

// SQL cannot bind names, so they are put into the text after the schema has resolved them. A NULL
// value finds no rows, because "= NULL" is not true in SQL for any row.
void TableCursor::open(std::string_view table, std::string_view column, const CellValue& value) {
  const auto& def = schema::requireTable(table);
  const auto name = schema::requireColumn(def, column);
  openSelect(
      def,
      "SELECT * FROM " + std::string(def.name) + " WHERE " + std::string(name) + " = ? ORDER BY ID",
      {value});
}

void TableCursor::openSelect(const schema::TableDef& table, const std::string& sql,
                             const std::vector<CellValue>& params) {
  // Keep the lock across a reopen so no other thread slips in between the two results.
  if (!lock_.owns_lock()) lock_ = std::unique_lock(connection_->mutex);
  clearResult();
  try {
    SQLite::Statement stmt(connection_->require(), sql);
    bindAll(stmt, params);
    const int columns = stmt.getColumnCount();
    // Names are taken before the first step, so hasField() also works on an empty result. Their
    // order is that of the values in each row.
    for (int i = 0; i < columns; ++i) fieldNames_.emplace_back(stmt.getColumnName(i));
    while (stmt.executeStep()) {
      Row row;
      row.reserve(columns);
      for (int i = 0; i < columns; ++i) row.push_back(readColumn(stmt.getColumn(i)));
      rows_.push_back(std::move(row));
    }
  } catch (const SQLite::Exception& e) {
    // Drops the rows read so far and releases the lock, so a failed open leaves a closed query and
    // not half a result.
    close();
    throw connection_->describe(e);
  } catch (...) {
    close();
    throw;
  }
  table_ = &table;
  state_ = State::Browse;
  first();
}

int TableCursor::execSQL(const std::string& sql, const std::vector<CellValue>& params) {
  close();
  // close() has just released the result's lock; this one covers the single statement. The mutex
  // is recursive, so the same thread may already hold it through another open query.
  std::lock_guard lock(connection_->mutex);
  try {
    SQLite::Statement stmt(connection_->require(), sql);
    bindAll(stmt, params);
    return stmt.exec();
  } catch (const SQLite::Exception& e) {
    throw connection_->describe(e);
  }
}

void TableCursor::close() {
  clearResult();
  if (lock_.owns_lock()) lock_.unlock();
}

// lastInsertID_ is left out on purpose of the reset: it can still be read after close().
void TableCursor::clearResult() {
  table_ = nullptr;
  fieldNames_.clear();
  rows_.clear();
  pending_.clear();
  recNo_ = 0;
  eof_ = true;
  state_ = State::Inactive;
}

void TableCursor::requireBrowse(const char* what) const {
  if (state_ == State::Inactive) throw StoreError(std::string(what) + ": consulta fechada");
  if (state_ != State::Browse) {
    throw StoreError(std::string(what) + ": há uma alteração não gravada");
  }
}

void TableCursor::first() {
  if (state_ == State::Inactive) return;
  recNo_ = rows_.empty() ? 0 : 1;
  eof_ = rows_.empty();
}

// On the last row the position stays and eof_ is raised. With two rows, the first call moves
// recNo_ from 1 to 2, and the second leaves it at 2 with eof_ true.
void TableCursor::next() {
  if (state_ == State::Inactive) return;
  if (recNo_ < recordCount()) {
    ++recNo_;
  } else {
    eof_ = true;
  }
}

bool TableCursor::moveTo(int n) {
  if (state_ == State::Inactive || n < 1 || n > recordCount()) return false;
  recNo_ = n;
  eof_ = false;
  return true;
}

int TableCursor::fieldIndex(std::string_view column) const {
  for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
    if (schema::sameName(fieldNames_[i], column)) return static_cast<int>(i);
  }
  return -1;
}

bool TableCursor::hasField(std::string_view column) const { return fieldIndex(column) >= 0; }

const TableCursor::Row& TableCursor::currentRow() const {
  if (state_ == State::Inactive) throw StoreError("Consulta fechada");
  if (rows_.empty()) throw StoreError("Consulta sem registros");
  return rows_[recNo_ - 1];
}

CellValue TableCursor::value(std::string_view column) const {
  const int index = fieldIndex(column);
  if (index < 0) throw StoreError("Campo não encontrado: \"" + std::string(column) + "\"");
  // Pending values win over the fetched row, which still holds the old ones until post().
  if (state_ == State::Edit || state_ == State::Insert) {
    for (const auto& [name, value] : pending_) {
      if (schema::sameName(name, column)) return value;
    }
    // A row being appended is not in rows_ yet, so a column not set reads as NULL; column defaults
    // show once post() has reread the row.
    if (state_ == State::Insert) return std::monostate{};
  }
  return currentRow()[index];
}

std::int64_t TableCursor::asInteger(std::string_view column) const {
  return toInteger(value(column));
}

std::string TableCursor::asString(std::string_view column) const { return toText(value(column)); }

QString TableCursor::asQString(std::string_view column) const {
  return QString::fromStdString(asString(column));
}

std::string_view TableCursor::tableName() const {
  return table_ ? table_->name : std::string_view{};
}

// Needs no current row, so it works on an empty result. recNo_ keeps its place until post(), and
// cancel() therefore returns to the same row.
void TableCursor::append() {
  requireBrowse("Append");
  pending_.clear();
  state_ = State::Insert;
}

void TableCursor::edit() {
  requireBrowse("Edit");
  // Called for its check alone: it throws when there is no row to edit.
  currentRow();
  pending_.clear();
  state_ = State::Edit;
}

void TableCursor::setField(std::string_view column, const CellValue& value) {
  if (state_ != State::Edit && state_ != State::Insert) {
    throw StoreError("Registro não está em edição");
  }
  const auto name = schema::requireColumn(*table_, column);
  // The schema may know a column that the table in this file lacks, so the open result is checked
  // too.
  if (fieldIndex(name) < 0) {
    throw StoreError("Campo não encontrado: \"" + std::string(column) + "\"");
  }
  // Setting a column again replaces its value, so the SQL names it once.
  for (auto& [pendingName, pendingValue] : pending_) {
    if (pendingName == name) {
      pendingValue = value;
      return;
    }
  }
  pending_.emplace_back(name, value);
}

// Rereading brings in what SQLite itself decided, such as defaults and values converted to the
// column's type.
TableCursor::Row TableCursor::readRow(const schema::TableDef& table, std::int64_t id) {
  SQLite::Statement stmt(connection_->require(),
                         "SELECT * FROM " + std::string(table.name) + " WHERE ID = ?");
  stmt.bind(1, id);
  if (!stmt.executeStep()) throw StoreError("Registro não encontrado após gravação");
  Row row;
  for (int i = 0; i < stmt.getColumnCount(); ++i) row.push_back(readColumn(stmt.getColumn(i)));
  return row;
}

void TableCursor::post() {
  if (state_ == State::Browse || state_ == State::Inactive) return;
  try {
    postPending();
  } catch (const SQLite::Exception& e) {
    throw connection_->describe(e);
  }
  // Reached on success alone: after an exception the state and the pending values stay, for
  // cancel() to drop.
  pending_.clear();
  state_ = State::Browse;
}

void TableCursor::postPending() {
  auto& db = connection_->require();
  const std::string table(table_->name);
  std::vector<CellValue> params;
  // Same order as pending_, from which the question marks are built below, so each value meets its
  // own column.
  for (const auto& entry : pending_) params.push_back(entry.second);

  if (state_ == State::Insert) {
    std::string sql = "INSERT INTO " + table;
    if (pending_.empty()) {
      // An empty column list is not valid SQL, hence the separate form.
      sql += " DEFAULT VALUES";
    } else {
      std::string columns;
      std::string marks;
      for (const auto& entry : pending_) {
        columns += (columns.empty() ? "" : ", ") + std::string(entry.first);
        marks += marks.empty() ? "?" : ", ?";
      }
      sql += " (" + columns + ") VALUES (" + marks + ")";
    }
    SQLite::Statement stmt(db, sql);
    bindAll(stmt, params);
    stmt.exec();
    // This number belongs to the whole connection; the lock held since open() keeps another
    // thread's insert from changing it first.
    lastInsertID_ = db.getLastInsertRowid();
    // The new row goes last, whatever its ID and even if it would not match the filter of open().
    // After three rows it becomes number 4.
    rows_.push_back(readRow(*table_, lastInsertID_));
    recNo_ = recordCount();
    eof_ = false;
  } else if (!pending_.empty()) {
    const int idIndex = fieldIndex(schema::kID);
    if (idIndex < 0) throw StoreError("Tabela " + table + " sem coluna ID");
    // Taken from the fetched row and not through value(), which would return a pending new ID.
    // Changing ID 5 to 9 runs "SET ID = ? WHERE ID = ?" with 9 and 5, then rereads row 9.
    const std::int64_t id = toInteger(currentRow()[idIndex]);
    std::string sets;
    std::int64_t newId = id;
    for (const auto& [name, value] : pending_) {
      sets += (sets.empty() ? "" : ", ") + std::string(name) + " = ?";
      if (name == schema::kID) newId = toInteger(value);
    }
    params.emplace_back(id);
    SQLite::Statement stmt(db, "UPDATE " + table + " SET " + sets + " WHERE ID = ?");
    bindAll(stmt, params);
    if (stmt.exec() == 0) throw StoreError("Registro não encontrado: ID " + std::to_string(id));
    rows_[recNo_ - 1] = readRow(*table_, newId);
  }
}

// The fetched rows were not altered by setField(), so forgetting the pending values is enough.
void TableCursor::cancel() {
  if (state_ == State::Edit || state_ == State::Insert) {
    pending_.clear();
    state_ = State::Browse;
  }
}

}  // namespace kubrio::store
