// SPDX-License-Identifier: GPL-3.0-or-later
// The typed lab store on a real database file made by the data module, run with SQLite's own row
// order and with unordered selects reversed.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "store/store_test_util.h"

namespace kubrio::store {
namespace {
using namespace test;

// The value columns under their member names.
struct ValueColumn {
  // Column name as it stands in TabEventos. The tests splice it into their own SELECTs, so it must
  // match the schema.
  const char* column;
  // Pointer to the int member that belongs to the column, read and written as event.*member, which
  // lets one loop cover all the value columns.
  int LabEvent::*member;
};
// Names on the two sides differ in places, as with LedFreq and ledBlink or BuzFreq and buzzerNote,
// so the pairing is spelled out. Both values() and the column checks walk this table; a value
// column left out of it would go untested.
constexpr ValueColumn kValueColumns[] = {
    {"LedColor", &LabEvent::ledColor},    {"LedFreq", &LabEvent::ledBlink},
    {"LedTime", &LabEvent::ledTimeMs},    {"BuzFreq", &LabEvent::buzzerNote},
    {"BuzTime", &LabEvent::buzzerTimeMs}, {"PgCarTime", &LabEvent::carTime},
    {"PgCarMov", &LabEvent::carMove},     {"PgCarVel", &LabEvent::carSpeed},
    {"PgCarCurve", &LabEvent::carCurve},
};

// An event whose values all differ, so a value landing in another column shows.
LabEvent values(int seed, const char* detail = "") {
  LabEvent e;
  e.detail = QString::fromUtf8(detail);
  // With nine columns, seed 1 gives 101 to 109 and seed 7 gives 701 to 709. Events made from
  // different seeds therefore share no value either.
  int v = seed * 100;
  for (const ValueColumn& c : kValueColumns) e.*c.member = ++v;
  return e;
}

// Keeps the order of the list, so comparing two results checks the sequence as well as the keys.
std::vector<RowId> idsOf(const std::vector<LabEvent>& events) {
  std::vector<RowId> ids;
  for (const LabEvent& e : events) ids.push_back(e.id);
  return ids;
}

std::vector<int> orders(const std::vector<LabEvent>& events) {
  std::vector<int> orders;
  for (const LabEvent& e : events) orders.push_back(e.order);
  return orders;
}

class LabStoreTest : public ::testing::TestWithParam<RowOrder> {
 protected:
  // A fatal failure here keeps the test body from running. The row order is set on the module's
  // own connection before the test issues its first query.
  void SetUp() override {
    ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
    applyRowOrder(dm, GetParam());
  }
  // Tail of a query for one event. It starts with a space so that it can be joined directly to a
  // column name.
  std::string where(RowId id) const { return " FROM TabEventos WHERE ID = " + std::to_string(id); }
  // Reads by way of the file's path and not through the store, so a store that writes and reads
  // the same wrong column is still caught. It serves for any single integer, not only for counts.
  long long count(const std::string& sql) const { return scalarOf(dm.databasePath(), sql); }
  // A file of `n` events with details "d1".."dn".
  LabFile fileWithEvents(int kind, const char* name, int n) {
    // Event i gets seed i and detail "di", so its number, its text and its values all tell it
    // apart from its neighbours.
    const LabFile file = store.addFile(kind, QString::fromUtf8(name));
    for (int i = 1; i <= n; ++i)
      store.addEvent(file.id, values(i, ("d" + std::to_string(i)).c_str()));
    return file;
  }

