// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include "car/CarRig.h"

using namespace kubrio;
using namespace std::chrono_literals;
using Seq = std::vector<std::string>;
using test::CarRig;
using test::kNoKit;

namespace {

// Turns a switch by the user's click (refused while its row is disabled).
void click(CarRig& r, const char* sw) { r.sw(sw)->click(); }

// Frames after the first occurrence of `mark` (mark included).
Seq from(const Seq& seq, const std::string& mark) {
  // A mark that never arrived gives an empty sequence, so the comparison in the calling test fails
  // on its contents and nothing is read past the end.
  auto it = std::find(seq.begin(), seq.end(), mark);
  return Seq(it, seq.end());
}

TEST(CarFrames, ExplorerEnteredAnnouncesAndStops) {
  CarRig r;
  r.linkUp();
  test::FrameReceiver::pump(50ms);
  EXPECT_EQ(r.rx.count(), 0u) << "nothing is sent on the menu";

  r.menu(0);
  ASSERT_TRUE(r.rx.waitFor(2));
  // The wait ends as soon as two frames are in. The extra 100 ms give an unwanted third frame time
  // to arrive before the exact comparison.
  test::FrameReceiver::pump(100ms);
  EXPECT_EQ(r.Seq(), (Seq{"ctx 1", "stop"})) << "no servo frames while the claw is off";
  EXPECT_EQ(r.session.activity, link::KBRIO_EXPLORADOR);
  EXPECT_TRUE(r.carBars);
  EXPECT_FALSE(r.menuVisible);
  EXPECT_TRUE(r.shown("LayoutAcel"));
  EXPECT_EQ(r.text("LbTouch"), QStringLiteral("Teclado"));
  for (const char* row : {"LytCarStart", "LytTouch", "LytCarGarra"})
    EXPECT_TRUE(r.shown(row)) << row;
  for (const char* row :
       {"LytInteliMode", "LytSenseEnable", "LytSenseMode", "LytSenseType", "LytLabMotSentido"})
    EXPECT_FALSE(r.shown(row)) << row;
  EXPECT_FALSE(r.W("LytCarGarra")->isEnabled()) << "claw only once started";
}

TEST(CarFrames, ExplorerStartThenClawWithInitialSliders) {
  CarRig r;
  r.linkUp();
  r.menu(0);
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop"}));
  // Emptied so that `first` below begins with the frames of the start click and not with the
  // entry's "ctx 1" and "stop".
  r.rx.clear();

  click(r, "SwCarStart");
  EXPECT_EQ(r.text("LbCarStart"), QStringLiteral("Ativado"));
  ASSERT_TRUE(r.waitInOrder({"drive 0 100 100", "mode 2", "drive 0 100 100"}));
  // The wait above accepts other frames in between, so the head of the record is compared on its
  // own: one drive packet leaves ahead of "mode 2" and the next one directly behind it.
  const Seq first = r.Seq();
  EXPECT_EQ(Seq(first.begin(), first.begin() + 3),
            (Seq{"drive 0 100 100", "mode 2", "drive 0 100 100"}));

  // Settling also empties the record. The check on `before` needs that, because the "mode 2" of
  // the start would otherwise be counted among the frames ahead of "mode 0".
  r.settle(3 * r.timing.startRearm);  // past both re-arms
  click(r, "SwCarGarra");
  ASSERT_TRUE(r.waitInOrder({"mode 0", "claw 90 200", "arm 90 90"}));
  test::FrameReceiver::pump(100ms);
  const Seq seq = r.Seq();
  // Comparing everything from "mode 0" to the end also shows that the drive stream has ceased: a
  // single drive packet after the claw came on would break the equality.
  EXPECT_EQ(from(seq, "mode 0"), (Seq{"mode 0", "claw 90 200", "arm 90 90"}));
  // Before it only the started car's drive stream, however many of its packets left before the
  // click's frames: a loaded machine lets more than one through.
  const Seq before(seq.begin(), std::find(seq.begin(), seq.end(), "mode 0"));
  // The count equals the size only if each frame in `before` is a stop packet; an empty `before`
  // passes as well, with 0 on both sides.
  EXPECT_EQ(std::count(before.begin(), before.end(), "drive 0 100 100"),
            static_cast<std::ptrdiff_t>(before.size()))
      << "nothing but drive packets before the claw";
  EXPECT_FALSE(r.shown("LayoutAcel"));
  EXPECT_TRUE(r.shown("LytCarExp"));
  EXPECT_FALSE(r.sw("SwTouch")->isEnabled());

  r.rx.clear();
  // The slider's value becomes the first number of the claw frame. The second is 90 here, where
  // the initial frame carried 200, and no arm frame goes along with it.
  r.W<QSlider>("TrackBarAF")->setValue(120);
  ASSERT_TRUE(r.rx.waitFor(1));
  test::FrameReceiver::pump(50ms);
  EXPECT_EQ(r.Seq(), (Seq{"claw 120 90"}));
}

// The claw switch survives leaving, so the second entry has to clear it itself and show the pad
// again. Otherwise the page would show the claw controls while the new controller drives by hand.
TEST(CarFrames, ClawLeftOnAndExplorerEnteredAgain) {
  CarRig r;
  r.linkUp();
  r.menu(0);
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop"}));
  click(r, "SwCarStart");
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "stop", "mode 2"}));
  click(r, "SwCarGarra");
  ASSERT_TRUE(r.waitInOrder({"mode 0", "arm 90 90"}));
  r.leave();
  ASSERT_TRUE(r.waitInOrder({"mode 0", "arm 90 90", "stop", "ctx 0"}));
  ASSERT_TRUE(r.sw("SwCarGarra")->isChecked()) << "leaving does not touch the claw switch";

  // Waiting for quiet also empties the record, so the modes compared below belong to the second
  // visit alone.
  ASSERT_TRUE(r.quiet());
  r.menu(0);
  ASSERT_TRUE(r.waitInOrder({"ctx 1", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  // The drive packets awaited just above are not part of what modes() returns. The second visit
  // gets "mode 2" without a click on the start switch and, unlike the first, sends no "stop" after
  // "ctx 1".
  EXPECT_EQ(r.modes(), (Seq{"ctx 1", "mode 2"})) << "the new controller starts in manual mode";
  EXPECT_FALSE(r.sw("SwCarGarra")->isChecked());
  EXPECT_TRUE(r.shown("LayoutAcel"));
  EXPECT_FALSE(r.shown("LytCarExp"));
}

TEST(CarFrames, IntelligentOnThenStartOff) {
  CarRig r;
  r.linkUp();
  r.menu(1);
  EXPECT_TRUE(r.shown("LytInteliMode"));
  ASSERT_TRUE(r.waitInOrder({"ctx 2", "stop"}));
  click(r, "SwCarStart");
  ASSERT_TRUE(r.waitInOrder({"ctx 2", "stop", "mode 2"}));
  // Moved away from 100 first, so that the value read after the mode switch proves a reset and not
  // merely an untouched slider.
  r.W<QSlider>("TrackBarSpeed")->setValue(40);

  click(r, "SwInteliMode");
  EXPECT_EQ(r.W<QSlider>("TrackBarSpeed")->value(), 100);
  EXPECT_EQ(r.text("LbInteliMode"), QStringLiteral("Modo inteligente"));
  EXPECT_FALSE(r.W("LayoutAcel")->isEnabled());
  ASSERT_TRUE(r.waitInOrder({"mode 9"}));

  // Turning the start switch off takes the mode switch with it. The list of modes below goes from
  // "mode 9" straight to "stop", so no "mode 2" may reach the kit on the way.
  click(r, "SwCarStart");
  ASSERT_TRUE(r.waitInOrder({"mode 9", "stop"}));
  test::FrameReceiver::pump(50ms);
  EXPECT_EQ(r.modes(), (Seq{"ctx 2", "stop", "mode 2", "mode 9", "stop"}));
  EXPECT_FALSE(r.sw("SwInteliMode")->isChecked());
  EXPECT_EQ(r.text("LbInteliMode"), QStringLiteral("Modo manual"));
  EXPECT_EQ(r.text("LbCarStart"), QStringLiteral("Desativado"));
}

// Sumo announces the same "ctx 2" as the intelligent activity, but the row with the mode switch is
// hidden, so starting leads to plain "mode 2" and a stream of stop packets.
TEST(CarFrames, SumoIsManualDrivingInTheIntelligentContext) {
  CarRig r;
  r.linkUp();
  r.menu(2);
  for (const char* row : {"LytCarStart", "LytTouch"}) EXPECT_TRUE(r.shown(row)) << row;
  for (const char* row : {"LytCarGarra", "LytInteliMode", "LytSenseEnable", "LytLabMotSentido"})
    EXPECT_FALSE(r.shown(row)) << row;
  ASSERT_TRUE(r.waitInOrder({"ctx 2", "stop"}));
  click(r, "SwCarStart");
  ASSERT_TRUE(r.waitInOrder(
      {"ctx 2", "stop", "drive 0 100 100", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  EXPECT_EQ(r.modes(), (Seq{"ctx 2", "stop", "mode 2"}));
}

// Follower switches, as the user sets them after the start, and the mode the kit receives.
struct FollowCase {
  const char* name;
  // Also used as the menu index when the test enters the activity.
  int kind;  // 3 line, 4 light
  bool reject;
  // Set only in light cases, since the row with the type switch is hidden for the line follower.
  bool dual;
  // Line modes are 3, plus 1 when rejecting. Light modes are 5, plus 1 when rejecting and plus 2
  // when dual, so rejecting with the dual sensor gives 5 + 1 + 2 = 8.
  int mode;
  const char* modeText;
};

class Followers : public testing::TestWithParam<FollowCase> {};

TEST_P(Followers, SensorOnSendsTheModeOfTheSwitches) {
  const auto c = GetParam();
  const bool light = c.kind == 4;
  CarRig r;
  r.linkUp();
  r.menu(c.kind);
  // A follower is driven by hand from the moment it is entered: "mode 2" and stop packets arrive
  // before the start switch has been touched, with no "stop" after the announcement.
  ASSERT_TRUE(r.waitInOrder({"ctx 3", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  EXPECT_EQ(r.modes(), (Seq{"ctx 3", "mode 2"}));
  EXPECT_EQ(r.text("LbSenseEnable"), QStringLiteral("Sensor OFF"));
  EXPECT_EQ(r.text("LbSenseMode"),
            light ? QStringLiteral("Segue luz") : QStringLiteral("Segue linha"));
  EXPECT_EQ(r.text("LbSenseType"), QStringLiteral("Simples"));
  EXPECT_EQ(r.shown("LytSenseType"), light);

  click(r, "SwCarStart");
  // Both switches are set while the sensor is still off, so their choice has to be remembered and
  // sent when the sensor comes on.
  if (c.reject) click(r, "SwSenseMode");
  if (c.dual) click(r, "SwSenseType");
  click(r, "SwSenseEnable");
  EXPECT_EQ(r.text("LbSenseEnable"), QStringLiteral("Sensor ON"));
  EXPECT_EQ(r.text("LbSenseMode"), QString::fromUtf8(c.modeText));
  EXPECT_FALSE(r.W("LytTouch")->isEnabled());
  EXPECT_FALSE(r.W("LayoutAcel")->isEnabled());
  const std::string mode = "mode " + std::to_string(c.mode);
  ASSERT_TRUE(r.waitInOrder({mode}));
  // For the light case that rejects with the dual sensor this is exactly "ctx 3", "mode 2", "mode
  // 8": the start, mode and type clicks before it add no second "mode 2".
  EXPECT_EQ(r.modes(), (Seq{"ctx 3", "mode 2", mode})) << "switches while off only re-select 2";

  // Switching the sensor off hands the car back to the pad: "mode 2" again, stop packets resume,
  // and the pad is enabled.
  click(r, "SwSenseEnable");
  ASSERT_TRUE(r.waitInOrder({mode, "mode 2", "drive 0 100 100"}));
  EXPECT_TRUE(r.W("LayoutAcel")->isEnabled());
}

// The name in each row becomes the suffix of the test name, so it must be unique and made of
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    car, Followers,
    testing::Values(FollowCase{"LineFollows", 3, false, false, 3, "Segue linha"},
                    FollowCase{"LineRejects", 3, true, false, 4, "Rejeita linha"},
                    FollowCase{"LightFollowsSingle", 4, false, false, 5, "Segue luz"},
                    FollowCase{"LightRejectsSingle", 4, true, false, 6, "Rejeita luz"},
                    FollowCase{"LightFollowsDual", 4, false, true, 7, "Segue luz"},
                    FollowCase{"LightRejectsDual", 4, true, true, 8, "Rejeita luz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarFrames, FollowerChangesWhileSensingAndStartOff) {
  CarRig r;
  r.linkUp();
  r.menu(4);
  click(r, "SwCarStart");
  click(r, "SwSenseEnable");
  ASSERT_TRUE(r.waitInOrder({"mode 5"}));
  // With the sensor on, each click sends its mode at once. Starting from 5, dual gives 7,
  // rejecting gives 8, and going back to single gives 6.
  click(r, "SwSenseType");
  ASSERT_TRUE(r.waitInOrder({"mode 5", "mode 7"}));
  click(r, "SwSenseMode");
  ASSERT_TRUE(r.waitInOrder({"mode 7", "mode 8"}));
  click(r, "SwSenseType");
  ASSERT_TRUE(r.waitInOrder({"mode 8", "mode 6"}));

  click(r, "SwCarStart");  // sensor switch goes off (2) and the start handler sets 1
  ASSERT_TRUE(r.waitInOrder({"mode 6", "stop"}));
  test::FrameReceiver::pump(50ms);
  // The switch's own return to manual must not show: "mode 2" between these two frames would mean
  // the kit was told to drive by hand before being stopped.
  EXPECT_EQ(from(r.modes(), "mode 6"), (Seq{"mode 6", "stop"}));
  EXPECT_EQ(r.text("LbSenseEnable"), QStringLiteral("Sensor OFF"));
  EXPECT_FALSE(r.sw("SwSenseEnable")->isChecked());

  // Entered again: the switches come back off with their first texts, and follow-single.
  r.leave();
  r.menu(4);
  // The first visit left this switch on, while the type switch had already been put back by its
  // second click. This check and the mode text are therefore the ones that prove a reset.
  EXPECT_FALSE(r.sw("SwSenseMode")->isChecked());
  EXPECT_FALSE(r.sw("SwSenseType")->isChecked());
  EXPECT_EQ(r.text("LbSenseType"), QStringLiteral("Simples"));
  EXPECT_EQ(r.text("LbSenseMode"), QStringLiteral("Segue luz"));
  // Empties the record; otherwise the "mode 5" awaited below would already be found among the
  // frames of the first visit.
  r.settle(30ms);
  click(r, "SwCarStart");
  click(r, "SwSenseEnable");
  ASSERT_TRUE(r.waitInOrder({"mode 5"}));
}

// Leaving with the link up: the stop reaches the kit before the menu is announced; a car
// already stopped sends only the announcement.
struct LeaveCase {
  // Index of the menu item, which also picks the name in leaveCaseName, so it must stay within 0
  // to 5 unless kItems grows with it.
  int item;
  bool started;
};

class Leaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, StopBeforeTheMenuAnnouncement) {
  CarRig r;
  r.linkUp();
  r.menu(GetParam().item);
  if (GetParam().started) click(r, "SwCarStart");
  // Waits for the frame that marks the state to leave from: "mode 2" once started, "stop" for a
  // car that was only entered.
  ASSERT_TRUE(r.waitInOrder({GetParam().started ? "mode 2" : "stop"}));
  // Empties the record, so that what is collected below is the leaving itself, plus drive packets
  // that were still on their way.
  r.settle(20ms);
  r.leave();
  ASSERT_TRUE(r.waitInOrder({"ctx 0"}));
  test::FrameReceiver::pump(100ms);
  Seq seq = r.Seq();
  while (!seq.empty() && seq.front() == "drive 0 100 100") seq.erase(seq.begin());
  // Only the last two frames are compared. The loop above strips stop packets with both sliders at
  // 100, but the motor lab's packets read "drive 2 50 0" and may stand before the stop.
  if (GetParam().started) {
    ASSERT_GE(seq.size(), 2u);
    EXPECT_EQ(Seq(seq.end() - 2, seq.end()), (Seq{"stop", "ctx 0"}));
  } else {
    EXPECT_EQ(seq, Seq{"ctx 0"});
  }
  EXPECT_TRUE(r.menuVisible);
  EXPECT_FALSE(r.shown("LayoutAcel"));
  EXPECT_FALSE(r.shown("LytLabMotorVel"));
}

// "ExplorerStarted": the menu item's activity, and whether its car was started.
std::string leaveCaseName(const testing::TestParamInfo<LeaveCase>& info) {
  // The order must be that of the menu, because the case's item is used directly as the index.
  static const char* const kItems[] = {"Explorer",     "Intelligent",   "Sumo",
                                       "LineFollower", "LightFollower", "MotorLab"};
  return std::string(kItems[info.param.item]) + (info.param.started ? "Started" : "Stopped");
}

// The two followers have no stopped case: they enter in "mode 2" and send no "stop" that the test
// could wait for.
INSTANTIATE_TEST_SUITE_P(car, Leaving,
                         testing::Values(LeaveCase{0, true}, LeaveCase{0, false},
                                         LeaveCase{1, true}, LeaveCase{2, true}, LeaveCase{3, true},
                                         LeaveCase{4, true}, LeaveCase{5, true},
                                         LeaveCase{5, false}),
                         leaveCaseName);

TEST(CarFrames, MotorLabStartSpeedAndDirection) {
  CarRig r;
  r.linkUp();
  r.menu(5);
  ASSERT_TRUE(r.waitInOrder({"ctx 4", "stop"}));
  EXPECT_FALSE(r.carBars);
  EXPECT_FALSE(r.W("TrackBarVel")->isEnabled());
  EXPECT_EQ(r.text("LabelVelMotor"), QStringLiteral("50"));
  EXPECT_TRUE(r.shown("LytLabMotSentido"));
  EXPECT_FALSE(r.shown("LytTouch"));
  EXPECT_FALSE(r.shown("LayoutAcel"));

  // Direction toggled while stopped: nothing is sent.
  ASSERT_TRUE(r.quiet());
  // Two clicks put the direction back where it was, which is why the start below still sends
  // "drive 2".
  click(r, "SwLabMotSentido");
  click(r, "SwLabMotSentido");
  test::FrameReceiver::pump(60ms);
  EXPECT_EQ(r.rx.count(), 0u);

  click(r, "SwCarStart");
  EXPECT_TRUE(r.W("TrackBarVel")->isEnabled());
  ASSERT_TRUE(
      r.waitInOrder({"drive 0 50 0", "mode 2", "drive 2 50 0", "drive 2 50 0", "drive 2 50 0"}));
  // Goes past both re-arms. The exact comparison then shows that the motor lab sends three packets
  // and falls silent, where the explorer keeps streaming.
  test::FrameReceiver::pump(3 * r.timing.startRearm);
  EXPECT_EQ(r.Seq(),
            (Seq{"drive 0 50 0", "mode 2", "drive 2 50 0", "drive 2 50 0", "drive 2 50 0"}));

  r.rx.clear();
  r.W<QSlider>("TrackBarVel")->setValue(75);
  EXPECT_EQ(r.text("LabelVelMotor"), QStringLiteral("75"));
  ASSERT_TRUE(r.rx.waitFor(1));
  test::FrameReceiver::pump(60ms);
  EXPECT_EQ(r.Seq(), Seq{"drive 2 75 0"});

  r.rx.clear();
  // Only the first number changes, from 2 to 1; the speed of 75 stays.
  click(r, "SwLabMotSentido");
  EXPECT_EQ(r.text("LbLabMotSentido"), QStringLiteral("Sentido anti-horário"));
  ASSERT_TRUE(r.rx.waitFor(1));
  test::FrameReceiver::pump(60ms);
  EXPECT_EQ(r.Seq(), Seq{"drive 1 75 0"});

  r.W<QSlider>("TrackBarVel")->setValue(62);  // the motor speed moves in steps of 5
  // 62 is not a multiple of 5 and comes back as 60, while the 75 set earlier was one and stayed as
  // it was.
  EXPECT_EQ(r.W<QSlider>("TrackBarVel")->value(), 60);
}

TEST(CarFrames, MotorLabVisitStartsClockwiseWithTheSwitchOff) {
  CarRig r;
  r.linkUp();
  r.menu(5);
  ASSERT_TRUE(r.waitInOrder({"ctx 4", "stop"}));
  // Reverses the direction without starting, so the second visit has something to reset.
  click(r, "SwLabMotSentido");
  ASSERT_EQ(r.text("LbLabMotSentido"), QStringLiteral("Sentido anti-horário"));
  r.leave();
  ASSERT_TRUE(r.waitInOrder({"ctx 0"}));

  ASSERT_TRUE(r.quiet());
  r.menu(5);
  ASSERT_TRUE(r.waitInOrder({"ctx 4"}));
  EXPECT_FALSE(r.W<QAbstractButton>("SwLabMotSentido")->isChecked());
  EXPECT_EQ(r.text("LbLabMotSentido"), QStringLiteral("Sentido horário"));
  ASSERT_TRUE(r.quiet());
  click(r, "SwCarStart");
  // The first number, 2, shows that the direction was reset in what is sent and not just in the
  // switch and its label.
  ASSERT_TRUE(r.waitInOrder({"mode 2", "drive 2 50 0"}));
}

// True time: the drive packet is re-armed about 0.5 s and 1 s after the start switch.
TEST(CarFramesTrueTime, MotorLabReArmsAtHalfAndOneSecond) {
  CarRig r(link::Timing{});
  r.linkUp();
  r.menu(5);
  ASSERT_TRUE(r.waitInOrder({"ctx 4", "stop"}));
  ASSERT_TRUE(r.quiet());  // the stop frame's pause is over
  // Taken before the click, so every arrival time below counts from the start switch.
  const auto t0 = std::chrono::steady_clock::now();
  click(r, "SwCarStart");
  ASSERT_TRUE(r.waitInOrder({"drive 2 50 0", "drive 2 50 0", "drive 2 50 0"}, 3s));
  std::vector<long> at;
  for (const auto& f : r.rx.frames())
    if (test::describe(f.bytes) == "drive 2 50 0")
      at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(f.at - t0).count());
  // Must stop the test if it fails, since the three elements are read by index below.
  ASSERT_EQ(at.size(), 3u);
  // "drive 0 50 0" leaves at about 0 ms, "mode 2" at 100 and the first "drive 2 50 0" at 200. The
  // other two packets are the re-arms at 500 and 1000.
  EXPECT_NEAR(at[0], 200, 60) << "third frame after the switch, 100 ms apart";
  EXPECT_NEAR(at[1], 500, 80);
  EXPECT_NEAR(at[2], 1000, 80);
}

}  // namespace
