// SPDX-License-Identifier: GPL-3.0-or-later
// The lab files and events list models, filled from the typed store on a real database file,
// checked with Qt's model tester and with the signals a view hears. The models must show what
// the store holds after every change, ids and numbers alike.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "labs/EventListModel.h"
#include "labs/LabFileListModel.h"
#include "store/LabStore.h"
#include "store/store_test_util.h"

namespace kubrio::labs {
namespace {
using store::LabEvent;
using store::LabFile;
using store::RowId;
using store::test::RowOrder;

// The model tester reports through warnings of its category; any of them fails the test.
class ModelTesterFailures {
 public:
  // Qt has one message handler for the whole process, so the earlier one is kept here and put back
  // by the destructor.
  ModelTesterFailures() { previous_ = qInstallMessageHandler(&handle); }
  ~ModelTesterFailures() { qInstallMessageHandler(previous_); }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The category may be null, so it is tested before the comparison. Debug and info messages
    // from the tester are not failures and fall through to the earlier handler.
    if (context.category && QByteArray(context.category) == "qt.modeltest" && type != QtDebugMsg &&
        type != QtInfoMsg) {
      ADD_FAILURE() << "model tester: " << text.toStdString();
      return;
    }
    if (previous_) previous_(type, context, text);
  }
  // Static because Qt takes a plain function pointer, which leaves handle() without an object. Two
  // of these guards alive at once would overwrite each other's saved handler.
  static inline QtMessageHandler previous_ = nullptr;
};

class ListModels : public ::testing::TestWithParam<RowOrder> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm.hasDatabase()) << dm.startupError();
    store::test::applyRowOrder(dm, GetParam());
  }
  template <typename Model>
  static std::vector<std::pair<RowId, QString>> shown(const Model& model) {
    std::vector<std::pair<RowId, QString>> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex i = model.index(r);
      rows.emplace_back(i.data(Qt::UserRole).toLongLong(), i.data().toString());
    }
    return rows;
  }
  std::vector<std::pair<RowId, QString>> storedFiles(int kind) const {
    std::vector<std::pair<RowId, QString>> rows;
    for (const LabFile& f : store.filesOfKind(kind)) rows.emplace_back(f.id, f.name);
    return rows;
  }
  std::vector<std::pair<RowId, QString>> storedEvents(RowId file) const {
    std::vector<std::pair<RowId, QString>> rows;
    for (const LabEvent& e : store.eventsOfFile(file))
      rows.emplace_back(e.id, QString::number(e.order));
    return rows;
  }
  std::vector<QString> details(const EventListModel& model) const {
    std::vector<QString> out;
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex i = model.index(r);
      EXPECT_EQ(i.data(Qt::AccessibleDescriptionRole), i.data(EventListModel::DetailRole));
      out.push_back(i.data(EventListModel::DetailRole).toString());
    }
    return out;
  }
  std::vector<QString> storedDetails(RowId file) const {
    std::vector<QString> out;
    for (const LabEvent& e : store.eventsOfFile(file)) out.push_back(e.detail);
    return out;
  }
  // A buzzer file with `count` events "d1", "d2", ...
  LabFile fileOfEvents(const char* name, int count) {
    const LabFile file = store.addFile(5, name);
    for (int i = 1; i <= count; ++i) store.addEvent(file.id, detailed("d" + QString::number(i)));
    return file;
  }
  LabEvent detailed(const QString& detail) {
    LabEvent e;
    e.detail = detail;
    return e;
  }

  // Declared first, so messages are caught before the database opens and until the other members
  // are gone. `dm` needs the folder and `store` needs `dm`, so the order of all four matters.
  ModelTesterFailures failures;
  QTemporaryDir dir;
  store::DataModule dm{store::test::pathOf(dir)};
  store::LabStore store{dm};
};

