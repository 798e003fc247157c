// Keys as the desktop delivers them, window by window: a key counts on the main screen only when
// both its press and its release came to the main window, and Escape closes the naming of a lab
// file wherever the focus is on that page.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include "ShellHarness.h"

namespace kubrio::test {
namespace {

// The firmware window takes Escape on its press and hides; the release then comes to the main
// window, which never had the press. On the menu with the link down, Back would end the program.
TEST(KeysTest, EscapeThatClosedTheFirmwareWindowDoesNothingOnTheMainWindow) {
  ShellHarness h;
  h.Show();
  h.Find<QToolButton>("BtReload")->click();
  QDialog* firmware = h.main->FirmwareWindow();
  ASSERT_NE(firmware, nullptr);
  ASSERT_TRUE(firmware->isVisible());

  ShellHarness::Key(firmware->windowHandle(), QEvent::KeyPress, Qt::Key_Escape);
  ASSERT_FALSE(firmware->isVisible()) << "Escape closes the firmware window";
  ShellHarness::Key(h.main->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_TRUE(h.main->isVisible());
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabMenu"));

  // Pressed and released here, Escape is Back: on the menu with the link down it closes.
  h.KeyClick(Qt::Key_Escape);
  EXPECT_FALSE(h.main->isVisible());
}

// A release whose press went elsewhere (the window was just shown, or another window had the key)
// leaves the page alone; a press without its release does nothing either.
TEST(KeysTest, BackNeedsItsPressAndItsReleaseHere) {
  ShellHarness h;
  h.Show();
  h.main->LVMenuItemClickEx(0);
  ASSERT_EQ(h.main->CurrentPage(), h.Find("TabMenuSwitch"));
  QWindow* w = h.main->windowHandle();
  ShellHarness::Key(w, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabMenuSwitch")) << "a release alone";
  ShellHarness::Key(w, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabMenuSwitch")) << "a press alone";
  ShellHarness::Key(w, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(h.main->CurrentPage(), h.Find("TabMenu"));
}

// "Adicionar" opens the naming with the focus in the name field; Escape, wherever the focus is
// on the page, closes it without saving and stays on the files page.
TEST(KeysTest, EscapeClosesTheNamingWithoutSaving) {
  for (const char* focus : {"EdLabFileName", "BtLabFileSave"}) {
    SCOPED_TRACE(focus);
    ShellHarness h;
    h.Show();
    h.main->LVMenuItemClickEx(6);  // LAB BUZZER
    ASSERT_EQ(h.main->CurrentPage(), h.Find("TabLabFiles"));
    h.Find<QAbstractButton>("BtAddLabFile")->click();
    auto* name = h.Find<QLineEdit>("EdLabFileName");
    ASSERT_TRUE(name->isVisible());
    ASSERT_EQ(h.main->focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Pisca"));
    h.Find(focus)->setFocus();

    h.KeyClick(Qt::Key_Escape);
    EXPECT_FALSE(h.S().IsMngLabFile);
    EXPECT_FALSE(h.Find("LayoutLabFile")->isVisible());
    EXPECT_TRUE(h.Find("LayoutLabFilesNav")->isEnabled());
    EXPECT_EQ(h.main->CurrentPage(), h.Find("TabLabFiles"));
    EXPECT_EQ(h.S().moduloAtivo, link::KBRIO_LABBUZZER);
    SQLite::Database db(h.db->DMdatabasePath().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM TabLabFiles").getInt(), 0) << "nothing saved";
    EXPECT_EQ(h.Find<QListWidget>("LVLabFiles")->count(), 0);
  }
}

}  // namespace
}  // namespace kubrio::test
