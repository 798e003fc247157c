// What every page tells a student: the kit link on the activity and lab pages, a drop said at
// once and to a screen reader, and the menu kept where it was left. (The change events a screen
// reader is sent need a platform accessibility bridge, which the offscreen platform has not; what
// the reader reads is checked.)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include "ShellHarness.h"
#include "widgets/LinkIndicator.h"

namespace kubrio::test {
namespace {

// What a screen reader reads from a widget.
QString spoken(QWidget* w, QAccessible::Text text) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(text) : QString();
}

struct PageCase {
  const char* name;
  std::function<void(ShellHarness&)> open;
  const char* page;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class LinkOnPagesTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(LinkOnPagesTest, IndicatorFollowsTheLinkAndSaysADrop) {
  ShellHarness h;
  h.show();
  auto* indicator = h.find<widgets::LinkIndicator>("LinkIndicator");
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isVisible());  // the menu has its own bar
  h.setNetwork(QStringLiteral("KBRIO-PAGES"));
  GetParam().open(h);
  ASSERT_EQ(h.main->currentPage(), h.find(GetParam().page));
  ASSERT_TRUE(indicator->isVisible());
  EXPECT_FALSE(h.find("ToolBarCmd")->isVisible());
  EXPECT_EQ(indicator->stateText(), QStringLiteral("Conectado"));
  EXPECT_TRUE(indicator->messageText().isEmpty());

  h.setNetwork(QStringLiteral("CASA"));  // the platform's change event: the kit's network is gone
  EXPECT_FALSE(h.S().linkUp());
  EXPECT_EQ(indicator->stateText(), QStringLiteral("Desconectado"));
  EXPECT_EQ(spoken(indicator, QAccessible::Name), QStringLiteral("Desconectado"));
  EXPECT_EQ(indicator->messageText(), widgets::LinkIndicator::kDropMessage);
  EXPECT_EQ(spoken(indicator, QAccessible::Description), widgets::LinkIndicator::kDropMessage);
  EXPECT_EQ(h.main->currentPage(), h.find(GetParam().page));  // the page stays open

  h.setNetwork(QStringLiteral("KBRIO-PAGES"));
  EXPECT_EQ(indicator->stateText(), QStringLiteral("Conectado"));
  EXPECT_TRUE(indicator->messageText().isEmpty());
  EXPECT_EQ(spoken(indicator, QAccessible::Name), QStringLiteral("Conectado"));
  EXPECT_TRUE(spoken(indicator, QAccessible::Description).isEmpty());

  for (int i = 0; i < 3 && h.main->currentPage() != h.find("TabMenu"); ++i)
    h.keyClick(Qt::Key_Escape);
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_TRUE(h.find("ToolBarCmd")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LinkOnPagesTest,
    ::testing::Values(PageCase{"Explorer", [](ShellHarness& h) { h.main->lvMenuItemClickEx(0); },
                               "TabMenuSwitch"},
                      PageCase{"MotorLab", [](ShellHarness& h) { h.main->lvMenuItemClickEx(5); },
                               "TabMenuSwitch"},
                      PageCase{"LabEvents",
                               [](ShellHarness& h) {
                                 h.main->lvMenuItemClickEx(7);
                                 h.enter(h.find("TabLabEvents"), link::KBRIO_LABLED);
                                 h.main->prepareBarsForLabEvents();
                               },
                               "TabLabEvents"}),
    [](const auto& info) { return std::string(info.param.name); });

// The link state is on screen once on every page: the menu's bar or the indicator.
TEST(LinkOnPagesTest, OneLinkStateOnEveryPage) {
  ShellHarness h;
  h.show();
  auto shownOnce = [&] {
    return h.find("ToolBarCmd")->isVisible() != h.find("LinkIndicator")->isVisible();
  };
  EXPECT_TRUE(shownOnce()) << "menu";
  for (int item = 0; item < shell::kMenuItemCount; ++item) {
    h.main->lvMenuItemClickEx(item);
    EXPECT_TRUE(shownOnce()) << "item " << item;
    if (item == shell::LAB_LED) {
      h.enter(h.find("TabLabEvents"), link::KBRIO_LABLED);
      h.main->prepareBarsForLabEvents();
      EXPECT_TRUE(shownOnce()) << "events";
    }
    for (int i = 0; i < 3 && h.main->currentPage() != h.find("TabMenu"); ++i)
      h.keyClick(Qt::Key_Escape);
    ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
  }
  EXPECT_TRUE(shownOnce()) << "menu again";
}

// A drop while on the menu is the menu bar's to say; the page opened later shows the state only.
TEST(LinkOnPagesTest, DropOffPageLeavesNoMessage) {
  ShellHarness h;
  h.show();
  h.setNetwork(QStringLiteral("KBRIO-PAGES"));
  h.setNetwork(QString());
  h.main->lvMenuItemClickEx(0);
  auto* indicator = h.find<widgets::LinkIndicator>("LinkIndicator");
  EXPECT_EQ(indicator->stateText(), QStringLiteral("Desconectado"));
  EXPECT_TRUE(indicator->messageText().isEmpty());
}

// Coming back from an activity, the menu shows what it showed when the user left it: at the
// portrait window's size and at a short one, scrolled to the top and to the bottom.
TEST(MenuPositionTest, ScrollAndSelectionKeptThroughAnActivity) {
  for (const int height : {816, 420}) {
    ShellHarness h;
    h.main->resize(493, height);
    h.show();
    auto* menu = h.find<QListWidget>("LVMenu");
    QScrollBar* bar = menu->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the menu does not scroll at " << height;
    for (int item = 0; item < shell::kMenuItemCount; ++item) {
      for (const bool bottom : {false, true}) {
        menu->setCurrentRow(item);
        bar->setValue(bottom ? bar->maximum() : 0);
        const int scroll = bar->value();
        h.main->lvMenuItemClickEx(item);
        ASSERT_NE(h.main->currentPage(), h.find("TabMenu"));
        if (item >= shell::LAB_BUZZER) {  // on to the lab's events, as opening a file does
          h.enter(h.find("TabLabEvents"), h.S().activity);
          h.main->prepareBarsForLabEvents();
          QCoreApplication::processEvents();
        }
        for (int i = 0; i < 3 && h.main->currentPage() != h.find("TabMenu"); ++i)
          h.keyClick(Qt::Key_Escape);
        ASSERT_EQ(h.main->currentPage(), h.find("TabMenu")) << item;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(menu->currentRow(), item) << height;
        EXPECT_EQ(bar->value(), scroll) << "height " << height << ", item " << item;
      }
    }
  }
}

}  // namespace
}  // namespace kubrio::test
