// What the events page shows of a play: the lab's running time as its events change, the row
// being played with the time left, and the programmed-car run's own STOP.

#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABPROG;

namespace {
// The row painted as playing, or -1.
int playingRow(LabRig& r) {
  for (int i = 0; i < r.events()->count(); ++i)
    if (r.events()->item(i)->background().style() != Qt::NoBrush) return i;
  return -1;
}
// "Restam: 1,1 s" as 1.1.
double secondsLeft(QString text) {
  return text.remove(QStringLiteral("Restam: "))
      .remove(QStringLiteral(" s"))
      .replace(',', '.')
      .toDouble();
}
}  // namespace

TEST(PlayProgress, RunningTimeFollowsAddEditAndDelete) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 500}});
  r.addEvent(f, 2, {{"BuzTime", 1000}});
  r.open(KBRIO_LABBUZZER);
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 1,5 s"));

  // The new event takes the time the editor shows: the first event's, 500 ms.
  QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 2,0 s"));

  LabRig::clickItem(r.events(), 2);
  r.unlock();
  r.W<QSpinBox>("SBBuzTime")->setValue(3000);
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 4,5 s"));

  QTest::mouseClick(r.rowButton(0, "BtEvtDelete"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.events()->count() == 2; }, 2000));
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 4,0 s"));
}

// True time for the events; the rows light one after the other and the time left falls.
TEST(PlayProgress, BuzzerPlayHighlightsTheRowAndCountsDown) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 600}});
  r.addEvent(f, 2, {{"BuzTime", 600}});
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  EXPECT_EQ(playingRow(r), -1);
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  const QString early = r.label("LbLabDuration");
  EXPECT_TRUE(early.startsWith(QStringLiteral("Restam: "))) << early.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 1; }, 2000));
  const QString later = r.label("LbLabDuration");
  EXPECT_LT(secondsLeft(later), secondsLeft(early));
  // The pass ends: no row lit, the running time back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 3000));
  EXPECT_EQ(playingRow(r), -1);
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 1,2 s"));
}

// Leaving the lab mid-play: the stop goes out and the page no longer shows a play.
TEST(PlayProgress, LeavingALoopEndsTheRunningState) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 400}});
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  QTest::mouseClick(r.W("RctLabPlayLoop"), Qt::LeftButton);
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  r.eventsPage->exitPlayer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == -1; }, 2000));
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 0,4 s"));
  // A new activity replaces the player the page followed.
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  QTest::qWait(250);
  EXPECT_EQ(playingRow(r), -1);
}

TEST(PlayProgress, CarRunLightsEachStepAndStopEndsIt) {
  LabRig r;  // scaled: 86 ms units, 10 ms frame pauses
  const int f = r.addFile(KBRIO_LABPROG, "Passeio");
  r.addEvent(f, 1, {{"PgCarMov", 2}, {"PgCarTime", 3}});
  r.addEvent(f, 2, {{"PgCarMov", 1}, {"PgCarTime", 100}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  auto* stop = r.W<QPushButton>("BtLabStop");
  EXPECT_FALSE(stop->isVisible());
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(stop->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 1; }, 2000));
  EXPECT_TRUE(r.label("LbLabDuration").startsWith(QStringLiteral("Restam: ")));
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.W("BtEvtAdd")->isEnabled(); }, 2000));
  EXPECT_FALSE(stop->isVisible());
  EXPECT_EQ(playingRow(r), -1);
  // The step cut short still ends with its stop packet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::drivesOf(r.rx).size() >= 4; }, 2000));
  const auto d = test::drivesOf(r.rx);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(test::describe(d[2].bytes), "drive 1 100 100");
  EXPECT_EQ(test::describe(d[3].bytes), "drive 0 100 100");
}

TEST(PlayProgress, DisabledPlayButtonStaysReadable) {
  // WCAG contrast of the label's disabled text on the disabled fill.
  auto luminance = [](QColor c) {
    auto lin = [](double v) {
      v /= 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
  };
  LabRig r;
  auto* play = r.W<labs::RectButton>("RctLabPlayOnce");
  for (QRgb fill : {labs::kGreen, labs::kRed}) {
    const QColor text = play->label()->palette().color(QPalette::Disabled, QPalette::WindowText);
    const double a = luminance(labs::RectButton::disabledFill(fill)) + 0.05;
    const double b = luminance(text) + 0.05;
    EXPECT_GE(std::max(a, b) / std::min(a, b), 4.5) << std::hex << fill;
  }
}
