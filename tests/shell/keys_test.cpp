// SPDX-License-Identifier: GPL-3.0-or-later
// Keys as the desktop delivers them, window by window: a key counts on the main screen only when
// both its press and its release came to the main window, auto-repeated keys change nothing, and
// Escape closes the naming of a lab file wherever the focus is on that page.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

#include "ShellHarness.h"

namespace kubrio::test {
namespace {

const link::Timing kTiming = link::Timing::scaled(0.05);

// The firmware window takes Escape on its press and hides; the release then comes to the main
// window, which never had the press. On the menu with the link down, Back would end the program.
TEST(KeysTest, EscapeThatClosedTheFirmwareWindowDoesNothingOnTheMainWindow) {
  ShellHarness h;
  h.show();
  h.find<QToolButton>("BtReload")->click();
  QDialog* firmware = h.main->firmwareWindow();
  ASSERT_NE(firmware, nullptr);
  ASSERT_TRUE(firmware->isVisible());

  ShellHarness::sendKey(firmware->windowHandle(), QEvent::KeyPress, Qt::Key_Escape);
  ASSERT_FALSE(firmware->isVisible()) << "Escape closes the firmware window";
  ShellHarness::sendKey(h.main->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_TRUE(h.main->isVisible());
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));

  // Pressed and released here, Escape is Back: on the menu with the link down it closes.
  h.keyClick(Qt::Key_Escape);
  EXPECT_FALSE(h.main->isVisible());
}

// A release whose press went elsewhere (the window was just shown, or another window had the key)
// leaves the page alone; a press without its release does nothing either.
TEST(KeysTest, BackNeedsItsPressAndItsReleaseHere) {
  ShellHarness h;
  h.show();
  h.clickMenuItem(0);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenuSwitch"));
  QWindow* w = h.main->windowHandle();
  ShellHarness::sendKey(w, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenuSwitch")) << "a release alone";
  ShellHarness::sendKey(w, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenuSwitch")) << "a press alone";
  ShellHarness::sendKey(w, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));
}

// The Explorer with the car started and the start switch's re-arms past: what the number keys
// send from here on.
struct StartedExplorer {
  ShellHarness h{QStringLiteral("KBRIO-KEYS"), kTiming};
  QWindow* w = nullptr;

  StartedExplorer() {
    h.show();
    h.network->raise(true);
    h.clickMenuItem(0);  // Explorer; the focus goes to the start switch
    h.find<QAbstractButton>("SwCarStart")->click();
    FrameReceiver::pump(3 * kTiming.startRearm + 4 * kTiming.framePause);
    h.kit.clear();
    w = h.main->windowHandle();
  }
  // The movements of the drive packets from the first that is not a stop on.
  std::vector<int> moves() const {
    std::vector<int> out;
    for (const auto& f : drivesOf(h.kit))
      if (!out.empty() || f.at_(2) != 0) out.push_back(f.at_(2));
    return out;
  }
  // X11 without detectable auto-repeat: a held key's repeats come as plain release and press.
  void unmarkedRepeats(Qt::Key key, const QString& text, int times) {
    for (int i = 0; i < times; ++i) {
      qt_handleKeyEvent(w, QEvent::KeyRelease, key, Qt::NoModifier, text, false);
      qt_handleKeyEvent(w, QEvent::KeyPress, key, Qt::NoModifier, text, false);
      QCoreApplication::processEvents();
      FrameReceiver::pump(2 * kTiming.framePause);
    }
  }
  // FRENTE and FRENTE_ESQUERDA once each, then only stop packets.
  void expectTwoMovesThenStops(const char* after) const {
    const std::vector<int> all = moves();
    ASSERT_GE(all.size(), 4u) << ::testing::PrintToString(all) << ": stop packets stream";
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 2), (std::vector<int>{2, 5}));
    EXPECT_EQ(std::vector<int>(all.begin() + 2, all.end()), std::vector<int>(all.size() - 2, 0))
        << "only stop packets after " << after;
  }
};

