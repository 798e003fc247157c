// The lab player's worker reads a file's steps while the pages change the file. The store and
// the old cursor share one connection, where a reader would see another's change half made
// unless both take the same lock: every read must see whole changes only.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/Schema.h"
#include "store/TableHelpers.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace schema;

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
  std::atomic<int> storeReads{0};
  std::atomic<int> cursorReads{0};
  std::string storeFailure;   // written by its reader only, read after the join
  std::string cursorFailure;  // likewise
  std::thread storeReader([&] {
    while (writing.load() || storeReads.load() == 0) {
      const std::vector<CarStep> steps = store.carStepsOfFile(file.id);
      if (!WholeCount(steps.size())) storeFailure = "saw " + std::to_string(steps.size()) + " rows";
      const std::string torn = tornRows(
          steps, [](const CarStep& s) { return s.eventId; },
          [](const CarStep& s) { return s.order; });
      if (!torn.empty()) storeFailure = torn;
      ++storeReads;
    }
  });
  std::thread cursorReader([&] {
    auto q = dm.getFDQuery();
    while (writing.load() || cursorReads.load() == 0) {
      selectWhereInt(*q, kTabEventos, kIDArquivo, static_cast<int>(file.id));
      std::vector<std::pair<RowId, int>> rows;
      for (q->first(); !q->eof(); q->next())
        rows.emplace_back(q->asInteger(kID), static_cast<int>(q->asInteger(kEvtOrder)));
      q->close();
      std::ranges::sort(rows);  // the cursor carries no ORDER BY
      if (!WholeCount(rows.size())) cursorFailure = "saw " + std::to_string(rows.size()) + " rows";
      const std::string torn = tornRows(
          rows, [](const auto& r) { return r.first; }, [](const auto& r) { return r.second; });
      if (!torn.empty()) cursorFailure = torn;
      ++cursorReads;
    }
  });

  // Each round takes the first event out and appends one, through the store or, as the pages
  // do today, through the cursor inside a transaction.
  auto q = dm.getFDQuery();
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
    auto txn = dm.beginTransaction();
    selectWhereInt(*q, kTabEventos, kIDArquivo, static_cast<int>(file.id));
    const std::string first = q->asString(kID);
    q->close();
    deleteWhere(*q, kTabEventos, kID, first);
    selectWhereInt(*q, kTabEventos, kIDArquivo, static_cast<int>(file.id));
    int n = 0;
    for (q->first(); !q->eof(); q->next()) {
      q->edit();
      q->setField(kEvtOrder, std::int64_t{++n});
      q->post();
    }
    insertRow(*q, kTabEventos, kIDArquivo, std::to_string(file.id), /*skipOpen=*/true);
    q->setField(kEvtOrder, std::int64_t{n + 1});
    q->post();
    q->close();
    txn.commit();
  }
  writing = false;
  storeReader.join();
  cursorReader.join();
  EXPECT_EQ(storeFailure, "");
  EXPECT_EQ(cursorFailure, "");
  EXPECT_GT(storeReads.load(), 0);
  EXPECT_GT(cursorReads.load(), 0);
}

}  // namespace
}  // namespace kubrio::store
