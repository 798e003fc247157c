#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kubrio::store {

struct Connection;
namespace schema {
struct TableDef;
}

// A column value as SQLite holds it: NULL, integer, real or text (blobs are kept as text bytes).
using CellValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A query object of the data module. Opening a result fetches all its rows at once, so the
// record count is exact; the result can then be walked, and its current row edited, or a new
// row appended, and posted. Values are always bound as statement parameters.
//
// While a result is open the query holds the connection lock, so no other thread uses the
// connection between the reading of a row and the posting of its change. close() (or the
// destructor) releases it. A result must be closed on the thread that opened it.
class TableCursor {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  explicit TableCursor(std::shared_ptr<Connection> connection);
  ~TableCursor();
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  // "SELECT * FROM table", or "... WHERE column = ?" with value bound, in ascending ID order.
  // Names must be known constants of the schema. Leaves the query on the first row.
  void open(std::string_view table);
  void open(std::string_view table, std::string_view column, const CellValue& value);
  // A statement that returns no rows; sql must be program text, values go in params.
  // Closes any open result first. Returns the number of rows changed.
  int execSQL(const std::string& sql, const std::vector<CellValue>& params = {});
  void close();

  bool active() const { return state_ != State::Inactive; }
  State state() const { return state_; }
  int recordCount() const { return static_cast<int>(rows_.size()); }
  // 1-based number of the current row; 0 when the result is empty or closed.
  int recNo() const { return rows_.empty() ? 0 : recNo_; }
  bool eof() const { return eof_; }
  void first();
  void next();
  // Moves to row n (1-based). Out of range: returns false and stays where it was.
  bool moveTo(int n);

  // The current row's column, named without regard to case. A value being edited reads back
  // as set. NULL reads as 0 or "".
  std::int64_t asInteger(std::string_view column) const;
  std::string asString(std::string_view column) const;
  QString asQString(std::string_view column) const;
  CellValue value(std::string_view column) const;
  bool hasField(std::string_view column) const;

  void append();
  void edit();
  void setField(std::string_view column, const CellValue& value);
  // Writes the appended or edited row; it is committed at once unless a transaction is open.
  // An appended row becomes the current row, with its new ID.
  void post();
  void cancel();
  std::int64_t lastInsertID() const { return lastInsertID_; }

  // The table of the open result (canonical name), empty when closed.
  std::string_view tableName() const;

 private:
  using Row = std::vector<CellValue>;

  void openSelect(const schema::TableDef& table, const std::string& sql,
                  const std::vector<CellValue>& params);
  Row readRow(const schema::TableDef& table, std::int64_t id);
  // The SQL of Post; SQLite's errors leave it untold.
  void postPending();
  int fieldIndex(std::string_view column) const;
  const Row& currentRow() const;
  void requireBrowse(const char* what) const;
  // Drops the result and any pending change; the lock stays as it is.
  void clearResult();

  std::shared_ptr<Connection> connection_;
  std::unique_lock<std::recursive_mutex> lock_;
  const schema::TableDef* table_ = nullptr;
  std::vector<std::string> fieldNames_;
  std::vector<Row> rows_;
  int recNo_ = 0;
  bool eof_ = true;
  State state_ = State::Inactive;
  // Columns set since Append/Edit, by canonical name (kept for the SQL text).
  std::vector<std::pair<std::string_view, CellValue>> pending_;
  std::int64_t lastInsertID_ = 0;
};

}  // namespace kubrio::store
