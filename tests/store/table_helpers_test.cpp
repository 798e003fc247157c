#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace schema;
using test::PathOf;
using test::ScalarOf;

// A fresh database with one query object, as the main screen holds it.
class TableHelpers : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  TDMdatabase dm{PathOf(dir)};
  std::unique_ptr<TFDQuery> q = dm.getFDQuery();

  long long Scalar(const std::string& sql) {
    q->Close();
    return ScalarOf(dm.DMdatabasePath(), sql);
  }
  std::int32_t AddEvent(int file, int order) {
    const auto id = InsertRow(*q, kTabEventos, kIDArquivo, std::to_string(file));
    q->SetField(kEvtOrder, std::int64_t{order});
    q->Post();
    q->Close();
    return id;
  }
};

struct TSelectCase {
  const char* name;
  int events;
};

void PrintTo(const TSelectCase& c, std::ostream* os) { *os << c.name; }

class SelectWhereCases : public TableHelpers, public ::testing::WithParamInterface<TSelectCase> {};

TEST_P(SelectWhereCases, ResultAndRowOrder) {
  AddEvent(9, 1);  // another file's event, never selected
  std::vector<std::int32_t> ids;
  for (int i = 0; i < GetParam().events; ++i) ids.push_back(AddEvent(1, i + 1));
  const std::int32_t expected = ids.empty() ? 0 : ids.size() == 1 ? ids[0] : -1;

  for (bool asInt : {false, true}) {
    SCOPED_TRACE(asInt ? "SelectWhereInt" : "SelectWhere");
    const auto result = asInt ? SelectWhereInt(*q, kTabEventos, kIDArquivo, 1)
                              : SelectWhere(*q, kTabEventos, kIDArquivo, "1");
    EXPECT_EQ(result, expected);
    EXPECT_TRUE(q->Active());
    ASSERT_EQ(q->RecordCount(), GetParam().events);
    std::vector<std::int32_t> seen;
    for (q->First(); !q->Eof(); q->Next()) seen.push_back(q->AsInteger(kID));
    EXPECT_EQ(seen, ids);
    if (!ids.empty()) {
      ASSERT_TRUE(q->MoveTo(q->RecordCount()));
      EXPECT_EQ(q->AsInteger(kID), ids.back());
    }
    EXPECT_FALSE(q->MoveTo(q->RecordCount() + 1));
    q->Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectWhereCases,
                         ::testing::Values(TSelectCase{"NoEvents", 0}, TSelectCase{"OneEvent", 1},
                                           TSelectCase{"ThreeEvents", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableHelpers, InsertRowConvertsLeavesRowInEditAndNeverReusesIDs) {
  const auto first = InsertRow(*q, kTabLabFiles, kTipo, "5");
  EXPECT_EQ(q->State(), TFDQuery::TState::Edit);
  q->SetField(kNome, std::string("Pisca"));
  q->Post();
  q->Close();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabLabFiles WHERE typeof(Tipo) = 'integer' AND Tipo = 5 "
                   "AND Nome = 'Pisca'"),
            1);

  const auto empty = InsertRow(*q, kTabLabFiles, "", "ignored");
  q->Close();
  EXPECT_GT(empty, first);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabLabFiles WHERE ID = " + std::to_string(empty) +
                   " AND Tipo IS NULL AND Nome IS NULL"),
            1);

  DeleteWhere(*q, kTabLabFiles, kID, std::to_string(empty));
  const auto after = InsertRow(*q, kTabLabFiles, kTipo, "6");
  EXPECT_GT(after, empty);
}

TEST_F(TableHelpers, InsertRowWithSkipOpenAppendsToTheOpenResult) {
  ASSERT_EQ(SelectWhereInt(*q, kTabFirmwares, kModel, 3), 0);
  const auto id = InsertRow(*q, kTabFirmwares, kModel, "3", /*skipOpen=*/true);
  q->SetField(kFilepath, std::string("kit.bin"));
  q->Post();
  EXPECT_EQ(q->RecordCount(), 1);
  q->Close();
  EXPECT_EQ(SelectWhereInt(*q, kTabFirmwares, kModel, 3), id);
  EXPECT_EQ(q->AsString(kFilepath), "kit.bin");
  q->Close();

  EXPECT_THROW(InsertRow(*q, kTabFirmwares, kModel, "3", /*skipOpen=*/true), TStoreError);
}

