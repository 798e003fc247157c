// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting an event or a lab file offers "Desfazer" while the page stays open, for every deletion
// made on it (Ctrl+Z too); undo puts the rows back exactly: same ids, same order, same values.
// Leaving the page lets the deletions stand.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWindow>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

namespace {
// Every row of both lab tables, every column, as text.
std::string dump(LabRig& r) {
  // Reads through a connection of its own, so two dumps compare what has reached the database
  // file, not what the page shows.
  SQLite::Database c(r.dbFile(), SQLite::OPEN_READONLY);
  std::string out;
  for (const char* sql :
       {"SELECT * FROM TabLabFiles ORDER BY ID", "SELECT * FROM TabEventos ORDER BY ID"}) {
    SQLite::Statement st(c, sql);
    while (st.executeStep()) {
      // The storage type follows each value, so a number that came back as text is noticed:
      // integer 5 gives "5|1," and text 5 gives "5|3,".
      for (int i = 0; i < st.getColumnCount(); ++i)
        out += st.getColumn(i).getString() + "|" + std::to_string(st.getColumn(i).getType()) + ",";
      out += "\n";
    }
  }
  return out;
}

// Finds the banner by object name at any depth. A banner that exists but is hidden counts as no
// offer, so null is what the tests expect once there is nothing left to undo.
QWidget* bannerOf(QWidget* page) {
  for (auto* w : page->findChildren<QWidget*>(QStringLiteral("UndoBanner")))
    if (w->isVisible()) return w;
  return nullptr;
}
// Answers "(none)" when no banner shows, so a wrong expectation fails with readable text instead
// of a null dereference.
std::string bannerText(QWidget* page) {
  QWidget* banner = bannerOf(page);
  return banner ? banner->findChild<QLabel*>("LbUndo")->text().toStdString() : "(none)";
}
// A failed ASSERT returns from this helper only; the test that called it goes on to its own
// checks.
void clickUndo(QWidget* page) {
  QWidget* banner = bannerOf(page);
  ASSERT_NE(banner, nullptr);
  QTest::mouseClick(banner->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
}
// Ctrl+Z as the desktop hands it to the window, the focus on `focus`.
void pressUndoKey(LabRig& r, QWidget* focus) {
  // Focus takes effect only in the active window, so activation is awaited before setFocus.
  r.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&r.window));
  focus->setFocus(Qt::OtherFocusReason);
  for (auto type : {QEvent::KeyPress, QEvent::KeyRelease})
    qt_handleKeyEvent(r.window.windowHandle(), type, Qt::Key_Z, Qt::ControlModifier);
  // Runs whatever the key press posted, so the caller can check the result at once.
  QCoreApplication::processEvents();
}
}  // namespace

// The middle event is the one deleted, so undo must put it between its neighbours. It is also the
// only one with a BuzFreq, so a value lost on the way shows in the dump.
TEST(Undo, DeletedEventComesBackWithItsIdOrderAndValues) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 500}}, "Beep (500ms, 535Hz)");
  r.addEvent(f, 2, {{"BuzTime", 1000}, {"BuzFreq", 23}}, "Beep (1000ms, 1970Hz)");
  r.addEvent(f, 3, {{"BuzTime", 1500}}, "Beep (1500ms, 535Hz)");
  r.open(KBRIO_LABBUZZER);
  const std::string before = dump(r);

  r.clickRowButton(1, "BtEvtDelete");
  // The row may leave the list only after the event loop has turned, hence the wait of up to two
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 2; }, 2000));
  // The two survivors were 1 and 3 and are renumbered 1 and 2, so undo has to restore the third
  // event's order as well as the deleted row.
  EXPECT_EQ(r.column("SELECT EvtOrder FROM TabEventos ORDER BY ID"),
            (std::vector<long long>{1, 2}));
  QWidget* banner = bannerOf(r.eventsPage);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->findChild<QLabel*>("LbUndo")->text(), QStringLiteral("Evento excluído —"));
  // 500 + 1500 ms are left, 2,0 s; with the 1000 ms event back the total is 3,0 s.
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 2,0 s"));

  QTest::mouseClick(banner->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  EXPECT_EQ(dump(r), before);
  EXPECT_EQ(LabRig::count(r.events()), 3);
  EXPECT_EQ(r.rowDetail(1), QStringLiteral("Beep (1000ms, 1970Hz)"));
  EXPECT_EQ(r.label("LbLabDuration"), QStringLiteral("Duração: 3,0 s"));
  // The same pointer is read after the undo, so this relies on the banner being hidden, not
  // deleted at once.
  EXPECT_FALSE(banner->isVisible());
}

