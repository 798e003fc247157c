// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "car/CarRig.h"
#include "car/PadButton.h"

using namespace kubrio;
using namespace std::chrono_literals;
using Seq = std::vector<std::string>;
using test::CarRig;
using test::kNoKit;

namespace {

// What arrived from the first frame that is not a stop packet on.
Seq from(const Seq& seq) {
  // The stop packet carries both slider values, so this filter fits only tests that leave them at
  // 100. A record holding nothing but stop packets gives an empty sequence.
  auto it = std::find_if(seq.begin(), seq.end(), [](auto& s) { return s != "drive 0 100 100"; });
  return Seq(it, seq.end());
}

void keyDown(CarRig& r, Qt::Key key, const QString& text) { r.keyDown(key, text); }

// Explorer started with the link up, past the start switch's re-arms: stop packets stream.
void startedExplorer(CarRig& r) {
  r.linkUp();
  r.menu(0);
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop"}));
  r.sw("SwCarStart")->click();
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop", "mode 2", "drive 0 100 100"}));
  // Also empties the record, so the tests that call this see stop packets and the frames they
  // cause themselves, without the announcement or "mode 2".
  r.settle(3 * r.timing.startRearm);
}

// Waits until `n` stop packets arrived after the last frame `mark`.
bool stopsResumeAfter(CarRig& r, const std::string& mark, int n,
                      const std::string& stop = "drive 0 100 100") {
  // For a mark of "drive 2 100 100" and n = 2 this waits for that frame and then two stop packets.
  // Callers that moved a slider must pass their own stop text, because the slider values are part
  // of it.
  Seq want{mark};
  for (int i = 0; i < n; ++i) want.push_back(stop);
  return r.waitInOrder(want);
}

// The pad button that shows the held number key, or none.
const char* litButton(CarRig& r) {
  // Returns the first lit button in this order, or an empty string and never null, so the result
  // can go straight into EXPECT_STREQ.
  for (const char* name : {"BtFreEsq", "BtFrente", "BtFreDir", "BtTrasEsq", "BtTras", "BtTrasDir"})
    if (r.W<car::PadButton>(name)->shownPressed()) return name;
  return "";
}

// One key press: what was held before it, what the pad shows after it, and the result expected
// from keyDown.
struct KeyCase {
  Qt::Key key;
  const char* text;
  const char* before;  // the number key held before, or none
  const char* after;   // the button that shows the held key afterwards
  // True only for the keys 1 to 6. A key that lets go of the movement and a key that is ignored
  // both give false; `after` tells them apart.
  bool drives;
};

TEST(CarKeys, KeypadTable) {
  // Three groups: the digits 1 to 6 drive, other characters such as "0" or a space let go of the
  // held key, and keys without a printable character leave it held. Escape belongs to the last
  // group although its event carries text.
  const KeyCase cases[] = {
      {Qt::Key_5, "5", "", "BtFrente", true},
      {Qt::Key_2, "2", "", "BtTras", true},
      {Qt::Key_6, "6", "", "BtFreDir", true},
      {Qt::Key_4, "4", "", "BtFreEsq", true},
      {Qt::Key_3, "3", "", "BtTrasDir", true},
      {Qt::Key_1, "1", "", "BtTrasEsq", true},
      {Qt::Key_0, "0", "5", "", false},
      {Qt::Key_7, "7", "5", "", false},
      {Qt::Key_A, "a", "5", "", false},
      {Qt::Key_Space, " ", "5", "", false},
      {Qt::Key_Right, "", "5", "BtFrente", false},
      {Qt::Key_Shift, "", "4", "BtFreEsq", false},
      {Qt::Key_F5, "", "2", "BtTras", false},
      {Qt::Key_Escape, "\x1b", "6", "BtFreDir", false},
  };
  // No link and no started car: the lit button follows the held key alone. One rig serves all the
  // rows, so each must end with nothing held.
  CarRig r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Turns the digit into its Qt key code: '5' - '0' is 5, and Key_0 + 5 is Key_5.
    if (*c.before) r.keyDown(Qt::Key(Qt::Key_0 + (*c.before - '0')), QString::fromLatin1(c.before));
    EXPECT_EQ(r.keyDown(c.key, QString::fromLatin1(c.text)), c.drives);
    EXPECT_STREQ(litButton(r), c.after);
    r.keyUp();
    EXPECT_STREQ(litButton(r), "") << "any release ends keyboard driving";
  }
}

