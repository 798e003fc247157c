// SPDX-License-Identifier: GPL-3.0-or-later
// Back, Escape and the back buttons on every page of the main screen, with the link up and down:
// which page follows, what activity becomes and what the kit hears.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QToolButton>

#include "ShellHarness.h"
#include "car/PadButton.h"

namespace kubrio::test {
namespace {

using link::KitContext;

enum class Input { Escape, BtBack, BtBack2 };

struct NavCase {
  const char* name;
  const char* page;  // page the user is on
  KitContext activity;
  bool linkUp;
  std::vector<Input> inputs;
  const char* pageAfter;  // nullptr: the window closed
  KitContext activityAfter;
  bool loopAfter;
  std::vector<uint8_t> contextsHeard;  // CMD_CONTEXT values the kit hears after the inputs
};

void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class NavigationTest : public ::testing::TestWithParam<NavCase> {};

TEST_P(NavigationTest, PageModuloAndFrames) {
  const NavCase& c = GetParam();
  ShellHarness h;
  h.show();
  h.setNetwork(c.linkUp ? QStringLiteral("KBRIO-NAV") : QString());
  ASSERT_EQ(h.S().linkUp(), c.linkUp);
  if (std::string_view(c.page) != "TabMenu") {
    h.enter(h.find(c.page), c.activity);
    if (c.linkUp) {
      ASSERT_TRUE(h.kit.waitFor(1)) << "the activity is announced";
    }
  }
  if (c.linkUp) {
    ASSERT_TRUE(h.ticks(2));
  }
  h.kit.clear();

  for (Input input : c.inputs) {
    switch (input) {
      case Input::Escape:
        h.keyClick(Qt::Key_Escape);
        break;
      case Input::BtBack:
        h.find<QToolButton>("BtBack")->click();
        break;
      case Input::BtBack2:
        h.find<QToolButton>("BtBack2")->click();
        break;
    }
  }

  if (!c.pageAfter) {
    EXPECT_FALSE(h.main->isVisible());
  } else {
    EXPECT_TRUE(h.main->isVisible());
    EXPECT_EQ(h.main->currentPage()->objectName(), QString::fromLatin1(c.pageAfter));
  }
  EXPECT_EQ(h.S().activity, c.activityAfter);
  EXPECT_EQ(h.S().loopRuns(), c.loopAfter);
  if (c.pageAfter && std::string_view(c.pageAfter) == "TabMenu") {
    EXPECT_FALSE(h.find("BtBack")->isVisible());
    EXPECT_TRUE(h.find("PanelHorizontal")->isVisible());
    EXPECT_TRUE(h.find("ToolBarCmd")->isVisible());
    EXPECT_FALSE(h.find("PanelVertical")->isVisible());
  }

  if (!c.contextsHeard.empty()) {
    ASSERT_TRUE(h.kit.waitFor(c.contextsHeard.size()));
  }
  FrameReceiver::pump(std::chrono::milliseconds(60));  // nothing more follows
  std::vector<uint8_t> heard;
  for (const auto& f : h.kit.frames()) {
    ASSERT_EQ(f.cmd(), link::CMD_CONTEXT);
    heard.push_back(f.at_(2));
  }
  EXPECT_EQ(heard, c.contextsHeard);
}

// name, page, activity, link up, inputs -> page after (nullptr: the window closed),
// activity after, loop running after, contexts the kit hears.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NavigationTest, ::testing::Values(
  NavCase{"MenuLinkUpBackOnce", "TabMenu", link::KBRIO_RESERVED, true, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, false, {}},
  NavCase{"MenuLinkUpBackTwice", "TabMenu", link::KBRIO_RESERVED, true, {Input::Escape, Input::Escape}, nullptr, link::KBRIO_RESERVED, false, {}},
  NavCase{"MenuLinkDownBackOnce", "TabMenu", link::KBRIO_RESERVED, false, {Input::Escape}, nullptr, link::KBRIO_RESERVED, false, {}},
  NavCase{"ExplorerEscape", "TabMenuSwitch", link::KBRIO_EXPLORADOR, true, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"ExplorerSideBack", "TabMenuSwitch", link::KBRIO_EXPLORADOR, true, {Input::BtBack2}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"FollowerLinkDownEscape", "TabMenuSwitch", link::KBRIO_SENSECAR, false, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, false, {}},
  NavCase{"MotorLabEscape", "TabMenuSwitch", link::KBRIO_LABMOTOR, true, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"LabFilesEscape", "TabLabFiles", link::KBRIO_LABBUZZER, true, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"LabEventsBackToMenu", "TabLabEvents", link::KBRIO_LABLED, true, {Input::BtBack}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"ProgCarEventsEscape", "TabLabEvents", link::KBRIO_LABPROG, true, {Input::Escape}, "TabMenu", link::KBRIO_RESERVED, true, {0}},
  NavCase{"ExplorerEscapeThenMenuBack", "TabMenuSwitch", link::KBRIO_EXPLORADOR, false, {Input::Escape, Input::Escape}, nullptr, link::KBRIO_RESERVED, false, {}}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Back while a new lab file is being named closes the naming, not the page.
TEST(NavigationNamingTest, BackWhileNamingKeepsTheFilesPage) {
  ShellHarness h;
  h.show();
  h.enter(h.find("TabLabFiles"), link::KBRIO_LABBUZZER);
  h.find<QAbstractButton>("BtAddLabFile")->click();
  ASSERT_TRUE(h.find("LayoutLabFile")->isVisible());
  h.keyClick(Qt::Key_Escape);
  EXPECT_EQ(h.main->currentPage()->objectName(), QStringLiteral("TabLabFiles"));
  EXPECT_EQ(h.S().activity, link::KBRIO_LABBUZZER);
}

// Any key release ends keyboard driving, also outside the activities.
TEST(NavigationKeysTest, KeyReleaseClearsKeyMove) {
  ShellHarness h;
  h.show();
  // "6" on the menu with no widget to take it: the window holds it as the forward-right key.
  h.find("LVMenu")->clearFocus();
  ShellHarness::sendKey(h.main->windowHandle(), QEvent::KeyPress, Qt::Key_6, QStringLiteral("6"));
  auto* forwardRight = h.find<car::PadButton>("BtFreDir");
  ASSERT_TRUE(forwardRight->shownPressed());
  ShellHarness::sendKey(h.main->windowHandle(), QEvent::KeyRelease, Qt::Key_A);
  // A moment later: a press of the same key right after would make it a desktop's key repeat.
  EXPECT_TRUE(waitUntil([&] { return !forwardRight->shownPressed(); }, std::chrono::seconds(2)));
  EXPECT_TRUE(h.main->isVisible());
}

// Each menu item clicked where the list shows it opens its activity on its page; Back returns to
// the menu for the next one.
TEST(MenuClickTest, EachItemOpensItsActivity) {
  struct Item {
    const char* text;
    KitContext activity;
    const char* page;
  };
  const Item items[] = {
      {"EXPLORADOR", link::KBRIO_EXPLORADOR, "TabMenuSwitch"},
      {"INTELIGENTE", link::KBRIO_INTELIGENTE, "TabMenuSwitch"},
      {"SUMO", link::KBRIO_INTELIGENTE, "TabMenuSwitch"},
      {"SEGUIDOR DE LINHA", link::KBRIO_SENSECAR, "TabMenuSwitch"},
      {"SEGUIDOR DE LUZ", link::KBRIO_SENSECAR, "TabMenuSwitch"},
      {"LAB MOTOR", link::KBRIO_LABMOTOR, "TabMenuSwitch"},
      {"LAB BUZZER", link::KBRIO_LABBUZZER, "TabLabFiles"},
      {"LAB LED", link::KBRIO_LABLED, "TabLabFiles"},
      {"LAB PROG CAR", link::KBRIO_LABPROG, "TabLabFiles"},
  };
  ShellHarness h;
  h.show();
  auto* menu = h.find<QListWidget>("LVMenu");
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE(items[row].text);
    ASSERT_EQ(menu->item(row)->text(), QString::fromLatin1(items[row].text));
    h.clickMenuItem(row);
    EXPECT_EQ(h.main->currentPage(), h.find(items[row].page));
    EXPECT_EQ(h.S().activity, items[row].activity);
    h.keyClick(Qt::Key_Escape);
    ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
  }
  // The intelligent row tells the two items that share an activity apart.
  h.clickMenuItem(1);
  EXPECT_TRUE(h.find("LytInteliMode")->isVisible());
  h.keyClick(Qt::Key_Escape);
  h.clickMenuItem(2);
  EXPECT_FALSE(h.find("LytInteliMode")->isVisible());
}

}  // namespace
}  // namespace kubrio::test
