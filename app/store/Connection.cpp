#include "store/Connection.h"

namespace kubrio::store {

SQLite::Database& TConnection::Require() {
  if (!db) throw TStoreError(unavailable);
  return *db;
}

TStoreError TConnection::Describe(const SQLite::Exception& e) const {
  const int code = e.getExtendedErrorCode() > 0 ? e.getExtendedErrorCode() : e.getErrorCode();
  return TStoreError(DescribeSqliteError(code, e.what(), path), code);
}

}  // namespace kubrio::store
