// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FirmwareStore.h"

#include "store/DataModule.h"
#include "store/SqlRunner.h"

namespace kubrio::store {
namespace {

// Keeps the firmware table's rows, reading and writing them through SQL run on the connection
// shared with the data module. Each public method passes a callback to a fresh SqlRunner: a plain
// run for a single read, a transaction where a lookup decides the write. A download needs a row id
// first, so rowForModel() supplies it before recordDownload() fills that row. This list fixes the
// column order that readRow() relies on by index.
constexpr auto kColumns = "ID, Model, Version, Data, filepath";

FirmwareRow readRow(SQLite::Statement& st) {
  return {st.getColumn(0).getInt64(), columnInt(st.getColumn(1)), columnInt(st.getColumn(2)),
          columnText(st.getColumn(3)), columnText(st.getColumn(4))};
}

}  // namespace

FirmwareStore::FirmwareStore(DataModule& database) : connection_(database.sharedConnection()) {}

SqlRunner FirmwareStore::sql() const { return SqlRunner(connection_); }

void FirmwareStore::requireDatabase() const {
  // The callback is empty because the call matters only for the error raised when there is no
  // database.
  sql().run([](SQLite::Database&) {});
}

std::vector<FirmwareRow> FirmwareStore::rowsOfModel(int model) const {
  return sql().run([&](SQLite::Database& db) {
    SQLite::Statement st(
        db, std::string("SELECT ") + kColumns + " FROM TabFirmwares WHERE Model = ? ORDER BY ID");
    st.bind(1, model);
    std::vector<FirmwareRow> rows;
    while (st.executeStep()) rows.push_back(readRow(st));
    return rows;
  });
}

RowId FirmwareStore::rowForModel(int model) {
  // Looked up and created in one transaction: two checks never make two rows for one model.
  return sql().runInTransaction([&](SQLite::Database& db) {
    SQLite::Statement find(db, "SELECT ID FROM TabFirmwares WHERE Model = ? ORDER BY ID LIMIT 1");
    find.bind(1, model);
    // The lowest ID wins, so if rows 3 and 8 both hold the model, 3 is returned and nothing is
    // inserted.
    if (find.executeStep()) return RowId{find.getColumn(0).getInt64()};
    SQLite::Statement add(db, "INSERT INTO TabFirmwares (Model) VALUES (?)");
    add.bind(1, model);
    add.exec();
    return RowId{db.getLastInsertRowid()};
  });
}

std::optional<FirmwareRow> FirmwareStore::recordDownload(RowId id, int version, const QString& data,
                                                         const QString& fileName) {
  // Read and written in one transaction, so the row returned is the one that was replaced.
  return sql().runInTransaction([&](SQLite::Database& db) {
    SQLite::Statement find(db,
                           std::string("SELECT ") + kColumns + " FROM TabFirmwares WHERE ID = ?");
    find.bind(1, id);
    std::optional<FirmwareRow> before;
    // Still empty here, which tells the caller that no row has this id; the UPDATE is never
    // reached.
    if (!find.executeStep()) return before;
    before = readRow(find);
    SQLite::Statement st(
        db, "UPDATE TabFirmwares SET Version = ?, Data = ?, filepath = ? WHERE ID = ?");
    st.bind(1, version);
    bindText(st, 2, data);
    bindText(st, 3, fileName);
    st.bind(4, id);
    st.exec();
    return before;
  });
}

}  // namespace kubrio::store
