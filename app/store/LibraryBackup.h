// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

namespace kubrio::store {

class DataModule;
struct Connection;

// A copy of the whole lab library (the database file) and its way back, under the module's lock:
// the copy is consistent even while a lab plays. Failures throw StoreError with a sentence for
// the user; nothing is changed then, and no half-written file stays behind.
class LibraryBackup {
 public:
  explicit LibraryBackup(DataModule& database);

  // Writes the copy with SQLite's online backup to a temporary file beside `target`, then renames
  // it over `target`.
  void backupTo(const std::filesystem::path& target);
  // Checks that `source` is a database of this program, keeps the current one as
  // Data/KubrioData-<date>.s3db.bak, then brings the rows of `source` in. Returns the kept
  // file's path. Only rows come over: the library keeps this program's own tables, columns and
  // journal mode, whatever else the copy carries (triggers, views, other types, WAL).
  std::filesystem::path restoreFrom(const std::filesystem::path& source);
  // Throws unless `file` holds the TabApp row and the tables and columns this program makes.
  static void check(const std::filesystem::path& file);
  // Removes what a backup or restore cut short (a killed program) left half written; the data
  // module calls it at start.
  static void removeLeftovers(const std::filesystem::path& dataDir);

 private:
  bool isLiveFile(const std::filesystem::path& file) const;

  std::shared_ptr<Connection> connection_;
  std::filesystem::path dataDir_;
  std::filesystem::path livePath_;
};

}  // namespace kubrio::store