// L2 is in the middle and owns an event, so the dump matches only if the file, its place and its
// event all return.
TEST(Undo, DeletedFileComesBackWithItsEventsAndTheOfferGoesAway) {
  LabRig r;
  r.addFile(KBRIO_LABLED, "L1");
  const int l2 = r.addFile(KBRIO_LABLED, "L2");
  r.addEvent(l2, 1, {{"LedTime", 750}}, "Led verde (750ms, OFF)");
  r.addFile(KBRIO_LABLED, "L3");
  r.filesPage->openActivity(KBRIO_LABLED);
  const std::string before = dump(r);

  // The delete button acts on the list's current row, so the row is set first.
  LabRig::setCurrentRow(r.files(), 1);
  QTest::mouseClick(r.W("BtLabFileDelete"), Qt::LeftButton);
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"L1", "L3"}));
  QWidget* banner = bannerOf(r.filesPage);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->findChild<QLabel*>("LbUndo")->text(), QStringLiteral("Arquivo excluído —"));
  QTest::mouseClick(banner->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  EXPECT_EQ(dump(r), before);
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"L1", "L2", "L3"}));

  // Leaving the page lets the deletion stand: the offer goes with it.
  LabRig::setCurrentRow(r.files(), 0);
  QTest::mouseClick(r.W("BtLabFileDelete"), Qt::LeftButton);
  ASSERT_NE(bannerOf(r.filesPage), nullptr);
  LabRig::clickItem(r.files(), 0);  // opens L2: the events page
  r.waitListed();
  r.filesPage->openActivity(KBRIO_LABLED);
  EXPECT_EQ(bannerOf(r.filesPage), nullptr);
  // The shortcut must find nothing either: a hidden banner alone would not prove that the deletion
  // can no longer be undone.
  pressUndoKey(r, r.files());
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"L2", "L3"}));
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles"), 2);
}

// Two deletions in a row: both stay undoable, the newest first, by "Desfazer" and by Ctrl+Z.
TEST(Undo, TwoEventDeletionsAreBothUndone) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Toque");
  // Durations of 100, 200, 300 and 400 ms identify the events in the queries below.
  for (int i = 1; i <= 4; ++i) r.addEvent(f, i, {{"BuzTime", 100 * i}}, "Beep");
  r.open(KBRIO_LABBUZZER);
  const std::string before = dump(r);

  r.clickRowButton(0, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 3; }, 2000));
  // The list is now 200, 300, 400, so row 1 is the 300 ms event.
  r.clickRowButton(1, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 2; }, 2000));
  EXPECT_EQ(r.column("SELECT BuzTime FROM TabEventos ORDER BY ID"),
            (std::vector<long long>{200, 400}));
  // The count leaves out the deletion the button would undo next: two are pending, so it says 1.
  EXPECT_EQ(bannerText(r.eventsPage), "Evento excluído (mais 1 para desfazer) —");

  clickUndo(r.eventsPage);
  EXPECT_EQ(r.column("SELECT BuzTime FROM TabEventos ORDER BY ID"),
            (std::vector<long long>{200, 300, 400}));
  EXPECT_EQ(bannerText(r.eventsPage), "Evento excluído —");
  pressUndoKey(r, r.events());
  // Equal only if the first undo left the older deletion's saved order usable.
  EXPECT_EQ(dump(r), before);
  EXPECT_EQ(LabRig::count(r.events()), 4);
  EXPECT_EQ(bannerOf(r.eventsPage), nullptr);
}

TEST(Undo, TwoFileDeletionsAreBothUndone) {
  LabRig r;
  for (const char* name : {"A", "B", "C"}) r.addFile(KBRIO_LABLED, name);
  r.filesPage->openActivity(KBRIO_LABLED);
  const std::string before = dump(r);
  // C goes first, then A, whose row has not moved. Undo runs backwards: A returns, then C.
  for (int row : {2, 0}) {
    LabRig::setCurrentRow(r.files(), row);
    QTest::mouseClick(r.W("BtLabFileDelete"), Qt::LeftButton);
  }
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"B"}));
  EXPECT_EQ(bannerText(r.filesPage), "Arquivo excluído (mais 1 para desfazer) —");
  pressUndoKey(r, r.files());
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"A", "B"}));
  clickUndo(r.filesPage);
  EXPECT_EQ(dump(r), before);
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"A", "B", "C"}));
  EXPECT_EQ(bannerOf(r.filesPage), nullptr);
}

// The 300 letters stand in for a name wider than the list: it is cut at the right, with no
// sideways scrolling.
TEST(Undo, LongFileNamesAreElidedWithTheWholeNameInTheTooltip) {
  LabRig r;
  const std::string longName(300, 'x');
  r.addFile(KBRIO_LABBUZZER, longName);
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  EXPECT_EQ(r.files()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
            QString::fromStdString(longName));
  EXPECT_EQ(r.files()->textElideMode(), Qt::ElideRight);
  EXPECT_EQ(r.files()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
