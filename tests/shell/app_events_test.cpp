// SPDX-License-Identifier: GPL-3.0-or-later
// Application events on the desktop: minimised or hidden is the background, a focus loss is not,
// and quitting lets the last frames leave.
#include <gtest/gtest.h>

#include "ShellHarness.h"
#include "car/PadButton.h"
#include "link/FrameSender.h"

namespace kubrio::test {
namespace {

struct BackgroundCase {
  const char* name;
  const char* page;
  link::KitContext activity;
  bool leaves;  // back on the menu afterwards
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class BackgroundTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundTest, CarActivitiesLeaveLabsStay) {
  const BackgroundCase& c = GetParam();
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  h.enter(h.find(c.page), c.activity);
  ASSERT_TRUE(h.kit.waitFor(1));

  h.main->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(h.S().linkUp());
  EXPECT_EQ(h.main->currentPage()->objectName(),
            c.leaves ? QStringLiteral("TabMenu") : QString::fromLatin1(c.page));
  EXPECT_EQ(h.S().activity, c.leaves ? link::KBRIO_RESERVED : c.activity);
  // The pad comes with the car page, which a lab opened this way never builds.
  if (QWidget* pad = h.find("LayoutAcel")) EXPECT_FALSE(pad->isVisibleTo(h.main.get()));

  h.main->setWindowState(Qt::WindowNoState);  // restored: the link is read again
  EXPECT_TRUE(h.S().linkUp());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackgroundTest,
    ::testing::Values(BackgroundCase{"Explorer", "TabMenuSwitch", link::KBRIO_EXPLORADOR, true},
                      BackgroundCase{"MotorLab", "TabMenuSwitch", link::KBRIO_LABMOTOR, true},
                      BackgroundCase{"Buzzer", "TabLabFiles", link::KBRIO_LABBUZZER, false},
                      BackgroundCase{"Led", "TabLabEvents", link::KBRIO_LABLED, false},
                      BackgroundCase{"ProgCar", "TabLabEvents", link::KBRIO_LABPROG, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppEventsTest, HidingTheWindowIsTheBackground) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);
  h.main->hide();
  EXPECT_EQ(h.S().activity, link::KBRIO_RESERVED);
  EXPECT_FALSE(h.S().linkUp());
  h.main->show();
  EXPECT_TRUE(h.S().linkUp());
}

// Another window taking the focus keeps the activity and the link, but lets every input go.
TEST(AppEventsTest, FocusLossReleasesInputsOnly) {
  ShellHarness h(QStringLiteral("KBRIO-T"));
  h.show();
  h.network->raise(true);
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);

  // "5" held drives forward; its button shows it.
  auto* forward = h.find<car::PadButton>("BtFrente");
  auto holdForward = [&] {
    ShellHarness::sendKey(h.main->windowHandle(), QEvent::KeyPress, Qt::Key_5, QStringLiteral("5"));
    ASSERT_TRUE(forward->shownPressed());
  };
  holdForward();
  h.main->appEventHandler(shell::AppEvent::WillBecomeInactive);
  EXPECT_FALSE(forward->shownPressed());

  holdForward();
  QApplication::setActiveWindow(h.main.get());
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);  // the key-up would go to this window
  EXPECT_FALSE(forward->shownPressed());

  EXPECT_EQ(h.main->currentPage()->objectName(), QStringLiteral("TabMenuSwitch"));
  EXPECT_EQ(h.S().activity, link::KBRIO_EXPLORADOR);
  EXPECT_TRUE(h.S().linkUp());
}

// Quitting in a car activity: the drive packet the last update step sends leaves before the
// handler returns, even while the sender is still pausing after the previous frame.
TEST(AppEventsTest, QuitLetsTheLastFramesLeave) {
  ShellHarness h(QStringLiteral("KBRIO-T"), link::Timing{});  // a real 100 ms pause
  h.show();
  h.network->raise(true);
  h.enter(h.find("TabMenuSwitch"), link::KBRIO_EXPLORADOR);
  ASSERT_TRUE(h.kit.waitFor(1));
  link::sendFrameByte(h.main->sender(), link::CMD_CAR, link::CAR_SUB_MODE, 1);  // sender busy
  h.S().markDriveDue();

  h.main->appEventHandler(shell::AppEvent::WillTerminate);
  EXPECT_TRUE(h.main->sender().isIdle());
  EXPECT_FALSE(h.S().linkUp());
  ASSERT_TRUE(h.kit.waitFor(3, std::chrono::milliseconds(500)));
  const auto frames = h.kit.frames();
  EXPECT_EQ(frames[2].cmd(), link::CMD_CAR);
  EXPECT_EQ(frames[2].sub(), link::CAR_SUB_DRIVE);
  EXPECT_GE(frames[2].at - frames[1].at, std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace kubrio::test
