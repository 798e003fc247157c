// SPDX-License-Identifier: GPL-3.0-or-later
// The lab player: value tables, and playing buzzer and LED labs through the real screen with
// frames checked on a loopback receiver.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

TEST(LabTables, NotesColoursAndLabels) {
  struct {
    int note;
    uint16_t hz;
  } notes[] = {{0, 535}, {11, 990}, {12, 1060}, {23, 1970}, {-1, 535}, {24, 1970}, {1000, 1970}};
  for (auto c : notes) EXPECT_EQ(labs::LabPlayer::noteFrequency(c.note), c.hz) << c.note;
  EXPECT_EQ(labs::LabPlayer::noteText(0), "535Hz");

  struct {
    int idx;
    uint8_t device;
  } leds[] = {{0, 3}, {1, 5}, {2, 4}, {3, 3}, {-1, 3}};
  for (auto c : leds) EXPECT_EQ(labs::LabPlayer::ledDevice(c.idx), c.device) << c.idx;

  struct {
    int code;
    const char* label;
  } blinks[] = {{0, "OFF"},    {1, "0,5Hz"},   {3, "1,5Hz"}, {9, "4,5Hz"}, {10, "5,0Hz"},
                {12, "7,0Hz"}, {15, "10,0Hz"}, {16, "ON"},   {200, "ON"}};
  QLocale::setDefault(QLocale(QLocale::English));  // the separator must not follow the locale
  for (auto c : blinks) EXPECT_EQ(labs::LabPlayer::blinkText(c.code), c.label) << c.code;
  QLocale::setDefault(QLocale::system());
}

// An event as the kit receives it, by lab kind: id from its order, the device, time, frequency.
TEST(LabTables, EventPayloadsByKind) {
  store::LabEvent e;
  e.order = 3;
  e.buzzerNote = 23;
  e.buzzerTimeMs = 500;
  e.ledColor = 2;
  e.ledBlink = 12;
  e.ledTimeMs = 750;
  struct {
    int kind;
    const char* bytes;
  } cases[] = {{KBRIO_LABBUZZER, "evt 3 2 0 500 1970"}, {KBRIO_LABLED, "evt 3 4 0 750 12"}};
  for (auto c : cases) {
    const link::LabEventPayload p = labs::LabPlayer::payloadOf(c.kind, e);
    link::Frame f{};
    ASSERT_TRUE(link::buildFrame(link::CMD_LAB, link::LAB_SUB_EVENT, p.toBytes().data(), 7, f));
    EXPECT_EQ(test::describe(std::vector<uint8_t>(f.begin(), f.end())), c.bytes) << c.kind;
  }
}

TEST(LabTables, TimeoutCheckCountsWholeMilliseconds) {
  using C = labs::LabPlayer::Clock;
  const auto t0 = C::now();
  EXPECT_FALSE(labs::LabPlayer::timedOut(t0, 1500, t0 + std::chrono::milliseconds(1499)));
  EXPECT_TRUE(labs::LabPlayer::timedOut(t0, 1500, t0 + std::chrono::milliseconds(1500)));
  EXPECT_TRUE(labs::LabPlayer::timedOut(t0, 0, t0));
}

// A buzzer file with events of 500 ms and 1000 ms, opened on the events page.
static void buzzerLab(LabRig& r) {
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 500}, {"BuzFreq", 0}});
  r.addEvent(f, 2, {{"BuzTime", 1000}, {"BuzFreq", 23}});
  r.open(KBRIO_LABBUZZER);
}