// Two number keys held as on a real keyboard: the desktop repeats the last key pressed, as pairs
// of auto-repeated release and press, until it is released. Each key's movement goes out once;
// releasing "5" ends keyboard driving although "4" is still down, and the repeats of "4" must not
// start the car again: auto-repeated keys change nothing.
TEST(KeysTest, AutoRepeatedKeysChangeNothing) {
  StartedExplorer e;
  auto repeat = [&](Qt::Key key, const QString& text, int times) {
    for (int i = 0; i < times; ++i) {
      ShellHarness::sendKey(e.w, QEvent::KeyRelease, key, text, true);
      ShellHarness::sendKey(e.w, QEvent::KeyPress, key, text, true);
      FrameReceiver::pump(2 * kTiming.framePause);  // a few ticks between repeats
    }
  };
  const QString five = QStringLiteral("5"), four = QStringLiteral("4");
  ShellHarness::sendKey(e.w, QEvent::KeyPress, Qt::Key_5, five);
  ASSERT_TRUE(waitUntil([&] { return !e.moves().empty(); }, std::chrono::seconds(2)));
  repeat(Qt::Key_5, five, 8);
  ShellHarness::sendKey(e.w, QEvent::KeyPress, Qt::Key_4, four);
  repeat(Qt::Key_4, four, 8);
  EXPECT_EQ(e.moves(), (std::vector<int>{2, 5})) << "FRENTE, then FRENTE_ESQUERDA, once each";

  ShellHarness::sendKey(e.w, QEvent::KeyRelease, Qt::Key_5, five);
  repeat(Qt::Key_4, four, 12);
  e.expectTwoMovesThenStops("the release");
  ShellHarness::sendKey(e.w, QEvent::KeyRelease, Qt::Key_4, four);
}

// X11 without detectable auto-repeat: Qt does not mark every repeat, so a held key's repeat can
// come as a plain release followed at once by a plain press. The kit still hears the movement once.
TEST(KeysTest, UnmarkedRepeatPairsChangeNothing) {
  StartedExplorer e;
  const QString five = QStringLiteral("5");
  auto forwards = [&] {
    int n = 0;
    for (const auto& f : drivesOf(e.h.kit)) n += f.at_(2) == 2;
    return n;
  };
  ShellHarness::sendKey(e.w, QEvent::KeyPress, Qt::Key_5, five);
  ASSERT_TRUE(waitUntil([&] { return forwards() == 1; }, std::chrono::seconds(2)));
  e.unmarkedRepeats(Qt::Key_5, five, 6);
  EXPECT_EQ(forwards(), 1) << "FRENTE once while the key is held";

  // A real release still stops the car.
  ShellHarness::sendKey(e.w, QEvent::KeyRelease, Qt::Key_5, five);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto drives = drivesOf(e.h.kit);
        return !drives.empty() && drives.back().at_(2) == 0;
      },
      std::chrono::seconds(2)));
}

bool pressedForScreenReaders(QWidget* w) {
  return QAccessible::queryAccessibleInterface(w)->state().pressed;
}

// The same two keys on X11 without detectable auto-repeat: the repeats of "4" come as plain
// release and press pairs. After "5" is let go, those pairs must not start the car again.
TEST(KeysTest, UnmarkedRepeatsOfTheKeyStillHeldDoNotRestartTheCar) {
  StartedExplorer e;
  const QString five = QStringLiteral("5"), four = QStringLiteral("4");
  ShellHarness::sendKey(e.w, QEvent::KeyPress, Qt::Key_5, five);
  ASSERT_TRUE(waitUntil([&] { return !e.moves().empty(); }, std::chrono::seconds(2)));
  ShellHarness::sendKey(e.w, QEvent::KeyPress, Qt::Key_4, four);
  ASSERT_TRUE(waitUntil([&] { return e.moves().size() >= 2; }, std::chrono::seconds(2)));
  ShellHarness::sendKey(e.w, QEvent::KeyRelease, Qt::Key_5, five);
  e.unmarkedRepeats(Qt::Key_4, four, 12);
  e.expectTwoMovesThenStops("the release of 5");
  ShellHarness::sendKey(e.w, QEvent::KeyRelease, Qt::Key_4, four);
}