TEST(CarPad, ForwardHeldSendsOnePacketThenStopsResume) {
  CarRig r;
  startedExplorer(r);
  auto* fwd = r.W<QAbstractButton>("BtFrente");
  QTest::mousePress(fwd, Qt::LeftButton);
  EXPECT_TRUE(fwd->isDown());
  ASSERT_TRUE(r.waitInOrder({"drive 2 100 100"}));
  // Long enough for more packets to show up. A held movement is sent once, while the idle car's
  // stop packets are streamed.
  test::FrameReceiver::pump(150ms);
  EXPECT_EQ(from(r.Seq()), Seq{"drive 2 100 100"}) << "nothing more while held";

  QTest::mouseRelease(fwd, Qt::LeftButton);
  EXPECT_TRUE(stopsResumeAfter(r, "drive 2 100 100", 4));
}

TEST(CarPad, ForwardWinsOverBackwardLeft) {
  CarRig r;
  startedExplorer(r);
  keyDown(r, Qt::Key_1, QStringLiteral("1"));
  ASSERT_TRUE(r.waitInOrder({"drive 3 100 100"}));
  // The mouse button is added while key 1 stays held, so both ask for a movement and forward must
  // win.
  QTest::mousePress(r.W("BtFrente"), Qt::LeftButton);
  ASSERT_TRUE(r.waitInOrder({"drive 3 100 100", "drive 2 100 100"}));
  QTest::mouseRelease(r.W("BtFrente"), Qt::LeftButton);
  // Letting go of the button is not a stop: the movement is worked out again from what is still
  // held, and key 1 brings "drive 3" back.
  ASSERT_TRUE(r.waitInOrder({"drive 2 100 100", "drive 3 100 100"})) << "key 1 still down";
}

TEST(CarPad, KeyReleaseStopsWhileAnotherKeyIsHeld) {
  CarRig r;
  startedExplorer(r);
  keyDown(r, Qt::Key_5, QStringLiteral("5"));
  ASSERT_TRUE(r.waitInOrder({"drive 2 100 100"}));
  keyDown(r, Qt::Key_Right, QString());  // an arrow: no change
  test::FrameReceiver::pump(60ms);
  EXPECT_EQ(from(r.Seq()), Seq{"drive 2 100 100"});
  // A release ends keyboard driving whichever key it belongs to, so the car stops rather than
  // going on after a release that was mixed up.
  r.keyUp();  // the arrow's release, "5" still down
  EXPECT_TRUE(stopsResumeAfter(r, "drive 2 100 100", 3));
}

// The pad works without a mouse and tells a screen reader what each button does.
TEST(CarPad, ButtonsAreNamedAndDriveFromTheKeyboard) {
  struct Case {
    const char* button;
    const char* name;
    const char* key;
    const char* drive;
  };
  // The first number of the packet is the movement, and each button has its own; the other two
  // stay at 100 because no slider is moved.
  const Case cases[] = {
      {"BtFreEsq", "Frente à esquerda", "Tecla 4", "drive 5 100 100"},
      {"BtFrente", "Frente", "Tecla 5", "drive 2 100 100"},
      {"BtFreDir", "Frente à direita", "Tecla 6", "drive 6 100 100"},
      {"BtTrasEsq", "Trás à esquerda", "Tecla 1", "drive 3 100 100"},
      {"BtTras", "Trás", "Tecla 2", "drive 1 100 100"},
      {"BtTrasDir", "Trás à direita", "Tecla 3", "drive 4 100 100"},
  };
  CarRig r;
  startedExplorer(r);
  for (const Case& c : cases) {
    QWidget* b = r.W(c.button);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.button;
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(c.key)) << c.button;
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << c.button;
    // Sent to the button itself, which treats Space as a press. The same key sent through the
    // rig's keyDown would let go of the movement instead.
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_TRUE(r.waitInOrder({c.drive})) << c.button;
    QTest::keyRelease(b, Qt::Key_Space);
    // Waits for the stops before the next row, so the next button starts from an idle car.
    EXPECT_TRUE(stopsResumeAfter(r, c.drive, 2)) << c.button;
  }
}

