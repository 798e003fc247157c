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
void Click(CarRig& r, const char* sw) { r.Sw(sw)->click(); }

// Frames after the first occurrence of `mark` (mark included).
Seq From(const Seq& seq, const std::string& mark) {
  auto it = std::find(seq.begin(), seq.end(), mark);
  return Seq(it, seq.end());
}

int Count(const Seq& seq, const std::string& s) { return int(std::count(seq.begin(), seq.end(), s)); }

TEST(CarFrames, ExplorerEnteredAnnouncesAndStops) {
  CarRig r;
  r.LinkUp();
  test::FrameReceiver::Pump(50ms);
  EXPECT_EQ(r.rx.Count(), 0u) << "nothing is sent on the menu";

  r.Menu(0);
  ASSERT_TRUE(r.rx.WaitFor(2));
  test::FrameReceiver::Pump(100ms);
  EXPECT_EQ(r.Seq(), (Seq{"ctx 1", "stop"})) << "no servo frames while the claw is off";
  EXPECT_EQ(r.session.moduloAtivo, link::KBRIO_EXPLORADOR);
  EXPECT_TRUE(r.carBars);
  EXPECT_FALSE(r.menuVisible);
  EXPECT_TRUE(r.Shown("LayoutAcel"));
  EXPECT_EQ(r.Text("LbTouch"), QStringLiteral("Teclado"));
  for (const char* row : {"LytCarStart", "LytTouch", "LytCarGarra"}) EXPECT_TRUE(r.Shown(row)) << row;
  for (const char* row : {"LytInteliMode", "LytSenseEnable", "LytSenseMode", "LytSenseType",
                          "LytLabMotSentido"})
    EXPECT_FALSE(r.Shown(row)) << row;
  EXPECT_FALSE(r.W("LytCarGarra")->isEnabled()) << "claw only once started";
}

TEST(CarFrames, ExplorerStartThenClawWithInitialSliders) {
  CarRig r;
  r.LinkUp();
  r.Menu(0);
  ASSERT_TRUE(r.WaitInOrder({"ctx 1", "stop"}));
  r.rx.Clear();

  Click(r, "SwCarStart");
  EXPECT_EQ(r.Text("LbCarStart"), QStringLiteral("Ativado"));
  ASSERT_TRUE(r.WaitInOrder({"drive 0 100 100", "mode 2", "drive 0 100 100"}));
  const Seq first = r.Seq();
  EXPECT_EQ(Seq(first.begin(), first.begin() + 3),
            (Seq{"drive 0 100 100", "mode 2", "drive 0 100 100"}));

  r.Settle(3 * r.timing.startRearm);  // past both re-arms
  Click(r, "SwCarGarra");
  ASSERT_TRUE(r.WaitInOrder({"mode 0", "claw 90 200", "arm 90 90"}));
  test::FrameReceiver::Pump(100ms);
  const Seq seq = r.Seq();
  EXPECT_EQ(From(seq, "mode 0"), (Seq{"mode 0", "claw 90 200", "arm 90 90"}));
  EXPECT_LE(seq.size() - 3, 1u) << "at most the drive packet armed by the last manual tick";
  EXPECT_FALSE(r.Shown("LayoutAcel"));
  EXPECT_TRUE(r.Shown("LytCarExp"));
  EXPECT_FALSE(r.Sw("SwTouch")->isEnabled());

  r.rx.Clear();
  r.W<QSlider>("TrackBarAF")->setValue(120);
  ASSERT_TRUE(r.rx.WaitFor(1));
  test::FrameReceiver::Pump(50ms);
  EXPECT_EQ(r.Seq(), (Seq{"claw 120 90"}));
}

