// SPDX-License-Identifier: GPL-3.0-or-later
// The lab player's worker reads a file's steps while the pages change the file. The store and
// plain statements in a transaction share one connection, where a reader would see another's
// change half made unless all take the same lock: every read must see whole changes only.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/SqlRunner.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {

// "" when the rows are numbered 1..N in ascending ID order.
template <typename Rows, typename Id, typename Order>
std::string tornRows(const Rows& rows, Id id, Order order) {
  RowId last = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (order(rows[i]) != static_cast<int>(i) + 1 || id(rows[i]) <= last)
      return "torn at row " + std::to_string(i + 1);
    last = id(rows[i]);
  }
  return "";
}

TEST(LabStoreThreads, ReadersSeeOnlyWholeChanges) {
  QTemporaryDir dir;
  DataModule dm(test::pathOf(dir));
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  LabStore store(dm);
  const LabFile file = store.addFile(7, "Corrida");
  constexpr int kEvents = 20;
  constexpr int kRounds = 120;
  for (int i = 0; i < kEvents; ++i) store.addEvent(file.id, {});
  // A store round deletes and appends in two changes, so one row may be missing in between.
  const auto WholeCount = [](std::size_t n) { return n == kEvents || n == kEvents - 1; };

  std::atomic<bool> writing{true};
  std::atomic<int> stepReads{0};
  std::atomic<int> eventReads{0};
  std::string stepFailure;   // written by its reader only, read after the join
  std::string eventFailure;  // likewise
  std::thread stepReader([&] {
    while (writing.load() || stepReads.load() == 0) {
      const std::vector<CarStep> steps = store.carStepsOfFile(file.id);
      if (!WholeCount(steps.size())) stepFailure = "saw " + std::to_string(steps.size()) + " rows";
      const std::string torn = tornRows(
          steps, [](const CarStep& s) { return s.eventId; },
          [](const CarStep& s) { return s.order; });
      if (!torn.empty()) stepFailure = torn;
      ++stepReads;
    }
  });
  std::thread eventReader([&] {
    while (writing.load() || eventReads.load() == 0) {
      const std::vector<LabEvent> events = store.eventsOfFile(file.id);
      if (!WholeCount(events.size()))
        eventFailure = "saw " + std::to_string(events.size()) + " rows";
      const std::string torn = tornRows(
          events, [](const LabEvent& e) { return e.id; },
          [](const LabEvent& e) { return e.order; });
      if (!torn.empty()) eventFailure = torn;
      ++eventReads;
    }
  });

  // Each round takes the first event out and appends one, through the store or through plain
  // statements in one transaction: delete, renumber, insert.
  const SqlRunner sql(dm.sharedConnection());
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      const std::optional<LabEvent> removed =
          store.deleteEvent(store.eventsOfFile(file.id).front().id);
      if (!removed) {
        ADD_FAILURE() << "the first event was gone";
        break;
      }
      store.addEvent(file.id, *removed);
      continue;
    }
    sql.runInTransaction([&](SQLite::Database& db) {
      SQLite::Statement first(db,
                              "SELECT ID FROM TabEventos WHERE IDArquivo = ? ORDER BY ID LIMIT 1");
      first.bind(1, file.id);
      if (!first.executeStep()) throw StoreError("the first event was gone");
      const RowId gone = first.getColumn(0).getInt64();
      SQLite::Statement remove(db, "DELETE FROM TabEventos WHERE ID = ?");
      remove.bind(1, gone);
      remove.exec();
      SQLite::Statement renumber(
          db, "UPDATE TabEventos SET EvtOrder = EvtOrder - 1 WHERE IDArquivo = ?");
      renumber.bind(1, file.id);
      const int left = renumber.exec();
      SQLite::Statement add(db, "INSERT INTO TabEventos (IDArquivo, EvtOrder) VALUES (?, ?)");
      add.bind(1, file.id);
      add.bind(2, left + 1);
      add.exec();
    });
  }
  writing = false;
  stepReader.join();
  eventReader.join();
  EXPECT_EQ(stepFailure, "");
  EXPECT_EQ(eventFailure, "");
  EXPECT_GT(stepReads.load(), 0);
  EXPECT_GT(eventReads.load(), 0);
  const std::vector<LabEvent> events = store.eventsOfFile(file.id);
  EXPECT_EQ(events.size(), static_cast<std::size_t>(kEvents));
  EXPECT_EQ(tornRows(
                events, [](const LabEvent& e) { return e.id; },
                [](const LabEvent& e) { return e.order; }),
            "");
}

}  // namespace
}  // namespace kubrio::store