TEST(CarPad, SlidersGoIntoThePacket) {
  CarRig r;
  startedExplorer(r);
  auto* curve = r.W<QSlider>("TrackBarCurve");
  auto* speed = r.W<QSlider>("TrackBarSpeed");
  EXPECT_EQ(curve->accessibleName(), QStringLiteral("Curva"));
  EXPECT_EQ(speed->accessibleName(), QStringLiteral("Velocidade"));
  // End takes a slider to its maximum and Home to its minimum, here 200 and 1. In the packet the
  // speed comes before the curve, hence "drive 0 1 200".
  QTest::keyClick(curve, Qt::Key_End);
  QTest::keyClick(speed, Qt::Key_Home);
  ASSERT_TRUE(r.waitInOrder({"drive 0 1 200", "drive 0 1 200"}));
  EXPECT_EQ(r.W<QLabel>("LbCurveVal")->text(), QStringLiteral("200"));
  EXPECT_EQ(r.W<QLabel>("LbSpeedVal")->text(), QStringLiteral("1"));

  // A held movement is sent again when a slider changes.
  QTest::mousePress(r.W("BtTras"), Qt::LeftButton);
  ASSERT_TRUE(r.waitInOrder({"drive 1 1 200"}));
  // One page step lowers the curve from 200 to 190, and the held backward movement goes out again
  // with the new value.
  QTest::keyClick(curve, Qt::Key_PageDown);
  ASSERT_TRUE(r.waitInOrder({"drive 1 1 200", "drive 1 1 190"}));
  QTest::mouseRelease(r.W("BtTras"), Qt::LeftButton);
}

TEST(CarPad, MotionViewGivesWayToThePadOnceStarted) {
  CarRig r;
  r.linkUp();
  r.menu(0);
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop"}));
  // The switch is on for the keypad, so this click turns it off and brings up the motion view.
  r.sw("SwTouch")->click();
  EXPECT_EQ(r.text("LbTouch"), QStringLiteral("Movimento"));
  EXPECT_TRUE(r.shown("GPLAcel"));
  EXPECT_FALSE(r.shown("LytTouchMain"));

  r.sw("SwCarStart")->click();
  // The switch does not come back within the click itself, so the event loop has to run until it
  // does.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sw("SwTouch")->isChecked(); }, 5000));
  EXPECT_FALSE(r.sw("SwTouch")->isEnabled());
  EXPECT_EQ(r.text("LbTouch"), QStringLiteral("Teclado"));
  EXPECT_TRUE(r.shown("LytTouchMain"));
  EXPECT_FALSE(r.shown("GPLAcel"));
}

// A follower is entered driving by hand: with the kit away the view switch stays free, and the
// moment the link comes up the pad drives, so the motion view gives way.
TEST(CarPad, MotionViewGivesWayWhenTheLinkComesUpWhileDrivingByHand) {
  CarRig r;
  r.menu(3);
  // The test means something only if the follower is already driven by hand here; no start click
  // is made anywhere in it.
  ASSERT_EQ(r.page->controller()->mode(), car::MCAR_MODE_MANUAL);
  ASSERT_TRUE(r.sw("SwTouch")->isEnabled());
  r.sw("SwTouch")->click();
  EXPECT_EQ(r.text("LbTouch"), QStringLiteral("Movimento"));

  r.linkUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.sw("SwTouch")->isChecked(); }, 5000));
  EXPECT_FALSE(r.sw("SwTouch")->isEnabled());
  EXPECT_EQ(r.text("LbTouch"), QStringLiteral("Teclado"));
  EXPECT_TRUE(r.shown("LytTouchMain"));
}

