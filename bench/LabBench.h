// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the lab benchmarks share: a long lab seeded into the file, the median of the runs.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kubrio::bench {

// A lab file of many events written straight into the database file in one transaction, as a
// long lab made earlier would lie there. Returns the new file's ID.
inline std::int64_t seedLab(const std::filesystem::path& dbFile, int tipo, int events) {
  SQLite::Database c(dbFile, SQLite::OPEN_READWRITE);
  SQLite::Transaction t(c);
  c.exec("INSERT INTO TabLabFiles (Tipo, Nome) VALUES (" + std::to_string(tipo) + ", 'B')");
  const std::int64_t file = c.getLastInsertRowid();
  SQLite::Statement st(c,
                       "INSERT INTO TabEventos (IDArquivo, EvtOrder, Detail, LedColor, LedFreq, "
                       "LedTime, BuzFreq, BuzTime, PgCarTime, PgCarMov, PgCarVel, PgCarCurve) "
                       "VALUES (?, ?, 'Beep (100ms, 535Hz)', 1, 0, 500, 0, 100, 1, 0, 100, 100)");
  for (int i = 1; i <= events; ++i) {
    st.bind(1, file);
    st.bind(2, i);
    st.exec();
    st.reset();
  }
  t.commit();
  return file;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace kubrio::bench
