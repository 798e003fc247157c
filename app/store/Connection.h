// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "store/StoreError.h"

namespace kubrio::store {

// The one SQLite connection and the lock that serialises it. Shared by the data module and every
// typed store over it, so a store that outlives the module fails cleanly instead of touching
// freed memory. Recursive: a thread inside a transaction runs the stores' statements in it
// without locking itself out.
struct Connection {
  std::recursive_mutex mutex;
  // Everything below is guarded by mutex.
  std::unique_ptr<SQLite::Database> db;
  std::string unavailable;  // why there is no db, shown to whoever asks for it
  int unavailableCode = 0;  // SQLite's code behind it, if any
  bool inTransaction = false;
  std::filesystem::path path;  // the database file, set by each opening
  // Set once when the module is made: the thread that made it (the UI thread) never waits long.
  std::thread::id uiThread;

  // The open database, or a StoreError with the reason there is none. Caller holds mutex.
  SQLite::Database& require();
  // Opens path. Another program holding the file locked is waited for briefly on the UI thread,
  // longer on a worker.
  void open();
  // A failure of SQLite told in the user's words, with the file's path.
  StoreError describe(const SQLite::Exception& e) const;
};

}  // namespace kubrio::store