TEST(CarFrames, ClawLeftOnAndExplorerEnteredAgain) {
  CarRig r;
  r.LinkUp();
  r.Menu(0);
  ASSERT_TRUE(r.WaitInOrder({"ctx 1", "stop"}));
  Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder({"ctx 1", "stop", "mode 2"}));
  Click(r, "SwCarGarra");
  ASSERT_TRUE(r.WaitInOrder({"mode 0", "arm 90 90"}));
  r.Leave();
  ASSERT_TRUE(r.WaitInOrder({"mode 0", "arm 90 90", "stop", "ctx 0"}));
  ASSERT_TRUE(r.Sw("SwCarGarra")->isChecked()) << "leaving does not touch the claw switch";

  r.Settle(30ms);
  r.Menu(0);
  ASSERT_TRUE(r.WaitInOrder({"ctx 1", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  EXPECT_EQ(r.Modes(), (Seq{"ctx 1", "mode 2"})) << "the new controller starts in manual mode";
  EXPECT_FALSE(r.Sw("SwCarGarra")->isChecked());
  EXPECT_TRUE(r.Shown("LayoutAcel"));
  EXPECT_FALSE(r.Shown("LytCarExp"));
}

TEST(CarFrames, IntelligentOnThenStartOff) {
  CarRig r;
  r.LinkUp();
  r.Menu(1);
  EXPECT_TRUE(r.Shown("LytInteliMode"));
  ASSERT_TRUE(r.WaitInOrder({"ctx 2", "stop"}));
  Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder({"ctx 2", "stop", "mode 2"}));
  r.W<QSlider>("TrackBarSpeed")->setValue(40);

  Click(r, "SwInteliMode");
  EXPECT_EQ(r.W<QSlider>("TrackBarSpeed")->value(), 100);
  EXPECT_EQ(r.Text("LbInteliMode"), QStringLiteral("Modo inteligente"));
  EXPECT_FALSE(r.W("LayoutAcel")->isEnabled());
  ASSERT_TRUE(r.WaitInOrder({"mode 9"}));

  Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder({"mode 9", "stop"}));
  test::FrameReceiver::Pump(50ms);
  EXPECT_EQ(r.Modes(), (Seq{"ctx 2", "stop", "mode 2", "mode 9", "stop"}));
  EXPECT_FALSE(r.Sw("SwInteliMode")->isChecked());
  EXPECT_EQ(r.Text("LbInteliMode"), QStringLiteral("Modo manual"));
  EXPECT_EQ(r.Text("LbCarStart"), QStringLiteral("Desativado"));
}

