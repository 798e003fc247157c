// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the screen it is shown on, whatever its size: the default offscreen screen,
// a 1366x768 school laptop and the same laptop at scale 2 (ctest runs this file on each). The
// window and everything the user needs on it fit the screen's free area; no activity grows it;
// the size and place the user gives it come back at the next start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QScreen>
#include <QToolButton>

#include "ShellHarness.h"
#include "widgets/ScreenFit.h"

// Rectangles in failures as x,y wxh.
void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace kubrio::test {
namespace {

QRect freeArea(const QWidget* w) { return w->screen()->availableGeometry(); }

// The screen this run claims to have: the configuration file named in QT_QPA_PLATFORM.
TEST(ScreenTest, RunsOnTheScreenItNames) {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  if (platform.contains(QLatin1String("screen-1366x768-scale2"))) {
    EXPECT_EQ(screen->geometry().size(), QSize(683, 384));
  } else if (platform.contains(QLatin1String("screen-1366x768"))) {
    EXPECT_EQ(screen->geometry().size(), QSize(1366, 768));
  }
}

// Wholly shown: visible, inside the window and not cut by any parent.
::testing::AssertionResult wholeOnScreen(QWidget* w) {
  if (!w->isVisible()) return ::testing::AssertionFailure() << "hidden";
  const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  if (!w->window()->rect().contains(inWindow))
    return ::testing::AssertionFailure() << "outside the window";
  QRect r = w->rect();
  for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
    r = QRect(c->mapToParent(r.topLeft()), r.size());
    if (!c->parentWidget()->rect().contains(r))
      return ::testing::AssertionFailure()
             << "cut by " << c->parentWidget()->objectName().toStdString();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult insideFreeArea(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  if (freeArea(window).contains(frame)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
         << frame.height() << " on a free area of " << freeArea(window).width() << "x"
         << freeArea(window).height();
}

TEST(ScreenTest, FirstWindowFitsInPortraitWithItsBarsShown) {
  ShellHarness h;
  h.show();
  EXPECT_TRUE(insideFreeArea(h.main.get()));
  EXPECT_LT(h.main->width(), h.main->height()) << "portrait";
  if (freeArea(h.main.get()).height() >= 900) {
    EXPECT_EQ(h.main->size(), QSize(493, 816)) << "the drawn size where it fits";
  }
  for (const char* name :
       {"BtReload", "BtSettings", "LabelStatus", "LVMenu", "BtLibraryBackup", "BtLibraryRestore"})
    EXPECT_TRUE(wholeOnScreen(h.find(name))) << name;

  // The list scrolls to its last item; the bars below it stay.
  h.clickMenuItem(8);  // LAB PROG CAR
  ASSERT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
  for (const char* name : {"LVLabFiles", "BtLabFileImport", "BtLabFileExport", "BtLabFileDelete"})
    EXPECT_TRUE(wholeOnScreen(h.find(name))) << name;
  EXPECT_TRUE(insideFreeArea(h.main.get()));
}

// Every activity, and the claw in the Explorer, keeps the window as it was.
TEST(ScreenTest, NoActivityGrowsTheWindow) {
  ShellHarness h;
  h.show();
  h.setNetwork(QStringLiteral("KBRIO-SCREEN"));
  const QRect before = h.main->frameGeometry();
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE(row);
    h.clickMenuItem(row);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.main->frameGeometry(), before);
    if (row == 0) {
      h.find<QAbstractButton>("SwCarStart")->click();
      EXPECT_TRUE(wholeOnScreen(h.find("BtTrasDir")));
      EXPECT_TRUE(wholeOnScreen(h.find("TrackBarSpeed")));
      h.find<QAbstractButton>("SwCarGarra")->click();
      QCoreApplication::processEvents();
      EXPECT_EQ(h.main->frameGeometry(), before) << "Garra";
      EXPECT_TRUE(wholeOnScreen(h.find("TrackBarAF")));
      EXPECT_TRUE(wholeOnScreen(h.find("BtBack2")));
    }
    EXPECT_TRUE(insideFreeArea(h.main.get()));
    h.keyClick(Qt::Key_Escape);
    ASSERT_EQ(h.main->currentPage(), h.find("TabMenu"));
    EXPECT_EQ(h.main->frameGeometry(), before);
  }
}

// The size and place the user left it in come back at the next start.
TEST(ScreenTest, SizeAndPlaceComeBackAtTheNextStart) {
  ShellHarness h;
  h.show();
  const QRect area = freeArea(h.main.get());
  const QSize smaller = (h.main->size() - QSize(20, 40)).expandedTo(h.main->minimumSizeHint());
  h.main->resize(smaller);
  h.main->move(area.topLeft() + QPoint(60, 40));
  QCoreApplication::processEvents();
  const QRect left = h.main->geometry();
  h.main->close();

  h.useDataModule(std::make_unique<store::DataModule>(h.dir.path().toStdString()));
  h.show();
  EXPECT_EQ(h.main->geometry(), left);
  EXPECT_TRUE(insideFreeArea(h.main.get()));
}

// A size kept from a larger screen is brought onto this one.
TEST(ScreenTest, SizeFromALargerScreenIsFitted) {
  QWidget large;
  large.resize(3000, 3000);
  large.move(2000, 1500);
  QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName())
      .setValue(QLatin1String(settings::kWindowGeometry), large.saveGeometry());
  ShellHarness h;  // a first run: clears it
  QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
            QCoreApplication::applicationName())
      .setValue(QLatin1String(settings::kWindowGeometry), large.saveGeometry());
  h.useDataModule(std::make_unique<store::DataModule>(h.dir.path().toStdString()));
  h.show();
  EXPECT_TRUE(insideFreeArea(h.main.get()));
  EXPECT_TRUE(wholeOnScreen(h.find("BtLibraryRestore")));
}

// The firmware window and the settings fit as the main window does.
TEST(ScreenTest, OtherWindowsFitToo) {
  ShellHarness h;
  h.show();
  h.find<QToolButton>("BtReload")->click();
  QDialog* firmware = h.main->firmwareWindow();
  ASSERT_NE(firmware, nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(insideFreeArea(firmware));
  firmware->hide();
  h.find<QToolButton>("BtSettings")->click();
  auto* settings = h.main->findChild<QDialog*>("DlgSettings");
  ASSERT_NE(settings, nullptr);
  QCoreApplication::processEvents();
  // The settings' form does not scroll: on a screen shorter than the form itself (683x384)
  // it can only be made as small as the form.
  if (settings->minimumSizeHint().height() + 40 <= freeArea(settings).height()) {
    EXPECT_TRUE(insideFreeArea(settings));
  } else {
    EXPECT_EQ(settings->height(), settings->minimumSizeHint().height());
  }
  settings->reject();
}

}  // namespace
}  // namespace kubrio::test
