// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Connection.h"

#include <sqlite3.h>

#include <chrono>

namespace kubrio::store {
namespace {

using std::chrono::milliseconds;
// Opens the database and turns SQLite failures into StoreError. open() registers onBusy with this
// Connection as its context, so the object must keep its address while db is open.
constexpr milliseconds kBusyStep{10};
// A window that stalls for seconds looks dead; a worker can afford to wait for a short writer.
constexpr milliseconds kUiBusyWait{100};
constexpr milliseconds kWorkerBusyWait{5000};

int onBusy(void* context, int attempts) {
  const auto* connection = static_cast<const Connection*>(context);
  const milliseconds limit =
      std::this_thread::get_id() == connection->uiThread ? kUiBusyWait : kWorkerBusyWait;
  // attempts counts the earlier calls for the same lock: on the UI thread 0 to 9 sleep 10 ms each,
  // and 10 returns 0, ending the wait.
  if (kBusyStep * attempts >= limit) return 0;
  sqlite3_sleep(static_cast<int>(kBusyStep.count()));
  return 1;
}

}  // namespace

SQLite::Database& Connection::require() {
  if (!db) throw StoreError(unavailable, unavailableCode);
  return *db;
}

void Connection::open() {
  db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  sqlite3_busy_handler(db->getHandle(), &onBusy, this);
}

StoreError Connection::describe(const SQLite::Exception& e) const {
  // The extended code is not positive when the exception was made without a database handle.
  const int code = e.getExtendedErrorCode() > 0 ? e.getExtendedErrorCode() : e.getErrorCode();
  return StoreError(describeSqliteError(code, e.what(), path), code);
}

}  // namespace kubrio::store
