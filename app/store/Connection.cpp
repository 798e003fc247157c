#include "store/Connection.h"

#include "store/StoreError.h"

namespace kubrio::store {

SQLite::Database& TConnection::Require() {
  if (!db) throw TStoreError(unavailable);
  return *db;
}

}  // namespace kubrio::store
