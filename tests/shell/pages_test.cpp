// SPDX-License-Identifier: GPL-3.0-or-later
// What every page tells a student: the kit link on the activity and lab pages, a drop said at
// once and to a screen reader, and the menu kept where it was left. (The change events a screen
// reader is sent need a platform accessibility bridge, which the offscreen platform has not; what
// the reader reads is checked.)
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <set>

#include "ShellHarness.h"
#include "labs/LabTransfer.h"
#include "link/KitVocabulary.h"
#include "store/LabStore.h"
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
    ::testing::Values(
        PageCase{"Explorer", [](ShellHarness& h) { h.clickMenuItem(0); }, "TabMenuSwitch"},
        PageCase{"MotorLab", [](ShellHarness& h) { h.clickMenuItem(5); }, "TabMenuSwitch"},
        PageCase{"LabEvents",
                 [](ShellHarness& h) {
                   h.clickMenuItem(7);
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
    h.clickMenuItem(item);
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
  h.clickMenuItem(0);
  auto* indicator = h.find<widgets::LinkIndicator>("LinkIndicator");
  EXPECT_EQ(indicator->stateText(), QStringLiteral("Desconectado"));
  EXPECT_TRUE(indicator->messageText().isEmpty());
}

// Coming back from an activity, the menu shows what it showed when the user left it: at the
// portrait window's size and at a short one, scrolled to the top, the middle and the bottom,
// each item clicked wherever it is shown.
TEST(MenuPositionTest, ScrollAndSelectionKeptThroughAnActivity) {
  for (const int height : {816, 420}) {
    ShellHarness h;
    for (const int kind : {link::KBRIO_LABBUZZER, link::KBRIO_LABLED, link::KBRIO_LABPROG})
      store::LabStore(*h.db).addFileWithEvents(kind, QStringLiteral("Um"), {});
    h.main->resize(493, height);
    h.show();
    auto* menu = h.find<QListWidget>("LVMenu");
    QScrollBar* bar = menu->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the menu does not scroll at " << height;
    std::set<int> clicked;
    for (const int at : {0, bar->maximum() / 2, bar->maximum()}) {
      for (int item = 0; item < shell::kMenuItemCount; ++item) {
        bar->setValue(at);
        const QPoint centre = menu->visualItemRect(menu->item(item)).center();
        if (!menu->viewport()->rect().contains(centre)) continue;  // not shown: not clickable
        clicked.insert(item);
        QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_NE(h.main->currentPage(), h.find("TabMenu")) << item;
        if (item >= shell::LAB_BUZZER) {  // on to the lab's events, as the user opens a file
          auto* files = h.find<QAbstractItemView>("LVLabFiles");
          ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount() == 1; }, 5000));
          const QRect row = files->visualRect(files->model()->index(0, 0));
          QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                            QPoint(row.left() + 10, row.center().y()));
          ASSERT_EQ(h.main->currentPage(), h.find("TabLabEvents")) << item;
        }
        for (int i = 0; i < 3 && h.main->currentPage() != h.find("TabMenu"); ++i)
          h.keyClick(Qt::Key_Escape);
        ASSERT_EQ(h.main->currentPage(), h.find("TabMenu")) << item;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(menu->currentRow(), item) << height;
        EXPECT_EQ(bar->value(), at) << "height " << height << ", item " << item;
      }
    }
    EXPECT_EQ(clicked.size(), static_cast<std::size_t>(shell::kMenuItemCount)) << height;
  }
}

// The menu shows before the pages off it exist; the first entry that uses a page builds it in
// its place, shown as if it had always been there.
TEST(PagesOnFirstUseTest, MenuFirstThenEachPageInItsPlace) {
  ShellHarness h;
  h.show();
  EXPECT_EQ(h.find("LytMenuSwitchMain"), nullptr);
  EXPECT_EQ(h.find("LabFilesPage"), nullptr);
  EXPECT_EQ(h.find("LabEventsPage"), nullptr);

  h.clickMenuItem(shell::LAB_LED);
  ASSERT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  EXPECT_EQ(h.find("LabFilesPage")->parentWidget(), h.find("TabLabFiles"));
  EXPECT_EQ(h.find("LabEventsPage")->parentWidget(), h.find("TabLabEvents"));
  EXPECT_TRUE(h.find("LVLabFiles")->isVisible());
  for (int i = 0; i < 3 && h.main->currentPage() != h.find("TabMenu"); ++i)
    h.keyClick(Qt::Key_Escape);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));

  h.clickMenuItem(shell::EXPLORADOR);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenuSwitch"));
  EXPECT_EQ(h.find("CarActivityPage")->parentWidget(), h.find("TabMenuSwitch"));
  EXPECT_TRUE(h.find("SwCarStart")->isVisible());
  EXPECT_TRUE(h.find("LayoutAcel")->isVisible()) << "the pad carries the area's name";
  EXPECT_EQ(h.main->focusWidget(), h.find("SwCarStart"));
}

// A lab file dropped on the menu is imported though no lab page has been opened yet.
TEST(PagesOnFirstUseTest, LabFileDroppedOnTheMenuIsImported) {
  ShellHarness h;
  h.show();
  labs::LabDocument lab{link::KBRIO_LABLED, QStringLiteral("Pisca"), {}};
  store::LabEvent blink;
  blink.order = 1;
  blink.detail = QStringLiteral("Pisca (750ms)");
  blink.ledTimeMs = 750, blink.buzzerTimeMs = 100;
  blink.carTime = 3, blink.carMove = 4, blink.carSpeed = 80, blink.carCurve = 150;
  lab.events.push_back(blink);
  const QString path = h.dir.filePath(QStringLiteral("pisca.kubrio-lab"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(labs::LabTransfer::toJson(lab));
  }
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QCoreApplication::sendEvent(h.main.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(h.main.get(), &drop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.messages.isEmpty(); }, 2000));
  EXPECT_TRUE(h.messages.last().contains(QStringLiteral("\"Pisca\"")))
      << h.messages.last().toStdString();
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));

  h.clickMenuItem(shell::LAB_LED);
  auto* files = h.find<QAbstractItemView>("LVLabFiles");
  ASSERT_EQ(files->model()->rowCount(), 1);
  EXPECT_EQ(files->model()->index(0, 0).data().toString(), QStringLiteral("Pisca"));
}

}  // namespace
}  // namespace kubrio::test
