// SPDX-License-Identifier: GPL-3.0-or-later
// The typed firmware table on a real database file made by the data module, run with SQLite's
// own row order and with unordered selects reversed.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "store/DataModule.h"
#include "store/FirmwareStore.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace test;

class FirmwareStoreTest : public ::testing::TestWithParam<RowOrder> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
    applyRowOrder(dm, GetParam());
  }
  std::vector<std::string> texts(const std::string& sql) const {
    return textsOf(dm.databasePath(), sql);
  }

  QTemporaryDir dir;
  DataModule dm{pathOf(dir)};
  FirmwareStore store{dm};
};

TEST_P(FirmwareStoreTest, OneRowPerModelMadeOnceThenUpdatedByDownloads) {
  EXPECT_TRUE(store.rowsOfModel(3).empty());
  const RowId other = store.rowForModel(5);
  const RowId kit = store.rowForModel(3);
  EXPECT_EQ(store.rowForModel(3), kit);
  // A new row holds only its model until a download lands in it.
  EXPECT_EQ(store.rowsOfModel(3), (std::vector<FirmwareRow>{{kit, 3, 0, "", ""}}));
  EXPECT_EQ(texts("SELECT quote(Version) || quote(Data) || quote(filepath) FROM TabFirmwares "
                  "WHERE ID = " +
                  std::to_string(kit)),
            std::vector<std::string>{"NULLNULLNULL"});

  const QString data = QStringLiteral(R"({"brd_model":3,"fmw_version":7})");
  // Each download answers with the row it replaced, so the caller can tell a change.
  EXPECT_EQ(store.recordDownload(kit, 7, data, "kubrio_v7.bin"), (FirmwareRow{kit, 3, 0, "", ""}));
  EXPECT_EQ(store.recordDownload(kit, 8, data, "kubrio_v8.bin"),  // the later entry wins
            (FirmwareRow{kit, 3, 7, data, "kubrio_v7.bin"}));
  EXPECT_EQ(store.rowsOfModel(3), (std::vector<FirmwareRow>{{kit, 3, 8, data, "kubrio_v8.bin"}}));
  // Numbers stay integers and texts stay texts, as the file format has them.
  EXPECT_EQ(texts("SELECT typeof(Model) || typeof(Version) || typeof(Data) || typeof(filepath) "
                  "FROM TabFirmwares WHERE ID = " +
                  std::to_string(kit)),
            std::vector<std::string>{"integerintegertexttext"});
  EXPECT_EQ(
      texts("SELECT Model || '/' || Version || '/' || filepath FROM TabFirmwares ORDER BY ID"),
      (std::vector<std::string>{"NULL", "3/8/kubrio_v8.bin"}));
  EXPECT_EQ(store.rowsOfModel(5), (std::vector<FirmwareRow>{{other, 5, 0, "", ""}}));
  EXPECT_EQ(store.recordDownload(kit + 100, 9, data, "x.bin"), std::nullopt);
  EXPECT_EQ(texts("SELECT COUNT(*) FROM TabFirmwares"), std::vector<std::string>{"2"});
}

TEST_P(FirmwareStoreTest, SeveralRowsOfAModelAreListedAndTheFirstTakesDownloads) {
  execOn(dm.databasePath(),
         "INSERT INTO TabFirmwares (Model, Version, filepath) VALUES (3, 1, 'a.bin'), "
         "(4, 1, 'x.bin'), (3, 2, 'b.bin')");
  const std::vector<FirmwareRow> rows = store.rowsOfModel(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_LT(rows[0].id, rows[1].id);
  EXPECT_EQ(rows[0].fileName, "a.bin");
  EXPECT_EQ(rows[1].fileName, "b.bin");
  EXPECT_EQ(store.rowForModel(3), rows[0].id);
}

INSTANTIATE_TEST_SUITE_P(RowOrders, FirmwareStoreTest, kBothRowOrders, rowOrderName);

TEST(FirmwareStoreErrors, NoDatabaseGivesTheStoreError) {
  QTemporaryDir dir;
  DataModule none(pathOf(dir) / "gone");
  FirmwareStore store(none);
  EXPECT_THROW(store.rowsOfModel(3), StoreError);
  EXPECT_THROW(store.rowForModel(3), StoreError);
  EXPECT_THROW(store.recordDownload(1, 1, "", ""), StoreError);
  EXPECT_THROW(store.requireDatabase(), StoreError);
}

}  // namespace
}  // namespace kubrio::store
