// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "store/RowId.h"

namespace kubrio::store {

class SqlRunner;
class DataModule;
struct Connection;

// One TabFirmwares row.
struct FirmwareRow {
  RowId id = 0;      // ID
  int model = 0;     // Model: the board model number
  int version = 0;   // Version: the firmware version, 0 before a download
  QString data;      // Data: the catalogue entry as JSON text, empty before a download
  QString fileName;  // filepath: the downloaded image's file name, without folder

  bool operator==(const FirmwareRow&) const = default;
};

// The firmware catalogue's table: one row per board model, updated by every download. Every
// method may be called from any thread; failures throw StoreError.
class FirmwareStore {
 public:
  explicit FirmwareStore(DataModule& database);

  // Throws the StoreError that says why, when the module has no database.
  void requireDatabase() const;

  // The rows of a board model in ID order: one, none, or several in a file made elsewhere.
  std::vector<FirmwareRow> rowsOfModel(int model) const;
  // The row downloads of this model are recorded in: its first row, created with only Model
  // set when the model has none.
  RowId rowForModel(int model);
  // Records a downloaded image in row id and returns the row as it was before; nothing, and
  // nothing written, when the row is gone.
  std::optional<FirmwareRow> recordDownload(RowId id, int version, const QString& data,
                                            const QString& fileName);

 private:
  SqlRunner sql() const;

  std::shared_ptr<Connection> connection_;
};

}  // namespace kubrio::store