TEST_P(ListModels, LabFilesFollowTheStore) {
  // A file of another kind, which must not turn up in the list for kind 6.
  store.addFile(5, "Beep");
  const LabFile l1 = store.addFile(6, "L1");
  const LabFile l2 = store.addFile(6, "L2");
  LabFileListModel model;
  // Warning mode sends the tester's findings through the message handler, where `failures` turns
  // them into test failures. It is attached before the model is filled, so the filling is watched
  // too.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.setFiles(store.filesOfKind(6));
  EXPECT_EQ(shown(model), storedFiles(6));
  EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(), "L2");
  EXPECT_EQ(model.idAt(0), l1.id);
  // Rows outside the list, past the end or negative, give id 0, while an unknown id gives row -1
  // below.
  EXPECT_EQ(model.idAt(2), 0);
  EXPECT_EQ(model.idAt(-1), 0);
  EXPECT_EQ(model.rowOf(l2.id), 1);
  EXPECT_EQ(model.rowOf(l2.id + 100), -1);

  // The spies start after the first filling, so they hold only the signals of the single changes
  // that follow.
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  model.addFile(store.addFile(6, "L3"));
  ASSERT_EQ(inserted.count(), 1);
  // Argument 1 of rowsInserted is the first new row: 2, after L1 and L2. takeFirst() also empties
  // the spy, so the next step counts from zero.
  EXPECT_EQ(inserted.takeFirst().at(1).toInt(), 2);
  EXPECT_EQ(shown(model), storedFiles(6));

  // The store and the model are told of the change separately, and comparing them afterwards shows
  // that they agree.
  ASSERT_TRUE(store.renameFile(l2.id, "Pisca"));
  EXPECT_TRUE(model.renameFile(l2.id, "Pisca"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.takeFirst().at(0).toModelIndex().row(), 1);
  EXPECT_EQ(shown(model), storedFiles(6));
  EXPECT_FALSE(model.renameFile(l2.id + 100, "x"));

  // Deleted and brought back: the file returns to its own place, not to the end.
  const std::optional<store::RemovedLabFile> gone = store.deleteFile(l1.id);
  ASSERT_TRUE(gone.has_value());
  EXPECT_TRUE(model.removeFile(l1.id));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.takeFirst().at(1).toInt(), 0);
  EXPECT_EQ(shown(model), storedFiles(6));
  EXPECT_FALSE(model.removeFile(l1.id));
  store.restoreFile(gone->file, gone->events);
  model.addFile(gone->file);
  // The restored file keeps its id and goes back in at row 0, before Pisca and L3, so addFile()
  // must find the place and not simply append.
  EXPECT_EQ(inserted.takeFirst().at(1).toInt(), 0);
  EXPECT_EQ(shown(model), storedFiles(6));
}

