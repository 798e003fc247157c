// SPDX-License-Identifier: GPL-3.0-or-later
// The kit link as the main screen raises and drops it: the SSID rule, every trigger, the
// activity announcement, and a link raised from another thread.
#include <gtest/gtest.h>

#include <QLabel>
#include <thread>

#include "ShellHarness.h"
#include "link/WifiMonitor.h"

namespace kubrio::test {
namespace {

// Checks the session's link state and the status bar's text together, so a trigger that moves one
// without the other fails. The texts are the Portuguese ones, so the check holds only while no
// English translation is installed.
void expectLink(ShellHarness& h, bool up) {
  EXPECT_EQ(h.S().linkState(), up ? link::LinkState::Up : link::LinkState::Down);
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(),
            up ? QStringLiteral("Conectado") : QStringLiteral("Desconectado"));
}

struct SSIDCase {
  const char* name;
  const char* ssid;
  bool up;
};

class LinkSSIDTest : public ::testing::TestWithParam<SSIDCase> {};

// Changing the SSID alone does not move the link. The test asks connectivity whether the name is a
// kit's and passes the answer to enableKitLink, so the name rule is tested without any platform
// event.
TEST_P(LinkSSIDTest, PrefixRuleThroughIFaceEnable) {
  ShellHarness h;
  h.show();
  expectLink(h, false);  // shown: down
  h.network->setSSID(QString::fromUtf8(GetParam().ssid));
  h.main->enableKitLink(h.main->connectivity().isKubrioConnection());
  expectLink(h, GetParam().up);
}

// The name must start with KBRIO in capitals, and anything or nothing may follow: "KBRIOx y"
// passes, while "KBRI" is one letter short and "CASA-KBRIO" has the prefix in the wrong place. The
// empty name stands for no network and keeps the link down.
INSTANTIATE_TEST_SUITE_P(Table, LinkSSIDTest,
                         ::testing::Values(SSIDCase{"PrefixAndNumber", "KBRIO-0042", true},
                                           SSIDCase{"PrefixAlone", "KBRIO", true},
                                           SSIDCase{"PrefixThenLettersAndSpace", "KBRIOx y", true},
                                           SSIDCase{"LowerCase", "kbrio-0042", false},
                                           SSIDCase{"MixedCase", "Kbrio-0042", false},
                                           SSIDCase{"PrefixNotAtTheStart", "CASA-KBRIO", false},
                                           SSIDCase{"PrefixCutShort", "KBRI", false},
                                           SSIDCase{"NoNetwork", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each trigger re-reads the network: up on the kit's network, down elsewhere.
struct TriggerCase {
  const char* name;
  // Called twice per case with the same arguments, so the direction can come only from the SSID
  // set beforehand.
  std::function<void(ShellHarness&)> fire;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class LinkTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

// Up comes first so that the second half sees a real drop; a fresh harness is already down and
// would pass without the trigger doing anything.
TEST_P(LinkTriggerTest, UpAndDown) {
  ShellHarness h;
  h.show();
  h.network->setSSID(QStringLiteral("KBRIO-T"));
  GetParam().fire(h);
  expectLink(h, true);
  h.network->setSSID(QStringLiteral("CASA"));
  GetParam().fire(h);
  expectLink(h, false);
}

// ChangeEvent raises true in both halves, yet the link must drop on CASA: the flag does not decide
// the state, the network name does.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkTriggerTest,
    ::testing::Values(TriggerCase{"ChangeEvent", [](ShellHarness& h) { h.network->raise(true); }},
                      TriggerCase{"BecameActive",
                                  [](ShellHarness& h) {
                                    h.main->appEventHandler(shell::AppEvent::BecameActive);
                                  }},
                      TriggerCase{"WillEnterForeground",
                                  [](ShellHarness& h) {
                                    h.main->appEventHandler(shell::AppEvent::WillEnterForeground);
                                  }},
                      // An index past the menu refreshes the link and opens nothing.
                      TriggerCase{"MenuSelection",
                                  [](ShellHarness& h) { h.main->openMenuEntry(9); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The SSID stays a kit's name throughout, so the drop can come only from the background event.
TEST(LinkTest, BackgroundDropsTheLink) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  expectLink(h, true);
  h.main->appEventHandler(shell::AppEvent::EnteredBackground);
  expectLink(h, false);
}

TEST(LinkTest, AnnouncedOnTheNextTickAfterEntering) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  ASSERT_TRUE(h.ticks(5));
  EXPECT_EQ(h.kit.count(), 0u) << "nothing is sent on the menu";

  // wait() returns on a tick emitted after it is called, so the loop has run at least once since
  // the activity was entered. The 500 ms that follow leave time for the frame to reach the kit.
  QSignalSpy ticks(&h.main->loop(), &link::ControlLoop::ticked);
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);
  ASSERT_TRUE(ticks.wait(2000));
  ASSERT_TRUE(h.kit.waitFor(1, std::chrono::milliseconds(500)));
  const auto f = h.kit.frames().front();
  EXPECT_EQ(f.cmd(), link::CMD_CONTEXT);
  EXPECT_EQ(f.sub(), link::CTX_SUB_SET);
  // Byte 2, after the command and subcommand, carries the activity.
  EXPECT_EQ(f.at_(2), link::KBRIO_EXPLORADOR);
  EXPECT_EQ(h.S().announced, link::KBRIO_EXPLORADOR);
}

TEST(LinkTest, NoReannouncementAfterReconnectingInTheSameActivity) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_INTELIGENTE);
  ASSERT_TRUE(h.kit.waitFor(1));
  // Forgets the first announcement, so the zero count below covers only what reconnecting sends.
  h.kit.clear();

  // setNetwork also makes the link follow the new name, unlike setSSID, which needs a trigger
  // after it.
  h.setNetwork(QStringLiteral("CASA"));
  expectLink(h, false);
  EXPECT_EQ(h.main->currentPage()->objectName(), QStringLiteral("TabMenuSwitch"))
      << "dropping the link does not leave the activity";
  h.setNetwork(QStringLiteral("KBRIO-T"));
  expectLink(h, true);
  ASSERT_TRUE(h.ticks(10));
  EXPECT_EQ(h.kit.count(), 0u);

  h.main->leaveActivity();  // a change of activity is announced again
  ASSERT_TRUE(h.kit.waitFor(1));
  EXPECT_EQ(h.kit.frames().front().at_(2), link::KBRIO_RESERVED);
}

// LABELS threads: the platform event arrives on a worker thread. The monitor hands it to the UI
// thread, where the link comes up as from any other trigger: before that, nothing moves.
TEST(LinkThreadTest, LinkRaisedFromAnotherThreadComesUpOnTheUiThread) {
  ShellHarness h;
  h.show();
  ASSERT_EQ(h.S().linkState(), link::LinkState::Down);
  h.network->setSSID(QStringLiteral("KBRIO-T"));
  // Activity and due drive are set directly while the link is down, leaving two things to send
  // once it comes up.
  h.S().activity = link::KBRIO_EXPLORADOR;
  h.S().markDriveDue();

  // join() blocks the UI thread without running its event loop, so the queued hand-over cannot run
  // before the checks below. Processing events here would let the link come up early and break
  // them.
  std::thread platform([&] { h.network->raise(true); });
  platform.join();
  // The hand-over has not run: the link is still down, and so is the bar.
  EXPECT_EQ(h.S().linkState(), link::LinkState::Down);
  EXPECT_EQ(h.find<QLabel>("LabelStatus")->text(), QStringLiteral("Desconectado"));
  EXPECT_TRUE(h.S().driveDue());

  // qWaitFor runs the event loop, which lets the hand-over through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.S().linkState() == link::LinkState::Up; }, 2000));
  expectLink(h, true);
  // Order matters: the kit hears the activity first and the drive second, and sending the drive
  // clears its due mark.
  ASSERT_TRUE(h.kit.waitFor(2));
  EXPECT_EQ(h.kit.frames()[0].cmd(), link::CMD_CONTEXT);
  const auto drive = h.kit.frames()[1];
  EXPECT_EQ(drive.cmd(), link::CMD_CAR);
  EXPECT_EQ(drive.sub(), link::CAR_SUB_DRIVE);
  EXPECT_FALSE(h.S().driveDue());
}

}  // namespace
}  // namespace kubrio::test