  // The declaration order matters: the module needs the directory's path and the store needs the
  // module. Destruction runs the other way, so the database is closed before its directory is
  // removed.
  QTemporaryDir dir;
  DataModule dm{pathOf(dir)};
  LabStore store{dm};
};

TEST_P(LabStoreTest, ReversedRowOrderReachesTheConnection) {
  const LabFile file = fileWithEvents(5, "Tres", 3);
  const std::vector<RowId> ids = idsOf(store.eventsOfFile(file.id));
  ASSERT_TRUE(std::ranges::is_sorted(ids));
  // A select without ORDER BY on the module's connection sees the rows backwards with the
  // pragma on, so the store's lists above come out right only because their order is explicit.
  std::vector<RowId> unordered;
  {
    // Uses the module's own connection, because the row order setting holds for a connection and
    // not for the file. Its mutex stays locked while the statement runs; at the end of the scope
    // the statement goes first, then the lock.
    const auto connection = dm.sharedConnection();
    std::lock_guard lock(connection->mutex);
    SQLite::Statement st(connection->require(), "SELECT ID FROM TabEventos WHERE IDArquivo = ?");
    st.bind(1, static_cast<std::int64_t>(file.id));
    while (st.executeStep()) unordered.push_back(st.getColumn(0).getInt64());
  }
  // Turning the reversed result round again gives ascending ids, so one comparison serves both row
  // orders.
  if (GetParam() == RowOrder::Reversed) std::ranges::reverse(unordered);
  EXPECT_EQ(unordered, ids);
}

TEST_P(LabStoreTest, FilesOfAKindInCreationOrder) {
  const LabFile b1 = store.addFile(5, "B1");
  const LabFile l1 = store.addFile(6, "Pisca");
  // An empty name is allowed. It appears as "5/" in the joined text below; had it been stored as
  // NULL, the whole expression would be NULL.
  const LabFile b2 = store.addFile(5, "");
  const LabFile l2 = store.addFile(6, QString::fromUtf8("Ação ☺"));
  EXPECT_GT(b1.id, 0);
  EXPECT_EQ(store.filesOfKind(6), (std::vector<LabFile>{l1, l2}));
  EXPECT_EQ(store.filesOfKind(5), (std::vector<LabFile>{b1, b2}));
  EXPECT_TRUE(store.filesOfKind(7).empty());
  EXPECT_EQ(textsOf(dm.databasePath(), "SELECT Tipo || '/' || Nome FROM TabLabFiles ORDER BY ID"),
            (std::vector<std::string>{"5/B1", "6/Pisca", "5/", "6/Ação ☺"}));

  EXPECT_TRUE(store.renameFile(l1.id, "Piscar"));
  EXPECT_EQ(store.filesOfKind(6).front().name, "Piscar");
  // An id 100 above the last one belongs to no row: the rename answers false, and the count after
  // it shows that no row was made instead.
  EXPECT_FALSE(store.renameFile(l2.id + 100, "x"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabLabFiles WHERE Nome = 'x'"), 0);
}

// Names that would change a statement spliced into its text stay names; numbers are stored as
// integers, and the id of a deleted file is never given out again (the undo puts it back).
TEST_P(LabStoreTest, ValuesStayValuesAndIdsAreNotReused) {
  const QString hostile = QStringLiteral("x'); DROP TABLE TabApp; --");
  const LabFile file = store.addFile(6, hostile);
  EXPECT_TRUE(store.renameFile(file.id, QStringLiteral("\" OR \"\"=\"")));
  EXPECT_EQ(store.filesOfKind(6).front().name, QStringLiteral("\" OR \"\"=\""));
  // The query works only while TabApp still exists, so it shows that the DROP TABLE inside the
  // name was never run.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabApp"), 1);
  EXPECT_EQ(textsOf(dm.databasePath(), "SELECT typeof(Tipo) || typeof(Nome) FROM TabLabFiles"),
            std::vector<std::string>{"integertext"});
  store.addEvent(file.id, values(1, "Led verde"));
  EXPECT_EQ(
      textsOf(dm.databasePath(),
              "SELECT typeof(IDArquivo) || typeof(EvtOrder) || typeof(LedTime) FROM TabEventos"),
      std::vector<std::string>{"integerintegerinteger"});

  ASSERT_TRUE(store.deleteFile(file.id));
  // The deleted file was the only row. A plain integer key would start again from the highest id
  // left and could hand out the same one.
  EXPECT_GT(store.addFile(6, "Outro").id, file.id);
}

TEST_P(LabStoreTest, EveryColumnUnderItsName) {
  const LabFile file = store.addFile(6, "Cores");
  // addEvent answers with the complete stored event, including the id, file and number it
  // assigned, which is why it can be compared directly with later reads.
  const LabEvent added = store.addEvent(file.id, values(1, "Led verde (500ms, OFF)"));
  EXPECT_GT(added.id, 0);
  EXPECT_EQ(added.fileId, file.id);
  EXPECT_EQ(added.order, 1);
  EXPECT_EQ(count("SELECT IDArquivo" + where(added.id)), file.id);
  EXPECT_EQ(count("SELECT EvtOrder" + where(added.id)), 1);
  EXPECT_EQ(textsOf(dm.databasePath(), "SELECT Detail" + where(added.id)),
            std::vector<std::string>{"Led verde (500ms, OFF)"});
  for (const ValueColumn& c : kValueColumns)
    EXPECT_EQ(count(std::string("SELECT ") + c.column + where(added.id)), added.*c.member)
        << c.column;
  EXPECT_EQ(store.event(added.id), added);
  EXPECT_EQ(store.eventsOfFile(file.id), std::vector<LabEvent>{added});

  // An update writes the summary and values; the file and the number stay the store's.
  LabEvent changed = values(7, "Led amarelo (750ms, 7,0Hz)");
  changed.id = added.id;
  // The file and the number are set wrong on purpose. They go back to the stored values before the
  // comparison, so the check passes only if updateEvent ignored both.
  changed.fileId = file.id + 50;
  changed.order = 9;
  EXPECT_TRUE(store.updateEvent(changed));
  changed.fileId = file.id;
  changed.order = 1;
  EXPECT_EQ(store.event(added.id), changed);
  for (const ValueColumn& c : kValueColumns)
    EXPECT_EQ(count(std::string("SELECT ") + c.column + where(added.id)), changed.*c.member)
        << c.column;

  changed.id = added.id + 100;
  EXPECT_FALSE(store.updateEvent(changed));
  // Updating an unknown id must not insert a row: the one event is still the only one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabEventos"), 1);
  EXPECT_EQ(store.event(added.id + 100), std::nullopt);
}

TEST_P(LabStoreTest, RowsLeftByAnotherProgramReadAsZeroAndEmpty) {
  const LabFile file = store.addFile(5, "Velho");
  // Names only two columns, so the remaining value columns and Detail are left NULL, something
  // addEvent does not produce here.
  execOn(dm.databasePath(), "INSERT INTO TabEventos (IDArquivo, EvtOrder) VALUES (" +
                                std::to_string(file.id) + ", 1)");
  const std::vector<LabEvent> events = store.eventsOfFile(file.id);
  ASSERT_EQ(events.size(), 1u);
  // A default LabEvent stands for what NULL columns must read as: zero for the numbers and an
  // empty detail.
  LabEvent expected;
  expected.id = events[0].id;
  expected.fileId = file.id;
  expected.order = 1;
  EXPECT_EQ(events[0], expected);
}

TEST_P(LabStoreTest, DeletingAnEventRenumbersItsFileAndRestoreUndoesIt) {
  // A second file of the same kind, there to show that renumbering is confined to the file that
  // lost the event.
  const LabFile other = fileWithEvents(5, "Outro", 1);
  const LabFile file = fileWithEvents(5, "Quatro", 4);
  const std::vector<LabEvent> before = store.eventsOfFile(file.id);
  ASSERT_EQ(orders(before), (std::vector<int>{1, 2, 3, 4}));
  const std::vector<LabEvent> otherEvents = store.eventsOfFile(other.id);

  // Takes out each position in turn. With p = 1, d2 goes and d1, d3, d4 become 1, 2, 3; the
  // restore moves d3 and d4 back to 3 and 4 and puts d2 in at 2. Each round has to end in the
  // starting state, since the next one compares with it.
  for (std::size_t p = 0; p < before.size(); ++p) {
    SCOPED_TRACE("position " + std::to_string(p));
    const std::optional<LabEvent> removed = store.deleteEvent(before[p].id);
    // The returned event carries the number it had before the deletion, and restoreEvent needs
    // that to find its place again.
    ASSERT_EQ(removed, before[p]);
    std::vector<LabEvent> rest = before;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(p));
    const std::vector<LabEvent> after = store.eventsOfFile(file.id);
    EXPECT_EQ(idsOf(after), idsOf(rest));
    EXPECT_EQ(orders(after), (std::vector<int>{1, 2, 3}));
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].detail, rest[i].detail);
    EXPECT_EQ(store.deleteEvent(before[p].id), std::nullopt);  // gone: nothing to delete

    store.restoreEvent(*removed);
    EXPECT_EQ(store.eventsOfFile(file.id), before);
  }
  EXPECT_EQ(store.eventsOfFile(other.id), otherEvents);