TEST_P(ListModels, EventsFollowTheStoreThroughEveryChange) {
  const LabFile file = fileOfEvents("Cinco", 5);
  EventListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.setEvents(store.eventsOfFile(file.id));
  ASSERT_EQ(shown(model), storedEvents(file.id));
  EXPECT_EQ(details(model), storedDetails(file.id));

  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  const auto changedRows = [&] {
    std::vector<std::pair<int, int>> rows;
    for (const QList<QVariant>& signal : changed)
      rows.emplace_back(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
    changed.clear();
    return rows;
  };

  // The second goes: the three after it move up a number.
  const std::optional<LabEvent> second = store.deleteEvent(model.idAt(1));
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(model.removeEvent(second->id));
  EXPECT_EQ(removed.takeFirst().at(1).toInt(), 1);
  EXPECT_EQ(changedRows(), (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(shown(model), storedEvents(file.id));

  // The last goes: no number changes.
  const std::optional<LabEvent> last = store.deleteEvent(model.idAt(3));
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(model.removeEvent(last->id));
  EXPECT_TRUE(changedRows().empty());
  EXPECT_EQ(shown(model), storedEvents(file.id));

  // Undo brings the second back in its place and the numbers back with it.
  store.restoreEvent(*second);
  model.addEvent(*second);
  EXPECT_EQ(inserted.takeFirst().at(1).toInt(), 1);
  EXPECT_EQ(changedRows(), (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(shown(model), storedEvents(file.id));

  const LabEvent added = store.addEvent(file.id, detailed("novo"));
  model.addEvent(added);
  EXPECT_EQ(inserted.takeFirst().at(1).toInt(), 4);
  EXPECT_EQ(shown(model), storedEvents(file.id));

  LabEvent edited = added;
  edited.detail = "Beep (100ms, 535Hz)";
  ASSERT_TRUE(store.updateEvent(edited));
  EXPECT_TRUE(model.setDetail(edited.id, edited.detail));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().at(2).value<QList<int>>(),
            (QList<int>{EventListModel::DetailRole, Qt::AccessibleDescriptionRole}));
  EXPECT_EQ(details(model), storedDetails(file.id));
  EXPECT_FALSE(model.setDetail(edited.id + 100, "x"));
  EXPECT_FALSE(model.removeEvent(edited.id + 100));
}

TEST_P(ListModels, NumbersLeftWithGapsByAnotherProgramCloseUpLikeTheStore) {
  const LabFile file = store.addFile(6, "Lacunas");
  for (int order : {2, 5, 9}) {
    // Written with plain SQL because addEvent() takes its number from the store and would leave no
    // gaps.
    store::test::execOn(dm.databasePath(),
                        "INSERT INTO TabEventos (IDArquivo, EvtOrder, Detail) VALUES (" +
                            std::to_string(file.id) + ", " + std::to_string(order) + ", 'x')");
  }
  EventListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.setEvents(store.eventsOfFile(file.id));
  EXPECT_EQ(shown(model), storedEvents(file.id));  // shown as stored: 2, 5, 9
  // Nothing follows the last row, yet 2 and 5 must become 1 and 2. A deletion therefore renumbers
  // the whole list, not just the rows below it.
  const RowId last = model.idAt(2);
  ASSERT_TRUE(store.deleteEvent(last).has_value());
  EXPECT_TRUE(model.removeEvent(last));
  EXPECT_EQ(shown(model), storedEvents(file.id));  // 1, 2
}

// The page's refill after an add, a deletion or an undo: rows that stay are not reset, so the view
// keeps its selection and scroll position; only what changed is told.
TEST_P(ListModels, EventsUpdatedInPlaceTellOnlyWhatChanged) {
  const LabFile file = fileOfEvents("Quatro", 4);
  EventListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.updateEvents(store.eventsOfFile(file.id));  // the first fill, as the page makes it
  ASSERT_EQ(shown(model), storedEvents(file.id));
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  model.updateEvents(store.eventsOfFile(file.id));
  EXPECT_TRUE(changed.isEmpty()) << "nothing changed, nothing told";

  ASSERT_TRUE(store.deleteEvent(model.idAt(1)).has_value());
  model.updateEvents(store.eventsOfFile(file.id));
  EXPECT_EQ(shown(model), storedEvents(file.id));
  EXPECT_EQ(details(model), storedDetails(file.id));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.takeFirst().at(1).toInt(), 3);  // the list is one shorter at its end
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);  // the first row is left alone
  changed.clear();

  store.addEvent(file.id, detailed("novo"));
  model.updateEvents(store.eventsOfFile(file.id));
  EXPECT_EQ(shown(model), storedEvents(file.id));
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.takeFirst().at(1).toInt(), 3);
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_EQ(reset.count(), 0);
}

// The event being played is marked by id, wherever its row is, and a screen reader hears it.
TEST_P(ListModels, ThePlayingEventIsMarkedByIdAndTold) {
  const LabFile file = store.addFile(5, "Tres");
  for (int i = 1; i <= 3; ++i) store.addEvent(file.id, detailed(i == 3 ? "" : "Beep"));
  EventListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.setEvents(store.eventsOfFile(file.id));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  const RowId second = model.idAt(1);
  model.setPlaying(second);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.takeFirst().at(0).toModelIndex().row(), 1);
  EXPECT_TRUE(model.index(1).data(EventListModel::PlayingRole).toBool());
  EXPECT_FALSE(model.index(0).data(EventListModel::PlayingRole).toBool());
  EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(), "Beep, tocando");
  EXPECT_EQ(model.index(0).data(Qt::AccessibleDescriptionRole).toString(), "Beep");

  // The first event goes: the one played moves up a row and stays marked.
  ASSERT_TRUE(store.deleteEvent(model.idAt(0)).has_value());
  model.updateEvents(store.eventsOfFile(file.id));
  EXPECT_TRUE(model.index(0).data(EventListModel::PlayingRole).toBool());
  EXPECT_FALSE(model.index(1).data(EventListModel::PlayingRole).toBool());
  changed.clear();

  model.setPlaying(model.idAt(1));  // both rows told: the old one and the new one
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(), "tocando");
  model.setPlaying(0);
  EXPECT_EQ(model.index(1).data(Qt::AccessibleDescriptionRole).toString(), "");
  EXPECT_EQ(model.playing(), 0);
}

// TEST_P bodies run only through this instantiation, once for each row order, so no test may rely
// on the order in which the database happens to return rows.
INSTANTIATE_TEST_SUITE_P(RowOrders, ListModels, store::test::kBothRowOrders,
                         store::test::rowOrderName);

}  // namespace
}  // namespace kubrio::labs
