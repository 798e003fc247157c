// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the programmed-car lab while a run drives the car, in each way the user or the desktop
// can: the run ends at once with one stop packet that still carries the step's own speed and
// curve (a packet refreshed from the pad's sliders would carry theirs), its worker is joined before
// the page changes, and no later step reaches the kit.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include "ShellHarness.h"
#include "labs/LabEventsPage.h"

namespace kubrio::test {
namespace {

enum class Way { Escape, BackButton, Quit, Background, NetworkDrop };

struct LeaveCase {
  const char* name;
  Way way;
  bool toMenu;  // the menu page afterwards; otherwise the lab stays open
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class ProgCarLeaveTest : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(ProgCarLeaveTest, TheRunEndsWithOneStop) {
  const LeaveCase& c = GetParam();
  const link::Timing timing = link::Timing::scaled(0.05);  // a step of 20 units lasts 860 ms
  ShellHarness h(QStringLiteral("KBRIO-PROG"), timing);
  h.show();
  h.network->raise(true);
  {
    // Two steps whose speed and curve differ from the sliders'.
    SQLite::Database db(h.db->databasePath().string(), SQLite::OPEN_READWRITE);
    db.exec("INSERT INTO TabLabFiles (Tipo, Nome) VALUES (7, 'Longo')");
    const auto file = db.getLastInsertRowid();
    for (int order : {1, 2}) {
      SQLite::Statement st(db,
                           "INSERT INTO TabEventos (IDArquivo, EvtOrder, Detail, PgCarMov, "
                           "PgCarTime, PgCarVel, PgCarCurve) VALUES (?, ?, '', ?, 20, 37, 150)");
      st.bind(1, file);
      st.bind(2, order);
      st.bind(3, order == 1 ? 2 : 1);
      st.exec();
    }
  }
  h.clickMenuItem(8);  // LAB PROG CAR
  auto* files = h.find<QAbstractItemView>("LVLabFiles");
  ASSERT_EQ(files->model()->rowCount(), 1);
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                    files->visualRect(files->model()->index(0, 0)).center());
  ASSERT_EQ(h.main->currentPage(), h.find("TabLabEvents"));
  QTest::mouseClick(h.find("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(h.main->labEvents().busy());
  ASSERT_TRUE(waitFrame(h.kit, 0, [](const link::DecodedFrame& f) { return isDrive(f, 2); }));

  bool busyAtPageChange = false;
  QObject::connect(h.find<QStackedWidget>("TabMain"), &QStackedWidget::currentChanged,
                   [&] { busyAtPageChange = h.main->labEvents().busy(); });
  QElapsedTimer took;
  took.start();
  switch (c.way) {
    case Way::Escape:
      h.keyClick(Qt::Key_Escape);
      break;
    case Way::BackButton:
      h.find<QToolButton>("BtBack")->click();
      break;
    case Way::Quit:
      h.main->appEventHandler(shell::AppEvent::WillTerminate);
      break;
    case Way::Background:
      h.main->setWindowState(Qt::WindowMinimized);
      break;
    case Way::NetworkDrop:
      h.setNetwork(QString());
      break;
  }
  ASSERT_TRUE(
      waitUntil([&] { return !h.S().linkUp() || h.main->currentPage() == h.find("TabMenu"); },
                std::chrono::seconds(2)));
  EXPECT_LT(took.elapsed(), 400) << "the step is cut short";
  EXPECT_FALSE(h.main->labEvents().busy()) << "the worker is joined";
  EXPECT_FALSE(busyAtPageChange) << "joined before the page changed";
  EXPECT_FALSE(h.S().progCarRunning);
  EXPECT_EQ(h.main->currentPage() == h.find("TabMenu"), c.toMenu);

  // The pad's speed slider moves: a worker that still read it would send its value.
  h.find<QSlider>("TrackBarSpeed")->setValue(55);
  FrameReceiver::pump(2 * 22 * timing.progCarUnit);  // both steps would have had their time
  std::vector<std::string> drives;
  for (const auto& f : drivesOf(h.kit)) drives.push_back(describe(f.bytes));
  EXPECT_EQ(drives, (std::vector<std::string>{"drive 2 37 150", "drive 0 37 150"}));
  if (!c.toMenu) {
    EXPECT_TRUE(
        waitUntil([&] { return h.find("RctLabPlayOnce")->isEnabled(); }, std::chrono::seconds(2)))
        << "the lab's controls come back";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ProgCarLeaveTest, ::testing::Values(
  LeaveCase{"Escape", Way::Escape, true},
  LeaveCase{"BackButton", Way::BackButton, true},
  LeaveCase{"Quit", Way::Quit, true},
  LeaveCase{"Background", Way::Background, false},
  LeaveCase{"NetworkDrop", Way::NetworkDrop, false}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace kubrio::test
