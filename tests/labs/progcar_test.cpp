// SPDX-License-Identifier: GPL-3.0-or-later
// The programmed-car run: steps on a worker thread with their true timing, the controls
// coming back, failures, single steps, and the screen going away mid-run.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "LabRig.h"
#include "fixtures/TrueTime.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABPROG;
using Clock = std::chrono::steady_clock;

namespace {
long ms(Clock::time_point a, Clock::time_point b) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}
// RctLabPlayOnce is not among them: it stays enabled, as the run's STOP.
const char* kControls[] = {"ComboBoxPgCarMovimento",
                           "SpinBoxPgCarTempo",
                           "TrackBarLabProgCarCurve",
                           "TrackBarLabProgCarVel",
                           "RctLabOut",
                           "BtEvtAdd",
                           "LVEvents"};
void expectControls(LabRig& r, bool enabled) {
  for (const char* n : kControls) EXPECT_EQ(r.W(n)->isEnabled(), enabled) << n;
  EXPECT_TRUE(r.W("RctLabPlayOnce")->isEnabled());
  EXPECT_EQ(r.label("LbLabPlayOnce"), enabled ? "PLAY" : "STOP");
}
}  // namespace

// True time: each step waits its units of 864 ms after its drive frame's 100 ms pause.
TEST(ProgCarRun, TwoStepsKeepTheirTimingAndTheControlsComeBack) {
  LabRig r(link::Timing{});
  const int f = r.addFile(KBRIO_LABPROG, "Vai e volta");
  r.addEvent(f, 1, {{"PgCarMov", 2}, {"PgCarTime", 2}, {"PgCarVel", 80}, {"PgCarCurve", 120}});
  r.addEvent(f, 2, {{"PgCarMov", 1}, {"PgCarTime", 1}, {"PgCarVel", 60}, {"PgCarCurve", 100}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  QElapsedTimer ui;
  ui.start();
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  EXPECT_LT(ui.elapsed(), test::trueTimeTolerance(50));  // the click returns at once
  EXPECT_TRUE(r.session.progCarRunning);
  EXPECT_TRUE(r.eventsPage->busy());
  expectControls(r, false);
  EXPECT_EQ(r.W<labs::RectButton>("RctLabPlayOnce")->fill(), labs::kRed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::drivesOf(r.rx).size() >= 4; }, 6000));
  const auto d = test::drivesOf(r.rx);
  std::vector<std::string> seq;
  for (auto& x : d) seq.push_back(test::describe(x.bytes));
  EXPECT_EQ(seq, (std::vector<std::string>{"drive 2 80 120", "drive 0 80 120", "drive 1 60 100",
                                           "drive 0 60 100"}));
  const long pause = 100, tol = test::trueTimeTolerance(25);
  EXPECT_NEAR(ms(d[0].at, d[1].at), pause + 2 * 864, tol);
  EXPECT_NEAR(ms(d[1].at, d[2].at), pause + 1, tol);
  EXPECT_NEAR(ms(d[2].at, d[3].at), pause + 864, tol);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.eventsPage->busy(); }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.W("BtEvtAdd")->isEnabled(); }, 2000));
  expectControls(r, true);
  EXPECT_FALSE(r.session.progCarRunning);
  EXPECT_EQ(r.W<labs::RectButton>("RctLabPlayOnce")->fill(), labs::kGreen);
}

TEST(ProgCarRun, SingleStepRunsOnTheWorkerWithItsStop) {
  LabRig r;  // scaled: 86 ms units
  const int f = r.addFile(KBRIO_LABPROG, "Passo");
  r.addEvent(f, 1, {{"PgCarMov", 5}, {"PgCarTime", 3}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  QElapsedTimer ui;
  ui.start();
  r.clickRowButton(0, "BtEvtPlay");
  // The click does not wait for the step: it returns before the step could have ended.
  EXPECT_LT(ui.elapsed(), r.timing.framePause.count() + 3 * r.timing.progCarUnit.count());
  EXPECT_TRUE(r.session.progCarRunning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::drivesOf(r.rx).size() >= 2; }, 3000));
  const auto d = test::drivesOf(r.rx);
  EXPECT_EQ(test::describe(d[0].bytes), "drive 5 100 100");
  EXPECT_EQ(test::describe(d[1].bytes), "drive 0 100 100");
  EXPECT_GE(ms(d[0].at, d[1].at), r.timing.framePause.count() + 3 * r.timing.progCarUnit.count());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.W("BtEvtAdd")->isEnabled(); }, 2000));
  EXPECT_FALSE(r.session.progCarRunning);
}

// A run whose rows cannot be read ends with the controls back, the flag cleared and a message.
TEST(ProgCarRun, FailedRunUnlocksAndTellsTheUser) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Quebra");
  r.addEvent(f, 1, {{"PgCarMov", 2}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  {
    SQLite::Database c(r.dbFile(), SQLite::OPEN_READWRITE);
    c.exec("DROP TABLE TabEventos");
  }
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.messages.empty(); }, 3000));
  EXPECT_TRUE(r.W("BtEvtAdd")->isEnabled());
  EXPECT_FALSE(r.session.progCarRunning);
  EXPECT_FALSE(r.eventsPage->busy());
  EXPECT_TRUE(test::drivesOf(r.rx).empty());
}

// The events page going away mid-step stops the car and returns without waiting out the step.
TEST(ProgCarRun, DestroyingTheEventsPageEndsTheRunCleanly) {
  LabRig r(link::Timing{});
  const int f = r.addFile(KBRIO_LABPROG, "Longo");
  r.addEvent(f, 1, {{"PgCarMov", 2}, {"PgCarTime", 120}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::drivesOf(r.rx).size() >= 1; }, 2000));
  QElapsedTimer t;
  t.start();
  delete r.eventsPage.data();
  EXPECT_LT(t.elapsed(), 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::drivesOf(r.rx).size() >= 2; }, 2000));
  EXPECT_EQ(test::describe(test::drivesOf(r.rx)[1].bytes), "drive 0 100 100");
  EXPECT_FALSE(r.session.progCarRunning);
}