// Escape held on an activity page: the desktop repeats it as auto-repeated release and press
// pairs. Back happens once, at the real release; a repeat taken for a release would go back
// again on the menu and, with the link down, close the program.
TEST(KeysTest, HeldEscapeGoesBackOnce) {
  ShellHarness h;
  h.show();
  h.clickMenuItem(0);
  ASSERT_EQ(h.main->currentPage(), h.find("TabMenuSwitch"));
  QWindow* w = h.main->windowHandle();
  ShellHarness::sendKey(w, QEvent::KeyPress, Qt::Key_Escape);
  for (int i = 0; i < 5; ++i) {
    ShellHarness::sendKey(w, QEvent::KeyRelease, Qt::Key_Escape, {}, true);
    ShellHarness::sendKey(w, QEvent::KeyPress, Qt::Key_Escape, {}, true);
  }
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenuSwitch")) << "nothing before the release";
  ShellHarness::sendKey(w, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_TRUE(h.main->isVisible());
  EXPECT_EQ(h.main->currentPage(), h.find("TabMenu"));
}

// A held number key lights its pad button, and a screen reader hears it pressed as it hears a
// button held with the mouse; the release lets it go. The keys come as the desktop sends them.
TEST(KeysTest, HeldNumberKeyIsAnnouncedAsPressed) {
  ShellHarness h(QStringLiteral("KBRIO-KEYS"), kTiming);
  h.show();
  h.network->raise(true);
  h.clickMenuItem(0);  // EXPLORADOR
  h.find<QAbstractButton>("SwCarStart")->click();
  QWindow* w = h.main->windowHandle();
  const char* const pad[] = {"BtFreEsq",  "BtFrente", "BtFreDir",
                             "BtTrasEsq", "BtTras",   "BtTrasDir"};
  const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_5, "BtFrente"},
                                                  {Qt::Key_1, "BtTrasEsq"}};
  for (const auto& [key, name] : keys) {
    SCOPED_TRACE(name);
    const QString text = QString(QChar(key));
    ShellHarness::sendKey(w, QEvent::KeyPress, key, text);
    for (const char* other : pad)
      EXPECT_EQ(pressedForScreenReaders(h.find(other)), std::string_view(other) == name) << other;
    ShellHarness::sendKey(w, QEvent::KeyRelease, key, text);
    // A release is held back a moment, in case the press of a repeat follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pressedForScreenReaders(h.find(name)); }, 2000));
    for (const char* other : pad) EXPECT_FALSE(pressedForScreenReaders(h.find(other))) << other;
  }
  // A mouse press is announced the same way; the button is still a button with its press.
  auto* forward = h.find<QAbstractButton>("BtFrente");
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(forward);
  EXPECT_EQ(spoken->role(), QAccessible::Button);
  ASSERT_NE(spoken->actionInterface(), nullptr);
  EXPECT_TRUE(
      spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  QTest::mousePress(forward, Qt::LeftButton);
  EXPECT_TRUE(pressedForScreenReaders(forward));
  QTest::mouseRelease(forward, Qt::LeftButton);
  EXPECT_FALSE(pressedForScreenReaders(forward));
}

// "Adicionar" opens the naming with the focus in the name field; Escape, wherever the focus is
// on the page, closes it without saving and stays on the files page.
TEST(KeysTest, EscapeClosesTheNamingWithoutSaving) {
  for (const char* focus : {"EdLabFileName", "BtLabFileSave"}) {
    SCOPED_TRACE(focus);
    ShellHarness h;
    h.show();
    h.clickMenuItem(6);  // LAB BUZZER
    ASSERT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
    h.find<QAbstractButton>("BtAddLabFile")->click();
    auto* name = h.find<QLineEdit>("EdLabFileName");
    ASSERT_TRUE(name->isVisible());
    ASSERT_EQ(h.main->focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Pisca"));
    h.find(focus)->setFocus();

    h.keyClick(Qt::Key_Escape);
    EXPECT_FALSE(h.find("LayoutLabFile")->isVisible());
    EXPECT_TRUE(h.find("LayoutLabFilesNav")->isEnabled());
    EXPECT_EQ(h.main->currentPage(), h.find("TabLabFiles"));
    EXPECT_EQ(h.S().activity, link::KBRIO_LABBUZZER);
    SQLite::Database db(h.db->databasePath().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM TabLabFiles").getInt(), 0) << "nothing saved";
    EXPECT_EQ(h.find<QAbstractItemView>("LVLabFiles")->model()->rowCount(), 0);
  }
}

}  // namespace
}  // namespace kubrio::test
