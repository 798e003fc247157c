// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kubrio::store {

// Every failure of the data store; what() is the text shown to the user. sqliteCode keeps
// SQLite's result code where SQLite raised it (0 otherwise), so callers can tell a busy file.
class StoreError : public std::runtime_error {
  Q_DECLARE_TR_FUNCTIONS(StoreError)

 public:
  explicit StoreError(const std::string& text, int sqliteCode = 0)
      : std::runtime_error(text), sqliteCode_(sqliteCode) {}
  int sqliteCode() const { return sqliteCode_; }
  bool busy() const;

 private:
  int sqliteCode_;
};

// What went wrong with the database file at path and what the user can do, in Portuguese,
// followed by SQLite's own text in parentheses. code: SQLite's result code, plain or extended.
std::string describeSqliteError(int code, std::string_view original,
                                const std::filesystem::path& path);
// The same for a failed system call on path (an errno value).
std::string describeSystemError(int error, const std::filesystem::path& path);
// Another connection (another program, as a rule) holds the file locked.
bool isBusyCode(int code);

}  // namespace kubrio::store
