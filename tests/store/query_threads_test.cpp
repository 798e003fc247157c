#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace schema;

// One thread walks the events of a file over and over while another appends events and now
// and then deletes the first one and renumbers the rest, as the labs pages do. Every walk must
// see whole rows numbered 1..N in ID order: never a row half written, never a gap.
TEST(QueryThreads, WalkerAndWriterShareTheConnection) {
  QTemporaryDir dir;
  TDMdatabase dm(test::PathOf(dir));
  ASSERT_TRUE(dm.HasDatabase()) << dm.StartupError();
  constexpr int kWrites = 150;
  std::atomic<bool> writing{true};
  std::atomic<int> walks{0};
  std::string walkerFailure;

  std::thread walker([&] {
    auto q = dm.getFDQuery();
    while (writing.load() || walks.load() == 0) {
      SelectWhereInt(*q, kTabEventos, kIDArquivo, 1);
      std::int64_t lastId = 0;
      int n = 0;
      for (q->First(); !q->Eof(); q->Next()) {
        ++n;
        const auto id = q->AsInteger(kID);
        if (q->AsInteger(kEvtOrder) != n || id <= lastId ||
            q->AsString(kDetail) != "evt " + std::to_string(id)) {
          walkerFailure = "torn result at row " + std::to_string(n);
        }
        lastId = id;
      }
      if (n != q->RecordCount()) walkerFailure = "walk and record count differ";
      q->Close();
      ++walks;
    }
  });

  std::thread writer([&] {
    auto q = dm.getFDQuery();
    for (int i = 1; i <= kWrites; ++i) {
      auto txn = dm.beginTransaction();
      SelectWhereInt(*q, kTabEventos, kIDArquivo, 1);
      const int count = q->RecordCount();
      const auto id = InsertRow(*q, kTabEventos, kIDArquivo, "1", /*skipOpen=*/true);
      q->SetField(kEvtOrder, std::int64_t{count + 1});
      q->SetField(kDetail, "evt " + std::to_string(id));
      q->Post();
      if (i % 10 == 0) {
        q->First();
        DeleteWhere(*q, kTabEventos, kID, q->AsString(kID));
        SelectWhereInt(*q, kTabEventos, kIDArquivo, 1);
        for (int n = 1; !q->Eof(); ++n, q->Next()) {
          q->Edit();
          q->SetField(kEvtOrder, std::int64_t{n});
          q->Post();
        }
      }
      q->Close();
      txn.commit();
    }
    writing = false;
  });

  writer.join();
  walker.join();
  EXPECT_EQ(walkerFailure, "");
  EXPECT_GT(walks.load(), 0);
  EXPECT_EQ(test::ScalarOf(dm.DMdatabasePath(), "SELECT COUNT(*) FROM TabEventos"),
            kWrites - kWrites / 10);
}

}  // namespace
}  // namespace kubrio::store
