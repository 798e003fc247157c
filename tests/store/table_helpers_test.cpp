/*
 * Checks the free functions that select, insert, update and delete rows through a TableCursor, on
 * a real database file in a temporary directory. A test usually acts through the fixture's one
 * cursor, then closes it and reads the outcome on a separate read-only connection, so the
 * expectations are about what reached the file. Two parameterised suites cover result sizes and
 * refused table or column names. The last test puts the same calls inside a transaction and breaks
 * it off midway.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "store/DataModule.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/TableHelpers.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace schema;
using test::pathOf;
using test::scalarOf;

// A fresh database with one query object, as the main screen holds it.
class TableHelpers : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the cursor goes first, then the module, and the
  // directory is removed last, when nothing has the database open.
  QTemporaryDir dir;
  DataModule dm{pathOf(dir)};
  std::unique_ptr<TableCursor> q = dm.getFDQuery();

  // Closes the cursor before reading, so a test has to select again before it uses q's rows.
  long long scalar(const std::string& sql) {
    q->close();
    return scalarOf(dm.dMdatabasePath(), sql);
  }
  // insertRow leaves the new row in edit, so the order can be set on it directly; post() writes it
  // and close() leaves the cursor free for the next helper.
  std::int32_t addEvent(int file, int order) {
    const auto id = insertRow(*q, kTabEventos, kIDArquivo, std::to_string(file));
    q->setField(kEvtOrder, std::int64_t{order});
    q->post();
    q->close();
    return id;
  }
};

// How many events the selected file has; the name becomes part of the test's name, so it holds
// letters only.
struct SelectCase {
  const char* name;
  int events;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectWhereCases : public TableHelpers, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectWhereCases, ResultAndRowOrder) {
  addEvent(9, 1);  // another file's event, never selected
  std::vector<std::int32_t> ids;
  for (int i = 0; i < GetParam().events; ++i) ids.push_back(addEvent(1, i + 1));
  // The helpers' return value tells three cases apart: 0 for no row, the row's ID for exactly one,
  // -1 for several. Three events therefore give -1, not the first ID.
  const std::int32_t expected = ids.empty() ? 0 : ids.size() == 1 ? ids[0] : -1;

  // Text "1" and the number 1 must select the same rows, in the order they were inserted.
  for (bool asInt : {false, true}) {
    SCOPED_TRACE(asInt ? "SelectWhereInt" : "SelectWhere");
    const auto result = asInt ? selectWhereInt(*q, kTabEventos, kIDArquivo, 1)
                              : selectWhere(*q, kTabEventos, kIDArquivo, "1");
    EXPECT_EQ(result, expected);
    EXPECT_TRUE(q->active());
    ASSERT_EQ(q->recordCount(), GetParam().events);
    std::vector<std::int32_t> seen;
    for (q->first(); !q->eof(); q->next()) seen.push_back(q->asInteger(kID));
    EXPECT_EQ(seen, ids);
    if (!ids.empty()) {
      // Positions count from 1: with three rows moveTo(3) lands on the last one and moveTo(4)
      // returns false.
      ASSERT_TRUE(q->moveTo(q->recordCount()));
      EXPECT_EQ(q->asInteger(kID), ids.back());
    }
    EXPECT_FALSE(q->moveTo(q->recordCount() + 1));
    q->close();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectWhereCases,
                         ::testing::Values(SelectCase{"NoEvents", 0}, SelectCase{"OneEvent", 1},
                                           SelectCase{"ThreeEvents", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The value is handed over as text, yet must be stored as an integer where the column holds
// numbers, which typeof() confirms.
TEST_F(TableHelpers, InsertRowConvertsLeavesRowInEditAndNeverReusesIDs) {
  const auto first = insertRow(*q, kTabLabFiles, kTipo, "5");
  EXPECT_EQ(q->state(), TableCursor::State::Edit);
  q->setField(kNome, std::string("Pisca"));
  q->post();
  q->close();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabLabFiles WHERE typeof(Tipo) = 'integer' AND Tipo = 5 "
                   "AND Nome = 'Pisca'"),
            1);

  // An empty column name means a row with no value set: "ignored" is dropped and the columns stay
  // NULL. The row exists although nothing was posted.
  const auto empty = insertRow(*q, kTabLabFiles, "", "ignored");
  q->close();
  EXPECT_GT(empty, first);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabLabFiles WHERE ID = " + std::to_string(empty) +
                   " AND Tipo IS NULL AND Nome IS NULL"),
            1);

  // Removing the highest ID is the telling case, since a plain SQLite integer key would hand that
  // number out again. If the rows had IDs 1 and 2, the next one must be above 2.
  deleteWhere(*q, kTabLabFiles, kID, std::to_string(empty));
  const auto after = insertRow(*q, kTabLabFiles, kTipo, "6");
  EXPECT_GT(after, empty);
}

TEST_F(TableHelpers, InsertRowWithSkipOpenAppendsToTheOpenResult) {
  // An empty result still counts as open, and skipOpen adds the row to it, taking the record count
  // from 0 to 1.
  ASSERT_EQ(selectWhereInt(*q, kTabFirmwares, kModel, 3), 0);
  const auto id = insertRow(*q, kTabFirmwares, kModel, "3", /*skipOpen=*/true);
  q->setField(kFilepath, std::string("kit.bin"));
  q->post();
  EXPECT_EQ(q->recordCount(), 1);
  q->close();
  EXPECT_EQ(selectWhereInt(*q, kTabFirmwares, kModel, 3), id);
  EXPECT_EQ(q->asString(kFilepath), "kit.bin");
  q->close();

  // The cursor was closed just above, so there is no open result to append to.
  EXPECT_THROW(insertRow(*q, kTabFirmwares, kModel, "3", /*skipOpen=*/true), StoreError);
}

