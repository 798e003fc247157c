// SPDX-License-Identifier: GPL-3.0-or-later
// The lab pages in the real main screen, driven by clicks at the widgets' rectangles and by keys
// through the window: a play's event frames cut short by every way of leaving, and the armed
// Delete key never reaching into another lab file than the one on screen.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QToolButton>

#include "ShellHarness.h"
#include "fixtures/LabPlayFixtures.h"
#include "labs/LabEventsPage.h"

namespace kubrio::test {
namespace {

using namespace std::chrono_literals;

// Menu rows of the lab activities.
constexpr int kMenuLabBuzzer = 6;
constexpr int kMenuLabLed = 7;

int64_t addLab(ShellHarness& h, int kind, const char* name, int events) {
  return insertLab(h.db->databasePath(), kind, name, events);
}

long long eventsOf(ShellHarness& h, int64_t file) {
  SQLite::Database db(h.db->databasePath().string(), SQLite::OPEN_READONLY);
  SQLite::Statement st(db, "SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = ?");
  st.bind(1, file);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

// A click on a list row, as the user makes it.
void clickRow(QAbstractItemView* list, int row) {
  const QModelIndex index = list->model()->index(row, 0);
  ASSERT_TRUE(index.isValid()) << "no row " << row;
  list->scrollTo(index);
  // Left of the row's buttons: its number and summary.
  const QRect r = list->visualRect(index);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// From the menu to the events page of the lab file at `fileRow`.
void openLab(ShellHarness& h, int menuRow, int fileRow) {
  clickRow(h.find<QAbstractItemView>("LVMenu"), menuRow);
  ASSERT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  clickRow(h.find<QAbstractItemView>("LVLabFiles"), fileRow);
  ASSERT_EQ(h.main->currentPage(), h.find("TabLabEvents"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.main->labEvents().loading(); }, 5000));
}

enum class Way { Escape, BackButton, Sair, Quit };

struct CutCase {
  const char* name;
  Way way;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class LabTransferCut : public ::testing::TestWithParam<CutCase> {};

// 300 events take 3 s at this pace. Leaving a few events in: the frames not sent yet are
// dropped, the kit hears one stop and nothing after it, and the program is done at once.
TEST_P(LabTransferCut, LeavingDropsTheRestAndSendsOneStop) {
  const CutCase& c = GetParam();
  ShellHarness h(QStringLiteral("KBRIO-LAB"), link::Timing::scaled(0.1));
  addLab(h, link::KBRIO_LABBUZZER, "Longo", 300);
  h.show();
  h.network->raise(true);
  openLab(h, kMenuLabBuzzer, 0);
  QTest::mouseClick(h.find("RctLabPlayOnce"), Qt::LeftButton);
  auto labWords = [&] { return test::labWords(h.kit); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return labWords().size() >= 20; }, 5000));

  QElapsedTimer took;
  took.start();
  const std::size_t atLeave = labWords().size();
  switch (c.way) {
    case Way::Escape:
      h.keyClick(Qt::Key_Escape);
      break;
    case Way::BackButton:
      QTest::mouseClick(h.find<QToolButton>("BtBack"), Qt::LeftButton);
      break;
    case Way::Sair:
      QTest::mouseClick(h.find("RctLabOut"), Qt::LeftButton);
      break;
    case Way::Quit:
      // What closing the window or SIGTERM comes to: the application's will-terminate.
      h.main->appEventHandler(shell::AppEvent::WillTerminate);
      break;
  }
  EXPECT_LT(took.elapsed(), 1000);
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Words w = labWords();
        return !w.empty() && w.back() == "stop 1";
      },
      1000))
      << "no stop frame";
  EXPECT_LT(took.elapsed(), 1000);
  FrameReceiver::pump(300ms);
  expectCutShort(labWords(), atLeave);
}

INSTANTIATE_TEST_SUITE_P(Ways, LabTransferCut,
                         ::testing::Values(CutCase{"Escape", Way::Escape},
                                           CutCase{"BackButton", Way::BackButton},
                                           CutCase{"Sair", Way::Sair}, CutCase{"Quit", Way::Quit}),
                         [](const auto& info) { return std::string(info.param.name); });

// The armed Delete key: an event clicked in file A, then Back to the menu and file B opened
// (of the same kind or another): Delete deletes nothing, in A or in B, until an event of B is
// clicked; then it deletes that one.
struct DeleteCase {
  const char* name;
  int menuB;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class ArmedDeleteKey : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(ArmedDeleteKey, NeverDeletesInAnotherLabFile) {
  const DeleteCase& c = GetParam();
  ShellHarness h;
  const int64_t a = addLab(h, link::KBRIO_LABBUZZER, "A", 3);
  const int kindB = c.menuB == kMenuLabBuzzer ? link::KBRIO_LABBUZZER : link::KBRIO_LABLED;
  const int64_t b = addLab(h, kindB, "B", 3);
  h.show();
  const int rowB = c.menuB == kMenuLabBuzzer ? 1 : 0;

  openLab(h, kMenuLabBuzzer, 0);
  clickRow(h.find<QAbstractItemView>("LVEvents"), 1);  // arms the Delete key on A's second event
  QTest::mouseClick(h.find<QToolButton>("BtBack"), Qt::LeftButton);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
  openLab(h, c.menuB, rowB);
  h.keyClick(Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_EQ(eventsOf(h, a), 3) << "deleted in the file left";
  EXPECT_EQ(eventsOf(h, b), 3) << "deleted in the file on screen without a click";

  // The key itself works: clicked in B, it deletes there.
  clickRow(h.find<QAbstractItemView>("LVEvents"), 2);
  h.keyClick(Qt::Key_Delete);
  EXPECT_EQ(eventsOf(h, b), 2);
  EXPECT_EQ(eventsOf(h, a), 3);
}

INSTANTIATE_TEST_SUITE_P(Files, ArmedDeleteKey,
                         ::testing::Values(DeleteCase{"SameKind", kMenuLabBuzzer},
                                           DeleteCase{"OtherKind", kMenuLabLed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kubrio::test
