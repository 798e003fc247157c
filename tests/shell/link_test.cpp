// The kit link as the main screen raises and drops it: the SSID rule, every trigger, the
// activity announcement, and a link raised from another thread.
#include <gtest/gtest.h>

#include <QLabel>
#include <thread>

#include "ShellHarness.h"
#include "link/UKubConnectivity.h"

namespace kubrio::test {
namespace {

void ExpectLink(ShellHarness& h, bool up) {
  EXPECT_EQ(bool(h.S().SendCmd), up);
  EXPECT_EQ(bool(h.S().ThESPCtlRun), up);
  EXPECT_EQ(h.S().EspState, up ? link::ESP_IS_CONNECTED : link::ESP_IS_NOT_CONNECTED);
  EXPECT_EQ(h.Find<QLabel>("LabelStatus")->text(),
            up ? QStringLiteral("Conectado") : QStringLiteral("Desconectado"));
}

struct SSIDCase {
  const char* ssid;
  bool up;
};

class LinkSSIDTest : public ::testing::TestWithParam<SSIDCase> {};

TEST_P(LinkSSIDTest, PrefixRuleThroughIFaceEnable) {
  ShellHarness h;
  h.Show();
  ExpectLink(h, false);  // shown: down
  h.network->SetSSID(QString::fromUtf8(GetParam().ssid));
  h.main->IFaceEnable(h.main->FConnectivity().IsKubrioConnection());
  ExpectLink(h, GetParam().up);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkSSIDTest,
                         ::testing::Values(SSIDCase{"KBRIO-0042", true}, SSIDCase{"KBRIO", true},
                                           SSIDCase{"KBRIOx y", true},
                                           SSIDCase{"kbrio-0042", false},
                                           SSIDCase{"Kbrio-0042", false},
                                           SSIDCase{"CASA-KBRIO", false}, SSIDCase{"KBRI", false},
                                           SSIDCase{"", false}));

// Each trigger re-reads the network: up on the kit's network, down elsewhere.
struct TriggerCase {
  const char* name;
  std::function<void(ShellHarness&)> fire;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class LinkTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(LinkTriggerTest, UpAndDown) {
  ShellHarness h;
  h.Show();
  h.network->SetSSID(QStringLiteral("KBRIO-T"));
  GetParam().fire(h);
  ExpectLink(h, true);
  h.network->SetSSID(QStringLiteral("CASA"));
  GetParam().fire(h);
  ExpectLink(h, false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkTriggerTest,
    ::testing::Values(TriggerCase{"ChangeEvent", [](ShellHarness& h) { h.network->Raise(true); }},
                      TriggerCase{"BecameActive",
                                  [](ShellHarness& h) {
                                    h.main->AppEventHandler(shell::TAppEvent::BecameActive);
                                  }},
                      TriggerCase{"WillEnterForeground",
                                  [](ShellHarness& h) {
                                    h.main->AppEventHandler(shell::TAppEvent::WillEnterForeground);
                                  }},
                      // An index past the menu refreshes the link and opens nothing.
                      TriggerCase{"MenuSelection",
                                  [](ShellHarness& h) { h.main->LVMenuItemClickEx(9); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTest, BackgroundDropsTheLink) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.Show();
  h.network->Raise(true);
  ExpectLink(h, true);
  h.main->AppEventHandler(shell::TAppEvent::EnteredBackground);
  ExpectLink(h, false);
}

TEST(LinkTest, AnnouncedOnTheNextTickAfterEntering) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.Show();
  h.network->Raise(true);
  ASSERT_TRUE(h.Ticks(5));
  EXPECT_EQ(h.kit.Count(), 0u) << "nothing is sent on the menu";

  QSignalSpy ticks(&h.main->Loop(), &link::ControlLoop::Ticked);
  h.Enter(h.Find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);
  ASSERT_TRUE(ticks.wait(2000));
  ASSERT_TRUE(h.kit.WaitFor(1, std::chrono::milliseconds(500)));
  const auto f = h.kit.Frames().front();
  EXPECT_EQ(f.cmd(), link::CMD_CONTEXT);
  EXPECT_EQ(f.sub(), link::CTX_SUB_SET);
  EXPECT_EQ(f.at_(2), link::KBRIO_EXPLORADOR);
  EXPECT_EQ(h.S().Context, link::KBRIO_EXPLORADOR);
}

TEST(LinkTest, NoReannouncementAfterReconnectingInTheSameActivity) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.Show();
  h.network->Raise(true);
  h.Enter(h.Find("TabMenuSwitch"), link::KBRIO_INTELIGENTE);
  ASSERT_TRUE(h.kit.WaitFor(1));
  h.kit.Clear();

  h.Network(QStringLiteral("CASA"));
  ExpectLink(h, false);
  EXPECT_EQ(h.main->CurrentPage()->objectName(), QStringLiteral("TabMenuSwitch"))
      << "dropping the link does not leave the activity";
  h.Network(QStringLiteral("KBRIO-T"));
  ExpectLink(h, true);
  ASSERT_TRUE(h.Ticks(10));
  EXPECT_EQ(h.kit.Count(), 0u);

  h.main->LeaveActivity();  // a change of activity is announced again
  ASSERT_TRUE(h.kit.WaitFor(1));
  EXPECT_EQ(h.kit.Frames().front().at_(2), link::KBRIO_RESERVED);
}

// LABELS threads: the platform event arrives on a worker thread.
TEST(LinkThreadTest, LinkRaisedFromAnotherThreadHoldsDrivePacketsUntilEspStateFollows) {
  ShellHarness h;
  h.Show();
  ASSERT_EQ(h.S().EspState, link::ESP_IS_NOT_CONNECTED);
  h.network->SetSSID(QStringLiteral("KBRIO-T"));
  h.S().moduloAtivo = link::KBRIO_EXPLORADOR;
  h.S().UpdateCar = true;

  std::thread platform([&] { h.network->Raise(true); });
  platform.join();
  // The queued half has not run: the flag is up, the state is not.
  EXPECT_TRUE(h.S().SendCmd);
  EXPECT_EQ(h.S().EspState, link::ESP_IS_NOT_CONNECTED);
  EXPECT_EQ(h.Find<QLabel>("LabelStatus")->text(), QStringLiteral("Desconectado"));

  h.main->Loop().ControlLoopTick();  // a tick before the hand-over
  ASSERT_TRUE(h.kit.WaitFor(1));
  EXPECT_EQ(h.kit.Frames().front().cmd(), link::CMD_CONTEXT);
  EXPECT_TRUE(h.S().UpdateCar) << "the drive packet stays due";

  ASSERT_TRUE(QTest::qWaitFor([&] { return h.S().EspState == link::ESP_IS_CONNECTED; }, 2000));
  ASSERT_TRUE(h.kit.WaitFor(2));
  const auto drive = h.kit.Frames()[1];
  EXPECT_EQ(drive.cmd(), link::CMD_CAR);
  EXPECT_EQ(drive.sub(), link::CAR_SUB_DRIVE);
  EXPECT_FALSE(h.S().UpdateCar);
  ExpectLink(h, true);
}

}  // namespace
}  // namespace kubrio::test
