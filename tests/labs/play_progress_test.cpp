// SPDX-License-Identifier: GPL-3.0-or-later
// What the events page shows of a play: the lab's running time as its events change, the row
// being played with the time left, and the programmed-car run's own STOP.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "LabRig.h"
#include "labs/PlayProgress.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;
using link::KBRIO_LABPROG;
using Clock = std::chrono::steady_clock;

namespace {
// The row painted as playing, or -1.
int playingRow(LabRig& r) {
  for (int i = 0; i < LabRig::count(r.events()); ++i)
    if (r.events()->model()->index(i, 0).data(labs::EventListModel::PlayingRole).toBool()) return i;
  return -1;
}
// "Restam: 1,1 s" as 1.1.
double secondsLeft(QString text) {
  return text.remove(QStringLiteral("Restam: "))
      .remove(QStringLiteral(" s"))
      .replace(',', '.')
      .toDouble();
}
// What a screen reader is told of the list's row.
std::string accessibleDescription(LabRig& r, int row) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(r.events());
  if (!list || !list->tableInterface()) return "(no table)";
  QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
  return cell ? cell->text(QAccessible::Description).toStdString() : "(no cell)";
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

  r.clickRowButton(0, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 2; }, 2000));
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
  // Only the progress's ticker could light a row later: it must have stopped.
  const auto* ticker = r.eventsPage->findChild<labs::PlayProgress*>()->findChild<QTimer*>();
  ASSERT_NE(ticker, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ticker->isActive(); }, 2000));
  EXPECT_EQ(playingRow(r), -1);
}

TEST(PlayProgress, CarRunLightsEachStepAndStopEndsIt) {
  LabRig r;  // scaled: 86 ms units, 10 ms frame pauses
  const int f = r.addFile(KBRIO_LABPROG, "Passeio");
  r.addEvent(f, 1, {{"PgCarMov", 2}, {"PgCarTime", 3}});
  r.addEvent(f, 2, {{"PgCarMov", 1}, {"PgCarTime", 100}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  auto* play = r.W<labs::RectButton>("RctLabPlayOnce");
  QTest::mouseClick(play, Qt::LeftButton);
  // PLAY itself turns into the run's STOP.
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  EXPECT_TRUE(play->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 1; }, 2000));
  EXPECT_TRUE(r.label("LbLabDuration").startsWith(QStringLiteral("Restam: ")));
  QTest::mouseClick(play, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.W("BtEvtAdd")->isEnabled(); }, 2000));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "PLAY");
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

// 50 events take half a second to send at the scaled pace. Until the start frame leaves, the page
// says how far the sending is and lights nothing; from then on the rows and the time left follow
// the kit, and the time left only ever goes down.
TEST(PlayProgress, EventsBeingSentAreToldAndTheCountdownFollowsTheStartFrame) {
  LabRig r;  // 10 ms frame pauses
  const int f = r.addFile(KBRIO_LABBUZZER, "Longo");
  for (int i = 1; i <= 50; ++i) r.addEvent(f, i, {{"BuzTime", 20}}, "Beep (20ms, 535Hz)");
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  auto* bar = r.W<QProgressBar>("PbLabSending");
  struct Sample {
    Clock::time_point at;
    QString text;
    int row;
    bool bar;
  };
  std::vector<Sample> samples;
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        samples.push_back(
            {Clock::now(), r.label("LbLabDuration"), playingRow(r), bar->isVisible()});
        return r.label("LbLabPlayOnce") == "PLAY";
      },
      10000));
  std::optional<Clock::time_point> startFrame;
  for (const auto& fr : r.rx.frames())
    if (test::describe(fr.bytes) == "play 2") startFrame = fr.at;
  ASSERT_TRUE(startFrame);

  bool toldSending = false;
  std::optional<double> lastLeft;
  for (const Sample& x : samples) {
    const std::string text = x.text.toStdString();
    if (x.text.startsWith(QStringLiteral("Enviando eventos: "))) {
      toldSending = toldSending || (x.text.endsWith(QStringLiteral(" de 50")) && x.bar);
      EXPECT_EQ(x.row, -1) << "a row lit while the events are still sent";
      EXPECT_LT(x.at, *startFrame + std::chrono::milliseconds(20)) << text;
    } else if (x.text.startsWith(QStringLiteral("Restam: "))) {
      EXPECT_GE(x.at, *startFrame - std::chrono::milliseconds(2)) << "counting before the start";
      const double left = secondsLeft(x.text);
      if (lastLeft) {
        EXPECT_LE(left, *lastLeft) << "the countdown went up: " << text;
      }
      lastLeft = left;
    }
    if (x.row >= 0) {
      EXPECT_GE(x.at, *startFrame - std::chrono::milliseconds(2)) << "lit early";
    }
  }
  EXPECT_TRUE(toldSending);
  EXPECT_TRUE(lastLeft);
  EXPECT_FALSE(bar->isVisible());
}

