// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LabStore.h"

#include <string>
#include <utility>

#include "store/DataModule.h"
#include "store/SqlRunner.h"

namespace kubrio::store {
namespace {

// The columns of TabEventos in their declared order, as readEvent reads and insertEvent binds them.
constexpr const char* kEventColumns =
    "ID, IDArquivo, EvtOrder, Detail, LedColor, LedFreq, LedTime, BuzFreq, BuzTime, PgCarTime, "
    "PgCarMov, PgCarVel, PgCarCurve";

// The condition is pasted into the SQL as it stands, so callers pass fixed text with a ? in it and
// bind the value afterwards, as readEventsOfFile() and eventById() do.
std::string selectEvents(const char* where) {
  return std::string("SELECT ") + kEventColumns + " FROM TabEventos WHERE " + where +
         " ORDER BY ID";
}

// Columns are read by position, 0 to 12 in the order of kEventColumns. A column added or moved
// there must be changed here, in bindValues() and in the placeholder lists of both INSERT
// statements, or values land in the wrong fields.
LabEvent readEvent(const SQLite::Statement& row) {
  LabEvent e;
  e.id = row.getColumn(0).getInt64();
  e.fileId = row.getColumn(1).getInt64();
  e.order = columnInt(row.getColumn(2));
  e.detail = columnText(row.getColumn(3));
  e.ledColor = columnInt(row.getColumn(4));
  e.ledBlink = columnInt(row.getColumn(5));
  e.ledTimeMs = columnInt(row.getColumn(6));
  e.buzzerNote = columnInt(row.getColumn(7));
  e.buzzerTimeMs = columnInt(row.getColumn(8));
  e.carTime = columnInt(row.getColumn(9));
  e.carMove = columnInt(row.getColumn(10));
  e.carSpeed = columnInt(row.getColumn(11));
  e.carCurve = columnInt(row.getColumn(12));
  return e;
}

// Binds the summary and the values from parameter `first` on, in declared column order.
void bindValues(SQLite::Statement& st, int first, const LabEvent& e) {
  bindText(st, first, e.detail);
  const int values[] = {e.ledColor, e.ledBlink, e.ledTimeMs, e.buzzerNote, e.buzzerTimeMs,
                        e.carTime,  e.carMove,  e.carSpeed,  e.carCurve};
  // The increment comes before the bind because `first` was used by the summary. With first = 4
  // the summary is parameter 4 and the nine values are 5 to 13.
  for (int v : values) st.bind(++first, v);
}

std::vector<LabEvent> readEventsOfFile(SQLite::Database& db, RowId fileId) {
  SQLite::Statement st(db, selectEvents("IDArquivo = ?"));
  st.bind(1, fileId);
  std::vector<LabEvent> events;
  while (st.executeStep()) events.push_back(readEvent(st));
  return events;
}

std::optional<LabEvent> eventById(SQLite::Database& db, RowId id) {
  SQLite::Statement st(db, selectEvents("ID = ?"));
  st.bind(1, id);
  if (!st.executeStep()) return std::nullopt;
  return readEvent(st);
}

std::optional<LabFile> fileById(SQLite::Database& db, RowId id) {
  SQLite::Statement st(db, "SELECT ID, Tipo, Nome FROM TabLabFiles WHERE ID = ?");
  st.bind(1, id);
  if (!st.executeStep()) return std::nullopt;
  return LabFile{st.getColumn(0).getInt64(), columnInt(st.getColumn(1)),
                 columnText(st.getColumn(2))};
}

// No event without its file: nothing would ever list or delete it.
void requireFile(SQLite::Database& db, RowId fileId) {
  if (!fileById(db, fileId))
    throw StoreError(StoreError::tr("O arquivo de laboratório não existe mais.").toStdString());
}

// Undo puts rows back under the keys they had; without one there is nothing to put back.
void requireKey(RowId id) {
  if (id <= 0)
    throw StoreError(StoreError::tr("Registro sem chave: não há o que restaurar.").toStdString());
}

// id 0 lets SQLite give the next key; any other id is taken as it is (a restore).
RowId insertEvent(SQLite::Database& db, RowId id, RowId fileId, int order, const LabEvent& e) {
  // Thirteen placeholders: ID, file and order are bound here, and bindValues() fills the other ten
  // from 4 on. File and order come from the arguments; the fields of the same meaning in e are
  // ignored.
  SQLite::Statement st(db, std::string("INSERT INTO TabEventos (") + kEventColumns +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (id != 0) st.bind(1, id);  // unbound is NULL
  st.bind(2, fileId);
  st.bind(3, order);
  bindValues(st, 4, e);
  st.exec();
  return db.getLastInsertRowid();
}

// The file's events numbered 1..N in ID order; rows already right are not written.
void renumber(SQLite::Database& db, RowId fileId) {
  std::vector<std::pair<RowId, int>> rows;
  {
    // The inner block ends this SELECT before the updates start, so no open cursor walks the table
    // while its rows change.
    SQLite::Statement st(db, "SELECT ID, EvtOrder FROM TabEventos WHERE IDArquivo = ? ORDER BY ID");
    st.bind(1, fileId);
    while (st.executeStep())
      rows.emplace_back(st.getColumn(0).getInt64(), columnInt(st.getColumn(1)));
  }
  SQLite::Statement update(db, "UPDATE TabEventos SET EvtOrder = ? WHERE ID = ?");
  int n = 0;
  for (const auto& [id, order] : rows) {
    // The counter advances for skipped rows too. Orders 1, 2, 4, 5, left after the third event was
    // deleted, cause two writes: 4 becomes 3 and 5 becomes 4.
    if (order == ++n) continue;
    update.bind(1, n);
    update.bind(2, id);
    update.exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the next
    // round depends on this.
    update.reset();
  }
}

}  // namespace

LabStore::LabStore(DataModule& database) : connection_(database.sharedConnection()) {}

SqlRunner LabStore::sql() const { return SqlRunner(connection_); }

std::vector<LabFile> LabStore::filesOfKind(int kind) const {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(db, "SELECT ID, Tipo, Nome FROM TabLabFiles WHERE Tipo = ? ORDER BY ID");
    st.bind(1, kind);
    std::vector<LabFile> files;
    while (st.executeStep()) {
      files.push_back(
          {st.getColumn(0).getInt64(), columnInt(st.getColumn(1)), columnText(st.getColumn(2))});
    }
    return files;
  });
}

