#pragma once

#include <filesystem>
#include <memory>

namespace kubrio::store {

class DataModule;
struct Connection;

// A copy of the whole lab library (the database file) and its way back, with SQLite's online
// backup on the module's own connection, under its lock: the copy is consistent even while a
// lab plays. Failures throw StoreError with a sentence for the user; nothing is changed then.
class LibraryBackup {
 public:
  explicit LibraryBackup(DataModule& database);

  // Writes the copy to a temporary file beside `target`, then renames it over `target`.
  void backupTo(const std::filesystem::path& target);
  // Checks that `source` is a database of this program, keeps the current one as
  // Data/KubrioData-<date>.s3db.bak, then copies `source` in. Returns the kept file's path.
  std::filesystem::path restoreFrom(const std::filesystem::path& source);
  // Throws unless `file` holds the TabApp row and the tables and columns this program makes.
  static void check(const std::filesystem::path& file);

 private:
  bool isLiveFile(const std::filesystem::path& file) const;

  std::shared_ptr<Connection> connection_;
  std::filesystem::path dataDir_;
  std::filesystem::path livePath_;
};

}  // namespace kubrio::store
