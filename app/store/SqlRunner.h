// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QString>
#include <memory>
#include <mutex>
#include <type_traits>

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/StoreError.h"

namespace kubrio::store {

// Runs the typed stores' statements on the data module's connection, under the lock that its
// transactions take too, so a store is safe beside the lab player's worker and the catalogue
// check. SQLite's errors leave as StoreError in the user's words, with the file's path
// and SQLite's own text and code.
class SqlRunner {
 public:
  explicit SqlRunner(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

  // f(SQLite::Database&) under the lock. A write commits at once unless a transaction is open.
  template <typename F>
  decltype(auto) run(F&& f) const {
    std::lock_guard lock(connection_->mutex);
    try {
      return f(connection_->require());
    } catch (const SQLite::Exception& e) {
      throw connection_->describe(e);
    }
  }

  // f(SQLite::Database&) in one transaction: every row it changes lands, or none does.
  template <typename F>
  decltype(auto) runInTransaction(F&& f) const {
    return run([&](SQLite::Database& db) -> decltype(auto) {
      DataModule::Transaction transaction(connection_);
      if constexpr (std::is_void_v<decltype(f(db))>) {
        f(db);
        transaction.commit();
      } else {
        auto result = f(db);
        transaction.commit();
        return result;
      }
    });
  }

 private:
  std::shared_ptr<Connection> connection_;
};

// An INT column: NULL reads 0, text reads as SQLite converts it, values beyond int saturate.
int columnInt(const SQLite::Column& column);
// A STRING column as the user typed it (NULL reads empty).
QString columnText(const SQLite::Column& column);
void bindText(SQLite::Statement& statement, int index, const QString& text);

}  // namespace kubrio::store