LabFile LabStore::addFile(int kind, const QString& name) {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(db, "INSERT INTO TabLabFiles (Tipo, Nome) VALUES (?, ?)");
    st.bind(1, kind);
    bindText(st, 2, name);
    st.exec();
    // Built from the arguments and the new key, without reading the row again.
    return LabFile{db.getLastInsertRowid(), kind, name};
  });
}

bool LabStore::renameFile(RowId id, const QString& name) {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(db, "UPDATE TabLabFiles SET Nome = ? WHERE ID = ?");
    bindText(st, 1, name);
    st.bind(2, id);
    // exec() gives the number of rows the UPDATE matched, so giving a file the name it already has
    // still returns true.
    return st.exec() > 0;
  });
}

std::optional<RemovedLabFile> LabStore::deleteFile(RowId id) {
  return sql().runInTransaction([&](SQLite::Database& db) -> std::optional<RemovedLabFile> {
    std::optional<LabFile> file = fileById(db, id);
    if (!file) return std::nullopt;
    // The events must be read before the DELETE below, since this copy is all that restoreFile()
    // will have to work from.
    RemovedLabFile removed{std::move(*file), readEventsOfFile(db, id)};
    SQLite::Statement events(db, "DELETE FROM TabEventos WHERE IDArquivo = ?");
    events.bind(1, id);
    events.exec();
    SQLite::Statement row(db, "DELETE FROM TabLabFiles WHERE ID = ?");
    row.bind(1, id);
    row.exec();
    return removed;
  });
}

std::optional<LabFile> LabStore::deleteFileKeepingEvents(RowId id) {
  // The events keep their IDArquivo while no file row has that id. eventsOfFile() still lists
  // them, but addEvent() and restoreEvent() refuse the id until the file's row is back.
  return sql().runInTransaction([&](SQLite::Database& db) -> std::optional<LabFile> {
    std::optional<LabFile> file = fileById(db, id);
    if (!file) return std::nullopt;
    SQLite::Statement row(db, "DELETE FROM TabLabFiles WHERE ID = ?");
    row.bind(1, id);
    row.exec();
    return file;
  });
}

void LabStore::restoreFile(const LabFile& file, const std::vector<LabEvent>& events) {
  requireKey(file.id);
  // All keys are checked before the transaction begins. An event with id 0 would otherwise pass
  // through insertEvent() as a new one and come back under a different key.
  for (const LabEvent& e : events) requireKey(e.id);
  sql().runInTransaction([&](SQLite::Database& db) {
    SQLite::Statement st(db, "INSERT INTO TabLabFiles (ID, Tipo, Nome) VALUES (?, ?, ?)");
    st.bind(1, file.id);
    st.bind(2, file.kind);
    bindText(st, 3, file.name);
    st.exec();
    // Each event is tied to the restored file's id, whatever its own fileId says, and keeps its
    // saved order; no renumbering follows. An empty list restores the file's row alone.
    for (const LabEvent& e : events) insertEvent(db, e.id, file.id, e.order, e);
  });
}