TEST(CarFrames, SumoIsManualDrivingInTheIntelligentContext) {
  CarRig r;
  r.LinkUp();
  r.Menu(2);
  for (const char* row : {"LytCarStart", "LytTouch"}) EXPECT_TRUE(r.Shown(row)) << row;
  for (const char* row : {"LytCarGarra", "LytInteliMode", "LytSenseEnable", "LytLabMotSentido"})
    EXPECT_FALSE(r.Shown(row)) << row;
  ASSERT_TRUE(r.WaitInOrder({"ctx 2", "stop"}));
  Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder(
      {"ctx 2", "stop", "drive 0 100 100", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  EXPECT_EQ(r.Modes(), (Seq{"ctx 2", "stop", "mode 2"}));
}

// Follower switches, as the user sets them after the start, and the mode the kit receives.
struct FollowCase {
  int kind;  // 3 line, 4 light
  bool reject;
  bool dual;
  int mode;
  const char* modeText;
};

class Followers : public testing::TestWithParam<FollowCase> {};

TEST_P(Followers, SensorOnSendsTheModeOfTheSwitches) {
  const auto c = GetParam();
  const bool light = c.kind == 4;
  CarRig r;
  r.LinkUp();
  r.Menu(c.kind);
  ASSERT_TRUE(r.WaitInOrder({"ctx 3", "mode 2", "drive 0 100 100", "drive 0 100 100"}));
  EXPECT_EQ(r.Modes(), (Seq{"ctx 3", "mode 2"}));
  EXPECT_EQ(r.Text("LbSenseEnable"), QStringLiteral("Sensor OFF"));
  EXPECT_EQ(r.Text("LbSenseMode"), light ? QStringLiteral("Segue luz") : QStringLiteral("Segue linha"));
  EXPECT_EQ(r.Text("LbSenseType"), QStringLiteral("Simples"));
  EXPECT_EQ(r.Shown("LytSenseType"), light);

  Click(r, "SwCarStart");
  if (c.reject) Click(r, "SwSenseMode");
  if (c.dual) Click(r, "SwSenseType");
  Click(r, "SwSenseEnable");
  EXPECT_EQ(r.Text("LbSenseEnable"), QStringLiteral("Sensor ON"));
  EXPECT_EQ(r.Text("LbSenseMode"), QString::fromUtf8(c.modeText));
  EXPECT_FALSE(r.W("LytTouch")->isEnabled());
  EXPECT_FALSE(r.W("LayoutAcel")->isEnabled());
  const std::string mode = "mode " + std::to_string(c.mode);
  ASSERT_TRUE(r.WaitInOrder({mode}));
  EXPECT_EQ(r.Modes(), (Seq{"ctx 3", "mode 2", mode})) << "switches while off only re-select 2";

  Click(r, "SwSenseEnable");
  ASSERT_TRUE(r.WaitInOrder({mode, "mode 2", "drive 0 100 100"}));
  EXPECT_TRUE(r.W("LayoutAcel")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Car, Followers,
    testing::Values(FollowCase{3, false, false, 3, "Segue linha"},
                    FollowCase{3, true, false, 4, "Rejeita linha"},
                    FollowCase{4, false, false, 5, "Segue luz"},
                    FollowCase{4, true, false, 6, "Rejeita luz"},
                    FollowCase{4, false, true, 7, "Segue luz"},
                    FollowCase{4, true, true, 8, "Rejeita luz"}));

TEST(CarFrames, FollowerChangesWhileSensingAndStartOff) {
  CarRig r;
  r.LinkUp();
  r.Menu(4);
  Click(r, "SwCarStart");
  Click(r, "SwSenseEnable");
  ASSERT_TRUE(r.WaitInOrder({"mode 5"}));
  Click(r, "SwSenseType");
  ASSERT_TRUE(r.WaitInOrder({"mode 5", "mode 7"}));
  Click(r, "SwSenseMode");
  ASSERT_TRUE(r.WaitInOrder({"mode 7", "mode 8"}));
  Click(r, "SwSenseType");
  ASSERT_TRUE(r.WaitInOrder({"mode 8", "mode 6"}));

  Click(r, "SwCarStart");  // sensor switch goes off (2) and the start handler sets 1
  ASSERT_TRUE(r.WaitInOrder({"mode 6", "stop"}));
  test::FrameReceiver::Pump(50ms);
  EXPECT_EQ(From(r.Modes(), "mode 6"), (Seq{"mode 6", "stop"}));
  EXPECT_EQ(r.Text("LbSenseEnable"), QStringLiteral("Sensor OFF"));
  EXPECT_FALSE(r.Sw("SwSenseEnable")->isChecked());

  // Entered again: the switches come back off with their first texts, and follow-single.
  r.Leave();
  r.Menu(4);
  EXPECT_FALSE(r.Sw("SwSenseMode")->isChecked());
  EXPECT_FALSE(r.Sw("SwSenseType")->isChecked());
  EXPECT_EQ(r.Text("LbSenseType"), QStringLiteral("Simples"));
  EXPECT_EQ(r.Text("LbSenseMode"), QStringLiteral("Segue luz"));
  r.Settle(30ms);
  Click(r, "SwCarStart");
  Click(r, "SwSenseEnable");
  ASSERT_TRUE(r.WaitInOrder({"mode 5"}));
}

// Leaving with the link up: the stop reaches the kit before the menu is announced; a car
// already stopped sends only the announcement.
struct LeaveCase {
  int item;
  bool started;
};

class Leaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, StopBeforeTheMenuAnnouncement) {
  CarRig r;
  r.LinkUp();
  r.Menu(GetParam().item);
  if (GetParam().started) Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder({GetParam().started ? "mode 2" : "stop"}));
  r.Settle(20ms);
  r.Leave();
  ASSERT_TRUE(r.WaitInOrder({"ctx 0"}));
  test::FrameReceiver::Pump(100ms);
  Seq seq = r.Seq();
  while (!seq.empty() && seq.front() == "drive 0 100 100") seq.erase(seq.begin());
  if (GetParam().started) {
    ASSERT_GE(seq.size(), 2u);
    EXPECT_EQ(Seq(seq.end() - 2, seq.end()), (Seq{"stop", "ctx 0"}));
  } else {
    EXPECT_EQ(seq, Seq{"ctx 0"});
  }
  EXPECT_TRUE(r.menuVisible);
  EXPECT_FALSE(r.Shown("LayoutAcel"));
  EXPECT_FALSE(r.Shown("LytLabMotorVel"));
}

INSTANTIATE_TEST_SUITE_P(Car, Leaving,
                         testing::Values(LeaveCase{0, true}, LeaveCase{0, false},
                                         LeaveCase{1, true}, LeaveCase{2, true},
                                         LeaveCase{3, true}, LeaveCase{4, true},
                                         LeaveCase{5, true}, LeaveCase{5, false}));

TEST(CarFrames, MotorLabStartSpeedAndDirection) {
  CarRig r;
  r.LinkUp();
  r.Menu(5);
  ASSERT_TRUE(r.WaitInOrder({"ctx 4", "stop"}));
  EXPECT_FALSE(r.carBars);
  EXPECT_FALSE(r.W("TrackBarVel")->isEnabled());
  EXPECT_EQ(r.Text("LabelVelMotor"), QStringLiteral("50"));
  EXPECT_TRUE(r.Shown("LytLabMotSentido"));
  EXPECT_FALSE(r.Shown("LytTouch"));
  EXPECT_FALSE(r.Shown("LayoutAcel"));

  // Direction toggled while stopped: nothing is sent.
  r.Settle(30ms);
  Click(r, "SwLabMotSentido");
  Click(r, "SwLabMotSentido");
  test::FrameReceiver::Pump(60ms);
  EXPECT_EQ(r.rx.Count(), 0u);

  Click(r, "SwCarStart");
  EXPECT_TRUE(r.W("TrackBarVel")->isEnabled());
  ASSERT_TRUE(r.WaitInOrder({"drive 0 50 0", "mode 2", "drive 2 50 0", "drive 2 50 0",
                             "drive 2 50 0"}));
  test::FrameReceiver::Pump(3 * r.timing.startRearm);
  EXPECT_EQ(r.Seq(), (Seq{"drive 0 50 0", "mode 2", "drive 2 50 0", "drive 2 50 0",
                          "drive 2 50 0"}));

  r.rx.Clear();
  r.W<QSlider>("TrackBarVel")->setValue(75);
  EXPECT_EQ(r.Text("LabelVelMotor"), QStringLiteral("75"));
  ASSERT_TRUE(r.rx.WaitFor(1));
  test::FrameReceiver::Pump(60ms);
  EXPECT_EQ(r.Seq(), Seq{"drive 2 75 0"});

  r.rx.Clear();
  Click(r, "SwLabMotSentido");
  EXPECT_EQ(r.Text("LbLabMotSentido"), QStringLiteral("Sentido anti-horário"));
  ASSERT_TRUE(r.rx.WaitFor(1));
  test::FrameReceiver::Pump(60ms);
  EXPECT_EQ(r.Seq(), Seq{"drive 1 75 0"});

  r.W<QSlider>("TrackBarVel")->setValue(62);  // the motor speed moves in steps of 5
  EXPECT_EQ(r.W<QSlider>("TrackBarVel")->value(), 60);
}

// True time: the drive packet is re-armed about 0.5 s and 1 s after the start switch.
TEST(CarFramesTrueTime, MotorLabReArmsAtHalfAndOneSecond) {
  CarRig r(link::Timing{});
  r.LinkUp();
  r.Menu(5);
  ASSERT_TRUE(r.WaitInOrder({"ctx 4", "stop"}));
  r.Settle(150ms);  // the stop frame's pause is over
  const auto t0 = std::chrono::steady_clock::now();
  Click(r, "SwCarStart");
  ASSERT_TRUE(r.WaitInOrder({"drive 2 50 0", "drive 2 50 0", "drive 2 50 0"}, 3s));
  std::vector<long> at;
  for (const auto& f : r.rx.Frames())
    if (test::Describe(f.bytes) == "drive 2 50 0")
      at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(f.at - t0).count());
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 200, 60) << "third frame after the switch, 100 ms apart";
  EXPECT_NEAR(at[1], 500, 80);
  EXPECT_NEAR(at[2], 1000, 80);
}

}  // namespace