  // Restored keys are the old ones; a new event still gets a key never used before.
  const LabEvent added = store.addEvent(file.id, values(9));
  // Four events are back in place, so the next number is 5.
  EXPECT_EQ(added.order, 5);
  EXPECT_GT(added.id, std::ranges::max(idsOf(before)));
}

TEST_P(LabStoreTest, DeletingAFileTakesItsEventsAndRestorePutsThemBack) {
  const LabFile first = fileWithEvents(6, "Primeiro", 2);
  // Sits between two other files, so that a restore under a new key would show: the file would
  // then be listed last instead of in the middle.
  const LabFile file = fileWithEvents(6, "Meio", 3);
  const LabFile last = fileWithEvents(6, "Ultimo", 1);
  const std::vector<LabEvent> events = store.eventsOfFile(file.id);
  const std::vector<LabEvent> lastEvents = store.eventsOfFile(last.id);

  // The answer holds the file together with its events. The rows are gone from the database, so
  // this is all a later restore has to work from.
  const std::optional<RemovedLabFile> removed = store.deleteFile(file.id);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->file, file);
  EXPECT_EQ(removed->events, events);
  EXPECT_EQ(store.filesOfKind(6), (std::vector<LabFile>{first, last}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = " + std::to_string(file.id)),
            0);
  EXPECT_EQ(store.eventsOfFile(last.id), lastEvents);
  EXPECT_EQ(store.deleteFile(file.id), std::nullopt);

  store.restoreFile(removed->file, removed->events);
  EXPECT_EQ(store.filesOfKind(6), (std::vector<LabFile>{first, file, last}));
  EXPECT_EQ(store.eventsOfFile(file.id), events);
}

// A failure halfway through a change leaves the file as it was: a trigger of the test's own
// file makes the second statement of each change fail.
TEST_P(LabStoreTest, AChangeThatFailsHalfwayLeavesNothingBehind) {
  const LabFile file = fileWithEvents(5, "Firme", 3);
  const std::vector<LabEvent> events = store.eventsOfFile(file.id);
  // Replaces the previous trigger, so the test can move the point of failure from case to case.
  // RAISE(ABORT) undoes only the statement that fired it and leaves the transaction open; what
  // earlier statements did disappears only if the store rolls back.
  const auto failOn = [&](const std::string& when) {
    execOn(dm.databasePath(), "DROP TRIGGER IF EXISTS fail; CREATE TRIGGER fail " + when +
                                  " BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
  };

  // Deleting the first of three events makes renumbering necessary, and that is the update the
  // trigger refuses. The delete before it must be undone too.
  failOn("BEFORE UPDATE OF EvtOrder ON TabEventos");
  EXPECT_THROW(store.deleteEvent(events[0].id), StoreError);
  EXPECT_EQ(store.eventsOfFile(file.id), events);

  // The events must still be there afterwards, although removing a file also removes them.
  failOn("BEFORE DELETE ON TabLabFiles");
  EXPECT_THROW(store.deleteFile(file.id), StoreError);
  EXPECT_EQ(store.eventsOfFile(file.id), events);

  execOn(dm.databasePath(), "DROP TRIGGER fail");
  const std::optional<RemovedLabFile> removed = store.deleteFile(file.id);
  ASSERT_TRUE(removed.has_value());
  // Events 1 and 2 can go in before the third is refused. Neither they nor the file row may
  // remain.
  failOn("BEFORE INSERT ON TabEventos WHEN NEW.EvtOrder = 3");
  EXPECT_THROW(store.restoreFile(removed->file, removed->events), StoreError);
  EXPECT_TRUE(store.filesOfKind(5).empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabEventos"), 0);
}

TEST_P(LabStoreTest, RestoreAndAddRefuseWhatWouldLeaveStrayRows) {
  const LabFile file = fileWithEvents(7, "Carro", 2);
  const std::vector<LabEvent> events = store.eventsOfFile(file.id);

  // The event was never deleted: its key is taken.
  EXPECT_THROW(store.restoreEvent(events[1]), StoreError);
  EXPECT_EQ(store.eventsOfFile(file.id), events);

  const std::optional<LabEvent> removed = store.deleteEvent(events[1].id);
  ASSERT_TRUE(removed.has_value());
  LabEvent keyless = *removed;
  // Zero is not a key the store hands out, so an event carrying it cannot have come from a
  // deletion.
  keyless.id = 0;
  EXPECT_THROW(store.restoreEvent(keyless), StoreError);

  // Its file went meanwhile: no event without a file.
  store.deleteFile(file.id);
  EXPECT_THROW(store.restoreEvent(*removed), StoreError);
  EXPECT_THROW(store.addEvent(file.id, values(3)), StoreError);
  // Neither the refused restore nor the refused add left an event pointing at the deleted file.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TabEventos"), 0);
}

TEST_P(LabStoreTest, CarStepsOfAFileInOrder) {
  const LabFile other = fileWithEvents(7, "Outro", 1);
  const LabFile file = store.addFile(7, "Passos");
  LabEvent forward;
  forward.carMove = 2;
  forward.carTime = 2;
  forward.carSpeed = 80;
  forward.carCurve = 100;
  LabEvent backward;
  backward.carMove = 1;
  backward.carTime = 1;
  backward.carSpeed = 100;
  backward.carCurve = 150;
  const RowId a = store.addEvent(file.id, forward).id;
  const RowId b = store.addEvent(file.id, backward).id;
  // The steps come in event order, each with its key and number first. Speed and curve are the
  // fourth and fifth values: 80 and 100 for the first step, 100 and 150 for the second.
  EXPECT_EQ(store.carStepsOfFile(file.id),
            (std::vector<CarStep>{{a, 1, 2, 80, 100, 2}, {b, 2, 1, 100, 150, 1}}));
  EXPECT_EQ(store.carStepsOfFile(other.id).size(), 1u);
  EXPECT_TRUE(store.carStepsOfFile(file.id + 100).empty());
}

// Runs each test of the fixture once per row order, so a query that lacks an explicit order fails
// in at least one of the runs if its result depends on it.
INSTANTIATE_TEST_SUITE_P(RowOrders, LabStoreTest, kBothRowOrders, rowOrderName);

TEST(LabStoreErrors, NoDatabaseAndForeignTablesGiveTheStoreError) {
  QTemporaryDir dir;
  {
    // The base folder "gone" does not exist, so the module cannot create its folders and stays
    // without a database.
    DataModule none(pathOf(dir) / "gone");
    LabStore store(none);
    try {
      store.filesOfKind(5);
      ADD_FAILURE() << "read without a database";
    } catch (const StoreError& e) {
      // The store passes on the module's startup error unchanged, so the user sees the real cause
      // and not a follow-up error.
      EXPECT_EQ(std::string(e.what()), none.startupError());
    }
    EXPECT_THROW(store.deleteEvent(1), StoreError);
  }
  // A TabEventos made elsewhere with fewer columns stays as it is; reading it fails cleanly.
  std::filesystem::create_directory(pathOf(dir) / "Data");
  // Has to happen before the module starts: the module adds missing tables but leaves one that is
  // already there as it is.
  execOn(pathOf(dir) / "Data" / "KubrioData.s3db",
         "CREATE TABLE TabEventos (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDArquivo INT NOT NULL)");
  DataModule dm(pathOf(dir));
  ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
  LabStore store(dm);
  const LabFile file = store.addFile(5, "Estranho");
  EXPECT_THROW(store.eventsOfFile(file.id), StoreError);
  EXPECT_THROW(store.addEvent(file.id, values(1)), StoreError);
  // The trouble stays with the foreign table: files live in TabLabFiles, which the module made
  // itself, and can still be read after the failures.
  EXPECT_EQ(store.filesOfKind(5), std::vector<LabFile>{file});
}

}  // namespace
}  // namespace kubrio::store
