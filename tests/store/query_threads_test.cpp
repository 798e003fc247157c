#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/TableHelpers.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace schema;

// One thread walks the events of a file over and over while another appends events and now
// and then deletes the first one and renumbers the rest, as the labs pages do. Every walk must
// see whole rows numbered 1..N in ID order: never a row half written, never a gap.
TEST(QueryThreads, WalkerAndWriterShareTheConnection) {
  QTemporaryDir dir;
  DataModule dm(test::pathOf(dir));
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  constexpr int kWrites = 150;
  std::atomic<bool> writing{true};
  std::atomic<int> walks{0};
  std::string walkerFailure;

  std::thread walker([&] {
    auto q = dm.getFDQuery();
    while (writing.load() || walks.load() == 0) {
      selectWhereInt(*q, kTabEventos, kIDArquivo, 1);
      std::int64_t lastId = 0;
      int n = 0;
      for (q->first(); !q->eof(); q->next()) {
        ++n;
        const auto id = q->asInteger(kID);
        if (q->asInteger(kEvtOrder) != n || id <= lastId ||
            q->asString(kDetail) != "evt " + std::to_string(id)) {
          walkerFailure = "torn result at row " + std::to_string(n);
        }
        lastId = id;
      }
      if (n != q->recordCount()) walkerFailure = "walk and record count differ";
      q->close();
      ++walks;
    }
  });

  std::thread writer([&] {
    auto q = dm.getFDQuery();
    for (int i = 1; i <= kWrites; ++i) {
      auto txn = dm.beginTransaction();
      selectWhereInt(*q, kTabEventos, kIDArquivo, 1);
      const int count = q->recordCount();
      const auto id = insertRow(*q, kTabEventos, kIDArquivo, "1", /*skipOpen=*/true);
      q->setField(kEvtOrder, std::int64_t{count + 1});
      q->setField(kDetail, "evt " + std::to_string(id));
      q->post();
      if (i % 10 == 0) {
        q->first();
        deleteWhere(*q, kTabEventos, kID, q->asString(kID));
        selectWhereInt(*q, kTabEventos, kIDArquivo, 1);
        for (int n = 1; !q->eof(); ++n, q->next()) {
          q->edit();
          q->setField(kEvtOrder, std::int64_t{n});
          q->post();
        }
      }
      q->close();
      txn.commit();
    }
    writing = false;
  });

  writer.join();
  walker.join();
  EXPECT_EQ(walkerFailure, "");
  EXPECT_GT(walks.load(), 0);
  EXPECT_EQ(test::scalarOf(dm.dMdatabasePath(), "SELECT COUNT(*) FROM TabEventos"),
            kWrites - kWrites / 10);
}

}  // namespace
}  // namespace kubrio::store