// A row's "Play" is a play of that one event: STOP, the row lit, its own time left; it ends by
// itself without a stop frame, or with one when STOP is pressed.
TEST(PlayProgress, OneEventPlayedFromItsRowShowsAsAPlayOfOneEvent) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Tres");
  for (int i = 1; i <= 3; ++i) r.addEvent(f, i, {{"BuzTime", 200 * i}}, "Beep");
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  auto* play = r.W<labs::RectButton>("RctLabPlayOnce");
  r.clickRowButton(1, "BtEvtPlay");
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  EXPECT_EQ(play->fill(), labs::kRed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 1; }, 2000));
  EXPECT_LE(secondsLeft(r.label("LbLabDuration")), 0.4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 2000));
  EXPECT_EQ(playingRow(r), -1);
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 1,2 s"));
  test::FrameReceiver::pump(std::chrono::milliseconds(100));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"evt 2 2 0 400 535", "play 2"}));

  r.clickRowButton(2, "BtEvtPlay");
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 2; }, 2000));
  QTest::mouseClick(play, Qt::LeftButton);
  ASSERT_TRUE(r.waitFrames(5));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"evt 2 2 0 400 535", "play 2", "evt 3 2 0 600 535",
                                               "play 2", "stop 1"}));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "PLAY");
  EXPECT_EQ(playingRow(r), -1);
}

// One STOP for all three kinds: PLAY itself turns into a red STOP, still enabled, and nothing is
// added above the list, which stays where it was.
struct StopCase {
  const char* name;
  int kind;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
class StopDesign : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDesign, PlayTurnsIntoARedStopInPlace) {
  const StopCase& c = GetParam();
  LabRig r;
  const int f = r.addFile(c.kind, "Um");
  r.addEvent(f, 1, {{"BuzTime", 3000}, {"LedTime", 3000}, {"PgCarTime", 100}});
  r.open(c.kind);
  r.linkUp();
  auto* play = r.W<labs::RectButton>("RctLabPlayOnce");
  const QPoint listAt = r.events()->mapTo(&r.window, QPoint(0, 0));
  QTest::mouseClick(play, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  EXPECT_EQ(play->fill(), labs::kRed);
  EXPECT_TRUE(play->isEnabled());
  EXPECT_EQ(r.events()->mapTo(&r.window, QPoint(0, 0)), listAt) << "the list moved";
  for (auto* b : r.window.findChildren<QAbstractButton*>()) {
    if (b != play && b->isVisible()) {
      EXPECT_NE(b->text(), QStringLiteral("STOP"));
    }
  }
  QTest::mouseClick(play, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 2000));
  EXPECT_EQ(play->fill(), labs::kGreen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == -1; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StopDesign,
                         ::testing::Values(StopCase{"Buzzer", KBRIO_LABBUZZER},
                                           StopCase{"Led", KBRIO_LABLED},
                                           StopCase{"ProgrammedCar", KBRIO_LABPROG}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lit row is told to screen readers too: its description says it plays, and only its own.
TEST(PlayProgress, ThePlayingRowIsToldToScreenReaders) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Dois");
  r.addEvent(f, 1, {{"BuzTime", 300}}, "Beep (300ms, 535Hz)");
  r.addEvent(f, 2, {{"BuzTime", 300}}, "Beep (300ms, 535Hz)");
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  EXPECT_EQ(accessibleDescription(r, 0), "Beep (300ms, 535Hz)");
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  EXPECT_EQ(accessibleDescription(r, 0), "Beep (300ms, 535Hz), tocando");
  EXPECT_EQ(accessibleDescription(r, 1), "Beep (300ms, 535Hz)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 1; }, 2000));
  EXPECT_EQ(accessibleDescription(r, 0), "Beep (300ms, 535Hz)");
  EXPECT_EQ(accessibleDescription(r, 1), "Beep (300ms, 535Hz), tocando");
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 2000));
  EXPECT_EQ(accessibleDescription(r, 1), "Beep (300ms, 535Hz)");
}

// The run lights its step by the event's id: an event brought back by "Desfazer" while the car
// drives moves the rows under the run, and the lit row moves with the step's event.
TEST(PlayProgress, CarRunLightsItsStepsEventWhenRowsMoveUnderIt) {
  LabRig r;  // scaled: 86 ms units
  const int f = r.addFile(KBRIO_LABPROG, "Desfeito");
  r.addEvent(f, 1, {{"PgCarMov", 2}, {"PgCarTime", 1}}, "A");
  const int b = r.addEvent(f, 2, {{"PgCarMov", 1}, {"PgCarTime", 10}}, "B");
  const int c = r.addEvent(f, 3, {{"PgCarMov", 5}, {"PgCarTime", 10}}, "C");
  r.open(KBRIO_LABPROG);
  r.linkUp();
  r.clickRowButton(0, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 2; }, 2000));
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 0; }, 2000));
  QTest::mouseClick(r.eventsPage->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  ASSERT_EQ(LabRig::count(r.events()), 3);
  auto idOfRow = [&](int row) {
    return r.events()->model()->index(row, 0).data(labs::EventListModel::IdRole).toLongLong();
  };
  EXPECT_EQ(playingRow(r), 1);
  EXPECT_EQ(idOfRow(1), b);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingRow(r) == 2; }, 3000));
  EXPECT_EQ(idOfRow(2), c);
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.W("BtEvtAdd")->isEnabled(); }, 2000));
  EXPECT_EQ(playingRow(r), -1);
}
