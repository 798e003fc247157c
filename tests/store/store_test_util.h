#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace kubrio::store::test {

inline std::filesystem::path PathOf(const QTemporaryDir& dir) { return dir.path().toStdString(); }

// Reads the file behind the module's back, on a connection of its own.
inline long long ScalarOf(const std::filesystem::path& dbFile, const std::string& sql) {
  SQLite::Database db(dbFile, SQLite::OPEN_READONLY);
  return db.execAndGet(sql).getInt64();
}

}  // namespace kubrio::store::test