TEST_F(TableHelpers, UpdateFieldByIDWritesOnlyAnExistingRowAndCloses) {
  const auto id = AddEvent(1, 1);
  EXPECT_FALSE(UpdateFieldByID(*q, kTabEventos, id + 100, kLedTime, std::int64_t{500}));
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabEventos WHERE LedTime IS NOT NULL"), 0);

  EXPECT_TRUE(UpdateFieldByID(*q, kTabEventos, id, kLedTime, std::int64_t{500}));
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(Scalar("SELECT LedTime FROM TabEventos WHERE ID = " + std::to_string(id)), 500);
}

TEST_F(TableHelpers, DeleteWhereMatchesDigitsAsNumbersAndNothingElse) {
  const auto keep = AddEvent(1, 1);
  const auto gone = AddEvent(1, 2);
  DeleteWhere(*q, kTabEventos, kID, "999");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabEventos"), 2);
  DeleteWhere(*q, kTabEventos, kID, std::to_string(gone));
  EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM TabEventos"), keep);
}

// Values that would change the statement if they were spliced into its text.
TEST_F(TableHelpers, ValuesThatLookLikeSqlStayValues) {
  const auto id = AddEvent(1, 1);
  const std::string hostile = "1 OR 1=1";
  EXPECT_EQ(SelectWhere(*q, kTabEventos, kIDArquivo, hostile), 0);
  q->Close();
  DeleteWhere(*q, kTabEventos, kIDArquivo, hostile);
  DeleteWhere(*q, kTabEventos, kID, "\" OR \"\"=\"");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabEventos"), 1);

  const std::string name = "x'); DROP TABLE TabApp; --";
  ASSERT_TRUE(UpdateFieldByID(*q, kTabEventos, id, kDetail, name));
  EXPECT_EQ(SelectWhereInt(*q, kTabEventos, kID, id), id);
  EXPECT_EQ(q->AsString(kDetail), name);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TabApp"), 1);
}

struct TRefusedName {
  const char* name;
  std::function<void(TFDQuery&)> call;
};

void PrintTo(const TRefusedName& c, std::ostream* os) { *os << c.name; }

class RefusedNames : public TableHelpers, public ::testing::WithParamInterface<TRefusedName> {};

TEST_P(RefusedNames, NeverReachSql) {
  EXPECT_THROW(GetParam().call(*q), TStoreError);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TabApp'"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        TRefusedName{"UnknownTable", [](TFDQuery& q) { SelectWhere(q, "TabX", kID, "1"); }},
        TRefusedName{"TableWithSql",
                     [](TFDQuery& q) { DeleteWhere(q, "TabApp; DROP TABLE TabApp", kID, "1"); }},
        TRefusedName{"ColumnOfOtherTable",
                     [](TFDQuery& q) { SelectWhere(q, kTabLabFiles, kEvtOrder, "1"); }},
        TRefusedName{"ColumnWithSql",
                     [](TFDQuery& q) { DeleteWhere(q, kTabApp, "1=1 OR ID", "1"); }},
        TRefusedName{"EmptyColumnInSelect",
                     [](TFDQuery& q) { SelectWhereInt(q, kTabEventos, "", 1); }},
        TRefusedName{"EmptyColumnInDelete", [](TFDQuery& q) { DeleteWhere(q, kTabApp, "", "1"); }},
        TRefusedName{"UnknownColumnInInsert",
                     [](TFDQuery& q) { InsertRow(q, kTabLabFiles, "Nome2", "a"); }},
        TRefusedName{"UnknownColumnInUpdate",
                     [](TFDQuery& q) { UpdateFieldByID(q, kTabApp, 1, "DBVersion=0,ID", 1.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Renumbering as the events page does it, with a failure half way through: rolled back whole,
// or committed whole.
TEST_F(TableHelpers, RenumberingInsideATransactionIsAllOrNothing) {
  for (int order : {1, 3, 4, 6}) AddEvent(1, order);
  auto renumber = [&](bool failHalfWay) {
    auto txn = dm.beginTransaction();
    SelectWhere(*q, kTabEventos, kIDArquivo, "1");
    for (int n = 1; !q->Eof(); ++n, q->Next()) {
      if (failHalfWay && n == 3) throw TStoreError("disco cheio");
      q->Edit();
      q->SetField(kEvtOrder, std::int64_t{n});
      q->Post();
    }
    q->Close();
    txn.commit();
  };
  auto orders = [&] {
    return Scalar(
        "SELECT group_concat(EvtOrder, '') FROM (SELECT EvtOrder FROM TabEventos ORDER BY ID)");
  };

  EXPECT_THROW(renumber(true), TStoreError);
  EXPECT_EQ(orders(), 1346);
  renumber(false);
  EXPECT_EQ(orders(), 1234);
}

}  // namespace
}  // namespace kubrio::store