// True time: the stop follows 1.5 s after the start frame.
TEST(LabPlayer, PlayOnceSendsEventsStartAndStopAfterTheirTime) {
  LabRig r(link::Timing{});
  buzzerLab(r);
  r.linkUp();
  auto* play = r.W<labs::RectButton>("RctLabPlayOnce");
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  EXPECT_EQ(play->fill(), labs::kRed);
  EXPECT_FALSE(r.W("RctLabPlayLoop")->isEnabled());
  ASSERT_TRUE(r.waitFrames(3));
  EXPECT_EQ(r.Seq(),
            (std::vector<std::string>{"evt 1 2 0 500 535", "evt 2 2 0 1000 1970", "play 2"}));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  ASSERT_TRUE(r.waitFrames(4, std::chrono::seconds(4)));
  const auto frames = r.rx.frames();
  std::vector<test::FrameReceiver::Received> lab;
  for (auto& f : frames)
    if (f.cmd() == link::CMD_LAB) lab.push_back(f);
  ASSERT_EQ(lab.size(), 4u);
  EXPECT_EQ(test::describe(lab[3].bytes), "stop 1");
  const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(lab[3].at - lab[2].at);
  // From the start frame: its 100 ms pause, then 1500 ms, then the next tick.
  EXPECT_GE(gap.count(), 1500 + 100);
  EXPECT_LE(gap.count(), 1500 + 100 + 150);
  EXPECT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 1000));
  EXPECT_EQ(play->fill(), labs::kGreen);
  EXPECT_TRUE(r.W("RctLabPlayLoop")->isEnabled());
}

TEST(LabPlayer, LoopModePlaysUntilStop) {
  LabRig r;
  buzzerLab(r);
  r.linkUp();
  QTest::mouseClick(r.W("RctLabPlayLoop"), Qt::LeftButton);
  EXPECT_EQ(r.label("LbLabPlayLoop"), "LOOP ON");
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(r.waitFrames(3));
  EXPECT_EQ(r.Seq().back(), "play 3");
  test::FrameReceiver::pump(std::chrono::milliseconds(2000));  // past 1.5 s: still playing
  EXPECT_EQ(r.Seq().size(), 3u);
  EXPECT_EQ(r.label("LbLabPlayOnce"), "STOP");
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(r.waitFrames(4));
  EXPECT_EQ(r.Seq().back(), "stop 1");
  EXPECT_EQ(r.label("LbLabPlayOnce"), "PLAY");
}

TEST(LabPlayer, AllZeroDurationsFallBackOnTheStartingTick) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABLED, "Zero");
  r.addEvent(f, 1, {{"LedTime", 0}, {"LedColor", 2}, {"LedFreq", 12}});
  r.open(KBRIO_LABLED);
  r.linkUp();
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(r.waitFrames(3));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"evt 1 4 0 0 12", "play 2", "stop 1"}));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "PLAY");
  EXPECT_EQ(r.player()->mode(), labs::MLAB_MODE_STOP);
}

TEST(LabPlayer, SingleEventPlayOfTheThirdRow) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Tres");
  for (int i = 1; i <= 3; ++i) r.addEvent(f, i, {{"BuzTime", 100 * i}, {"BuzFreq", i}});
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  r.clickRowButton(2, "BtEvtPlay");
  ASSERT_TRUE(r.waitFrames(2));
  test::FrameReceiver::pump(std::chrono::milliseconds(300));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"evt 3 2 0 300 640", "play 2"}));
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isEnabled());
}

TEST(LabPlayer, WithoutTheLinkNothingIsSent) {
  LabRig r;
  buzzerLab(r);
  QTest::mouseClick(r.W<QAbstractButton>("RctLabPlayOnce"), Qt::LeftButton);
  r.clickRowButton(0, "BtEvtPlay");
  for (int i = 0; i < 3; ++i) r.loop.controlLoopTick();  // ticks, but not on the kit's network
  test::FrameReceiver::pump(std::chrono::milliseconds(300));
  EXPECT_TRUE(r.rx.frames().empty());
  EXPECT_EQ(r.messages, (std::vector<QString>(2, "Conecte-se em seu Kubrio primeiro!")));
  EXPECT_EQ(r.label("LbLabPlayOnce"), "PLAY");
}

// Losing the network mid-send: no more event frames, but start and stop still go.
TEST(LabPlayer, NetworkLostDuringTheSendKeepsStartAndStop) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Perda");
  for (int i = 1; i <= 3; ++i) r.addEvent(f, i, {{"BuzTime", 100}});
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  r.player()->playOnce();
  // Gone before the tick that sends the events: seen on the monitor's thread, so the loop has not
  // been stopped yet.
  r.session.setLinkState(link::LinkState::Down);
  r.session.updateActivity();
  r.session.updateActivity();
  ASSERT_TRUE(r.waitFrames(2));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"play 2", "stop 1"}));
}