TEST_F(TableHelpers, UpdateFieldByIDWritesOnlyAnExistingRowAndCloses) {
  const auto id = addEvent(1, 1);
  // An ID that no row has gives false, not an exception, and the cursor is closed all the same.
  EXPECT_FALSE(updateFieldByID(*q, kTabEventos, id + 100, kLedTime, std::int64_t{500}));
  EXPECT_FALSE(q->active());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabEventos WHERE LedTime IS NOT NULL"), 0);

  EXPECT_TRUE(updateFieldByID(*q, kTabEventos, id, kLedTime, std::int64_t{500}));
  EXPECT_FALSE(q->active());
  EXPECT_EQ(scalar("SELECT LedTime FROM TabEventos WHERE ID = " + std::to_string(id)), 500);
}

TEST_F(TableHelpers, DeleteWhereMatchesDigitsAsNumbersAndNothingElse) {
  const auto keep = addEvent(1, 1);
  const auto gone = addEvent(1, 2);
  // Matching no row is not an error.
  deleteWhere(*q, kTabEventos, kID, "999");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabEventos"), 2);
  deleteWhere(*q, kTabEventos, kID, std::to_string(gone));
  EXPECT_EQ(scalar("SELECT group_concat(ID) FROM TabEventos"), keep);
}

// Values that would change the statement if they were spliced into its text.
TEST_F(TableHelpers, ValuesThatLookLikeSqlStayValues) {
  const auto id = addEvent(1, 1);
  // As part of the statement this would match the event of file 1; as a value it equals no file
  // number, so nothing is selected or deleted.
  const std::string hostile = "1 OR 1=1";
  EXPECT_EQ(selectWhere(*q, kTabEventos, kIDArquivo, hostile), 0);
  q->close();
  deleteWhere(*q, kTabEventos, kIDArquivo, hostile);
  deleteWhere(*q, kTabEventos, kID, "\" OR \"\"=\"");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabEventos"), 1);

  const std::string name = "x'); DROP TABLE TabApp; --";
  ASSERT_TRUE(updateFieldByID(*q, kTabEventos, id, kDetail, name));
  EXPECT_EQ(selectWhereInt(*q, kTabEventos, kID, id), id);
  EXPECT_EQ(q->asString(kDetail), name);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TabApp"), 1);
}

// One helper call with a table or column name that must be refused before any SQL runs.
struct RefusedName {
  const char* name;
  std::function<void(TableCursor&)> call;
};

void PrintTo(const RefusedName& c, std::ostream* os) { *os << c.name; }

class RefusedNames : public TableHelpers, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNames, NeverReachSql) {
  EXPECT_THROW(GetParam().call(*q), StoreError);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TabApp'"), 1);
}

// A real column is refused when it belongs to another table. An empty column, which insertRow
// accepts, is refused in a select or delete, where it would leave no condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        RefusedName{"UnknownTable", [](TableCursor& q) { selectWhere(q, "TabX", kID, "1"); }},
        RefusedName{"TableWithSql",
                    [](TableCursor& q) { deleteWhere(q, "TabApp; DROP TABLE TabApp", kID, "1"); }},
        RefusedName{"ColumnOfOtherTable",
                    [](TableCursor& q) { selectWhere(q, kTabLabFiles, kEvtOrder, "1"); }},
        RefusedName{"ColumnWithSql",
                    [](TableCursor& q) { deleteWhere(q, kTabApp, "1=1 OR ID", "1"); }},
        RefusedName{"EmptyColumnInSelect",
                    [](TableCursor& q) { selectWhereInt(q, kTabEventos, "", 1); }},
        RefusedName{"EmptyColumnInDelete",
                    [](TableCursor& q) { deleteWhere(q, kTabApp, "", "1"); }},
        RefusedName{"UnknownColumnInInsert",
                    [](TableCursor& q) { insertRow(q, kTabLabFiles, "Nome2", "a"); }},
        RefusedName{"UnknownColumnInUpdate",
                    [](TableCursor& q) { updateFieldByID(q, kTabApp, 1, "DBVersion=0,ID", 1.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Renumbering as the events page does it, with a failure half way through: rolled back whole,
// or committed whole.
TEST_F(TableHelpers, RenumberingInsideATransactionIsAllOrNothing) {
  for (int order : {1, 3, 4, 6}) addEvent(1, order);
  auto renumber = [&](bool failHalfWay) {
    // When the exception leaves the lambda, txn is destroyed uncommitted, which undoes the rows
    // already posted.
    auto txn = dm.beginTransaction();
    selectWhere(*q, kTabEventos, kIDArquivo, "1");
    for (int n = 1; !q->eof(); ++n, q->next()) {
      // By now two rows are posted, so without the rollback the orders would read 1246 instead of
      // 1346.
      if (failHalfWay && n == 3) throw StoreError("disco cheio");
      q->edit();
      q->setField(kEvtOrder, std::int64_t{n});
      q->post();
    }
    q->close();
    txn.commit();
  };
  // Joins the orders without a separator and reads them as one number, so 1, 3, 4, 6 becomes 1346.
  // This works because each order is a single digit.
  auto orders = [&] {
    return scalar(
        "SELECT group_concat(EvtOrder, '') FROM (SELECT EvtOrder FROM TabEventos ORDER BY ID)");
  };

  EXPECT_THROW(renumber(true), StoreError);
  EXPECT_EQ(orders(), 1346);
  renumber(false);
  EXPECT_EQ(orders(), 1234);
}

}  // namespace
}  // namespace kubrio::store