TEST(CarPad, NetworkLostWhileDrivingThenBack) {
  CarRig r;
  startedExplorer(r);
  QTest::mousePress(r.W("BtFrente"), Qt::LeftButton);
  ASSERT_TRUE(r.waitInOrder({"drive 2 100 100"}));
  r.linkDown();
  // Empties the record after the link is gone, so the count below covers only the time without a
  // link.
  r.settle(50ms);
  QTest::keyClick(r.W("TrackBarCurve"), Qt::Key_End);  // arms a packet while the link is down
  test::FrameReceiver::pump(60ms);
  EXPECT_EQ(r.rx.count(), 0u);

  r.linkUp();
  ASSERT_TRUE(r.rx.waitFor(1));
  test::FrameReceiver::pump(60ms);
  // A single packet with the movement still held and the curve of 200 set while the link was down.
  // An announcement or a repeat would break the equality.
  EXPECT_EQ(r.Seq(), Seq{"drive 2 100 200"}) << "the pending packet, no new announcement";
  QTest::mouseRelease(r.W("BtFrente"), Qt::LeftButton);
  // The curve stays at 200 after the reconnection, so the stop packet to look for is no longer the
  // default one.
  EXPECT_TRUE(stopsResumeAfter(r, "drive 2 100 200", 3, "drive 0 100 200"));
}

TEST(CarStart, WithoutKitShowsTheMessageOnceAndTurnsBackOff) {
  CarRig r;
  r.menu(0);
  auto* start = r.sw("SwCarStart");
  start->click();
  EXPECT_EQ(r.messages, std::vector<QString>{kNoKit});
  EXPECT_TRUE(start->isChecked()) << "still on until the delay has passed";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !start->isChecked(); }, 5000));
  // Leaves time for a second message or a late frame, which the two counts below would catch.
  test::FrameReceiver::pump(2 * r.timing.startRearm);
  EXPECT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.rx.count(), 0u);
  EXPECT_EQ(r.page->controller()->mode(), car::MCAR_MODE_STOP);
  EXPECT_EQ(r.text("LbCarStart"), QStringLiteral("Desativado"));
  // No packet may be left pending, or it would go out as soon as a kit connects although the car
  // was never started.
  EXPECT_FALSE(r.session.driveDue());
}

// The link returning before the delay ends: a start made with the kit is not undone.
TEST(CarStart, PendingResetDoesNotUndoALaterStart) {
  CarRig r;
  r.menu(0);
  auto* start = r.sw("SwCarStart");
  start->click();
  // Turned off ahead of the delayed reset, which is still pending when the link comes up and the
  // switch is turned on again.
  start->setChecked(false);
  r.linkUp();
  start->click();
  // Runs past the moment of the pending reset. The switch must still be on, and the one message is
  // that of the first click.
  test::FrameReceiver::pump(3 * r.timing.startRearm);
  EXPECT_TRUE(start->isChecked());
  EXPECT_EQ(r.messages.size(), 1u);
}

TEST(CarStartTrueTime, SwitchTurnsOffAboutHalfASecondAfterTheBox) {
  CarRig r(link::Timing{});
  r.menu(0);
  auto* start = r.sw("SwCarStart");
  start->click();  // the recorded box closes at once
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !start->isChecked(); }, 3000));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - closed)
                      .count();
  // Around the expected 500 ms this leaves 20 ms below and 300 ms above for a busy machine.
  EXPECT_GE(ms, 480);
  EXPECT_LE(ms, 800);
}

}  // namespace