LabFile LabStore::addFileWithEvents(int kind, const QString& name,
                                    const std::vector<LabEvent>& events) {
  return sql().runInTransaction([&](SQLite::Database& db) {
    SQLite::Statement st(db, "INSERT INTO TabLabFiles (Tipo, Nome) VALUES (?, ?)");
    st.bind(1, kind);
    bindText(st, 2, name);
    st.exec();
    // The key has to be taken before the first event goes in, because getLastInsertRowid() reports
    // the latest insert on the connection, whatever the table.
    const LabFile file{db.getLastInsertRowid(), kind, name};
    // One statement for every row: a thousand events would otherwise be a thousand compilations.
    SQLite::Statement insert(db, std::string("INSERT INTO TabEventos (") + kEventColumns +
                                     ") VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int order = 0;
    for (const LabEvent& e : events) {
      insert.bind(1, file.id);
      // Position in the list decides the number: events that arrive with orders 4, 9, 2 are stored
      // as 1, 2, 3. Their own ids and file ids are ignored as well.
      insert.bind(2, ++order);
      bindValues(insert, 3, e);
      insert.exec();
      // Makes the statement ready for the next event's values; binding without it would fail from
      // the second event on.
      insert.reset();
    }
    return file;
  });
}

std::vector<LabEvent> LabStore::eventsOfFile(RowId fileId) const {
  return sql().run([&](SQLite::Database& db) { return readEventsOfFile(db, fileId); });
}

std::optional<LabEvent> LabStore::event(RowId id) const {
  return sql().run([&](SQLite::Database& db) { return eventById(db, id); });
}

LabEvent LabStore::addEvent(RowId fileId, const LabEvent& values) {
  return sql().runInTransaction([&](SQLite::Database& db) {
    requireFile(db, fileId);
    SQLite::Statement count(db, "SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = ?");
    count.bind(1, fileId);
    // COUNT(*) yields one row even when no event matches, so the step needs no check and an empty
    // file counts 0.
    count.executeStep();
    LabEvent added = values;
    added.fileId = fileId;
    // The count serves as the last number because a file's events are kept numbered 1..N: with
    // three events the new one gets 4, in an empty file 1.
    added.order = columnInt(count.getColumn(0)) + 1;
    // The 0 asks for a new key, which is copied into the returned event, so the caller holds the
    // id that later updates need.
    added.id = insertEvent(db, 0, fileId, added.order, added);
    return added;
  });
}

bool LabStore::updateEvent(const LabEvent& event) {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(db,
                         "UPDATE TabEventos SET Detail = ?, LedColor = ?, LedFreq = ?, "
                         "LedTime = ?, BuzFreq = ?, BuzTime = ?, PgCarTime = ?, PgCarMov = ?, "
                         "PgCarVel = ?, PgCarCurve = ? WHERE ID = ?");
    bindValues(st, 1, event);
    // bindValues() has used parameters 1 to 10, the summary and nine values, so the id is the
    // eleventh.
    st.bind(11, event.id);
    return st.exec() > 0;
  });
}

std::optional<LabEvent> LabStore::deleteEvent(RowId id) {
  return sql().runInTransaction([&](SQLite::Database& db) {
    // Read before the DELETE for two reasons: the caller gets the event for an undo, and its
    // fileId tells renumber() which file to close up.
    std::optional<LabEvent> removed = eventById(db, id);
    if (!removed) return removed;
    SQLite::Statement st(db, "DELETE FROM TabEventos WHERE ID = ?");
    st.bind(1, id);
    st.exec();
    renumber(db, removed->fileId);
    return removed;
  });
}

void LabStore::restoreEvent(const LabEvent& event) {
  requireKey(event.id);
  sql().runInTransaction([&](SQLite::Database& db) {
    // Checked inside the same transaction as the insert, so the file cannot be deleted between the
    // two.
    requireFile(db, event.fileId);
    // The saved order may now clash with a renumbered event. If the second of three was deleted,
    // the others hold 1 and 2; putting it back gives 1, 2, 2 in ID order, and renumber() turns the
    // last into 3.
    insertEvent(db, event.id, event.fileId, event.order, event);
    // Its id puts it back in its old place; the same numbering as after a deletion follows.
    renumber(db, event.fileId);
  });
}

std::vector<CarStep> LabStore::carStepsOfFile(RowId fileId) const {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(db,
                         "SELECT ID, EvtOrder, PgCarMov, PgCarVel, PgCarCurve, PgCarTime "
                         "FROM TabEventos WHERE IDArquivo = ? ORDER BY ID");
    st.bind(1, fileId);
    std::vector<CarStep> steps;
    while (st.executeStep()) {
      // Filled by position, so the SELECT's column order has to match the field order of CarStep:
      // id, order, move, speed, curve, time. Time comes last here, though in kEventColumns it
      // precedes the movement.
      steps.push_back({st.getColumn(0).getInt64(), columnInt(st.getColumn(1)),
                       columnInt(st.getColumn(2)), columnInt(st.getColumn(3)),
                       columnInt(st.getColumn(4)), columnInt(st.getColumn(5))});
    }
    return steps;
  });
}

}  // namespace kubrio::store
