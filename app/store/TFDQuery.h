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

struct TConnection;
namespace schema {
struct TTableDef;
}

// A column value as SQLite holds it: NULL, integer, real or text (blobs are kept as text bytes).
using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A query object of the data module. Opening a result fetches all its rows at once, so the
// record count is exact; the result can then be walked, and its current row edited, or a new
// row appended, and posted. Values are always bound as statement parameters.
//
// While a result is open the query holds the connection lock, so no other thread uses the
// connection between the reading of a row and the posting of its change. Close() (or the
// destructor) releases it. A result must be closed on the thread that opened it.
class TFDQuery {
 public:
  enum class TState { Inactive, Browse, Edit, Insert };

  explicit TFDQuery(std::shared_ptr<TConnection> connection);
  ~TFDQuery();
  TFDQuery(const TFDQuery&) = delete;
  TFDQuery& operator=(const TFDQuery&) = delete;

  // "SELECT * FROM table", or "... WHERE column = ?" with value bound, in ascending ID order.
  // Names must be known constants of the schema. Leaves the query on the first row.
  void Open(std::string_view table);
  void Open(std::string_view table, std::string_view column, const TValue& value);
  // A statement that returns no rows; sql must be program text, values go in params.
  // Closes any open result first. Returns the number of rows changed.
  int ExecSQL(const std::string& sql, const std::vector<TValue>& params = {});
  void Close();

  bool Active() const { return FState != TState::Inactive; }
  TState State() const { return FState; }
  int RecordCount() const { return static_cast<int>(FRows.size()); }
  // 1-based number of the current row; 0 when the result is empty or closed.
  int RecNo() const { return FRows.empty() ? 0 : FRecNo; }
  bool Eof() const { return FEof; }
  void First();
  void Next();
  // Moves to row n (1-based). Out of range: returns false and stays where it was.
  bool MoveTo(int n);

  // The current row's column, named without regard to case. A value being edited reads back
  // as set. NULL reads as 0 or "".
  std::int64_t AsInteger(std::string_view column) const;
  std::string AsString(std::string_view column) const;
  QString AsQString(std::string_view column) const;
  TValue Value(std::string_view column) const;
  bool HasField(std::string_view column) const;

  void Append();
  void Edit();
  void SetField(std::string_view column, const TValue& value);
  // Writes the appended or edited row; it is committed at once unless a transaction is open.
  // An appended row becomes the current row, with its new ID.
  void Post();
  void Cancel();
  std::int64_t LastInsertID() const { return FLastInsertID; }

  // The table of the open result (canonical name), empty when closed.
  std::string_view TableName() const;

 private:
  using TRow = std::vector<TValue>;

  void OpenSelect(const schema::TTableDef& table, const std::string& sql,
                  const std::vector<TValue>& params);
  TRow ReadRow(const schema::TTableDef& table, std::int64_t id);
  // The SQL of Post; SQLite's errors leave it untold.
  void PostPending();
  int FieldIndex(std::string_view column) const;
  const TRow& CurrentRow() const;
  void RequireBrowse(const char* what) const;
  // Drops the result and any pending change; the lock stays as it is.
  void ClearResult();

  std::shared_ptr<TConnection> FConnection;
  std::unique_lock<std::recursive_mutex> FLock;
  const schema::TTableDef* FTable = nullptr;
  std::vector<std::string> FFieldNames;
  std::vector<TRow> FRows;
  int FRecNo = 0;
  bool FEof = true;
  TState FState = TState::Inactive;
  // Columns set since Append/Edit, by canonical name (kept for the SQL text).
  std::vector<std::pair<std::string_view, TValue>> FPending;
  std::int64_t FLastInsertID = 0;
};

}  // namespace kubrio::store
