// SPDX-License-Identifier: GPL-3.0-or-later
// Lab files and event lists: naming, listing, opening and deleting files; deleting events with
// renumbering; the Delete key.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

// Drives the files page and the events page through a LabRig with clicks, keys and direct page
// calls, then checks the lists, the editor and the database rows against one another. Tests store
// their files and events first and open a page afterwards, so the lists fill from rows that
// already exist. Row counts such as 0 or 4 rely on a new LabRig for each test or table case. A
// delete made by a click on a row is waited for before later rows are used, while
// deleteKeyPressed() is checked as soon as it returns.
static void saveFile(LabRig& r, const QString& name) {
  QTest::mouseClick(r.W("BtAddLabFile"), Qt::LeftButton);
  EXPECT_TRUE(r.W("LayoutLabFile")->isVisible());
  EXPECT_FALSE(r.W("LayoutLabFilesNav")->isEnabled());
  r.W<QLineEdit>("EdLabFileName")->setText(name);
  QTest::mouseClick(r.W("BtLabFileSave"), Qt::LeftButton);
}

TEST(LabFiles, NewFilesAreListedByTheirTypeLast) {
  struct Case {
    const char* what;
    QString name;
  } cases[] = {{"named", "Pisca"}, {"empty name", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabRig r;
    r.addFile(KBRIO_LABBUZZER, "B1");
    r.addFile(KBRIO_LABBUZZER, "B2");
    // L1 is the third file stored but the first of its type, so a position in the list and an ID
    // cannot be mistaken for each other.
    r.addFile(KBRIO_LABLED, "L1");
    r.filesPage->openActivity(KBRIO_LABLED);
    EXPECT_EQ(r.session.activity, KBRIO_LABLED);
    saveFile(r, c.name);
    EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"L1", c.name}));
    EXPECT_FALSE(r.W("LayoutLabFile")->isVisible());
    EXPECT_TRUE(r.W("LayoutLabFilesNav")->isEnabled());
    // The keys stay on the page, not on whatever follows the hidden name editor.
    EXPECT_EQ(r.files()->window()->focusWidget(), r.files());
    // The highest ID is the row just saved, so this reads the new file and not L1.
    EXPECT_EQ(r.text("SELECT Nome FROM TabLabFiles ORDER BY ID DESC LIMIT 1"),
              c.name.toStdString());
    EXPECT_EQ(r.scalar("SELECT Tipo FROM TabLabFiles ORDER BY ID DESC LIMIT 1"), 6);
  }
}

TEST(LabFiles, BackCancelsNaming) {
  LabRig r;
  r.filesPage->openActivity(KBRIO_LABBUZZER);
  QTest::mouseClick(r.W("BtAddLabFile"), Qt::LeftButton);
  EXPECT_TRUE(r.filesPage->naming());
  // Leaving the naming state does not save: the count below stays 0 because no row was written
  // when naming began.
  r.filesPage->setNaming(false);
  EXPECT_FALSE(r.filesPage->naming());
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles"), 0);
}

TEST(LabFiles, DeletingTheSecondLedFileKeepsItsEvents) {
  LabRig r;
  r.addFile(KBRIO_LABBUZZER, "B1");
  r.addFile(KBRIO_LABBUZZER, "B2");
  const int l1 = r.addFile(KBRIO_LABLED, "L1");
  const int l2 = r.addFile(KBRIO_LABLED, "L2");
  r.addEvent(l2, 1);
  r.filesPage->openActivity(KBRIO_LABLED);
  // Row 1 counts within the LED list, where it is L2. Among all four stored files, position 1
  // would be B2, so the delete has to go by the file behind the row.
  LabRig::setCurrentRow(r.files(), 1);
  r.files()->findChild<QAction*>("ActLabFileDelete")->trigger();
  EXPECT_EQ(r.listTexts(r.files()), (std::vector<QString>{"L1"}));
  EXPECT_EQ(r.column("SELECT ID FROM TabLabFiles WHERE Tipo = 6"), (std::vector<long long>{l1}));
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabLabFiles"), 3);
  // Deleting a file removes its row in TabLabFiles and nothing else: the event still carries the
  // ID of the file that is gone.
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = " + std::to_string(l2)), 1);
}

TEST(labEvents, DeletingTheSecondOfFourRenumbers) {
  LabRig r;
  const int other = r.addFile(KBRIO_LABBUZZER, "Outro");
  const int f = r.addFile(KBRIO_LABBUZZER, "Quatro");
  std::vector<int> ids;
  for (int i = 1; i <= 4; ++i) ids.push_back(r.addEvent(f, i, {}, "d" + std::to_string(i)));
  r.addEvent(other, 1);
  // The second argument picks the row to open: 0 would be "Outro", 1 is "Quatro".
  r.open(KBRIO_LABBUZZER, 1);
  r.clickRowButton(1, "BtEvtDelete");
  // The row leaves the list some time after the click. The ASSERT ends the test if it does not,
  // because the checks below index the remaining rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 3; }, 2000));
  const std::string where = " FROM TabEventos WHERE IDArquivo = " + std::to_string(f);
  EXPECT_EQ(r.column("SELECT ID" + where + " ORDER BY ID"),
            (std::vector<long long>{ids[0], ids[2], ids[3]}));
  // IDs stay as they were and EvtOrder closes the gap: d3 moves from 3 to 2 and d4 from 4 to 3,
  // while d1 keeps 1.
  EXPECT_EQ(r.column("SELECT EvtOrder" + where + " ORDER BY ID"),
            (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(r.text("SELECT Detail" + where + " AND EvtOrder = 2"), "d3");
  EXPECT_EQ(r.listTexts(r.events()), (std::vector<QString>{"1", "2", "3"}));
  // Each row's "Play" and "Excluir" say which event they act on, also after renumbering.
  EXPECT_EQ(r.rowButtonDescription(1), QStringLiteral("Evento 2: d3"));
  EXPECT_EQ(r.rowButtonDescription(2), QStringLiteral("Evento 3: d4"));
  // The delegate draws each row's own number and summary, selected or not.
  labs::EventListView* list = r.events();
  const QStyle::State states[] = {QStyle::State_Enabled,
                                  QStyle::State_Enabled | QStyle::State_Selected};
  for (QStyle::State state : states) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = QRect(0, 0, 300, 40);
    option.state = state;
    option.widget = list;
    // Both calls share one option and one image size, so a difference between the images can come
    // only from the row's index.
    auto paint = [&](int row) {
      QImage image(300, 40, QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter p(&image);
      list->itemDelegate()->paint(&p, option, list->model()->index(row, 0));
      return image;
    };
    EXPECT_NE(paint(0), paint(1)) << int(state);
  }
  // Renumbering is limited to one file: the event of "Outro" is neither deleted nor moved.
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = " + std::to_string(other)),
            1);
}

TEST(labEvents, EmptyFileAndThePlayButton) {
  LabRig r;
  r.addFile(KBRIO_LABBUZZER, "Vazio");
  r.open(KBRIO_LABBUZZER);
  EXPECT_EQ(LabRig::count(r.events()), 0);
  // A file opened empty leaves the play button enabled, whereas deleting the last event disables
  // it below. The two empty lists are different states.
  EXPECT_TRUE(r.W("RctLabPlayOnce")->isEnabled());
  QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
  ASSERT_EQ(LabRig::count(r.events()), 1);
  r.clickRowButton(0, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 0; }, 2000));
  EXPECT_FALSE(r.W("RctLabPlayOnce")->isEnabled());
}

TEST(labEvents, DeleteKeyDeletesTheArmedEventOnce) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Tecla");
  for (int i = 1; i <= 3; ++i) r.addEvent(f, i);
  r.open(KBRIO_LABBUZZER);
  EXPECT_FALSE(r.eventsPage->deleteKeyPressed());  // nothing clicked yet
  LabRig::clickItem(r.events(), 0);
  // The key counts only while the list has the focus, so the focus is set here instead of relying
  // on the click.
  r.events()->setFocus();
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isEnabled());
  EXPECT_TRUE(r.eventsPage->deleteKeyPressed());
  EXPECT_EQ(LabRig::count(r.events()), 2);
  // The editor showed the deleted event: it stays locked, nothing selected, until a click.
  EXPECT_FALSE(r.W("LytEvtBuzSettings")->isEnabled());
  EXPECT_TRUE(r.events()->selectionModel()->selectedIndexes().isEmpty());
  // The return value tells whether the press deleted something. A second press gives false, so a
  // key held down cannot eat through the list.
  EXPECT_FALSE(r.eventsPage->deleteKeyPressed());
  EXPECT_EQ(LabRig::count(r.events()), 2);
  EXPECT_EQ(r.listTexts(r.events()), (std::vector<QString>{"1", "2"}));
  LabRig::clickItem(r.events(), 1);
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isEnabled());
}

TEST(labEvents, DeleteKeyIsHeldBackOutsideTheEventsListUse) {
  struct Case {
    const char* what;
    std::function<void(LabRig&, int other)> arrange;
  } cases[] = {
      {"a spin box has the focus",
       [](LabRig& r, int) {
         // A hidden widget cannot take the keyboard focus, so the panel around the spin box is
         // shown first.
         r.W("LytEvtBuzSettings")->show();
         r.W("SBBuzTime")->setFocus();
       }},
      {"the files page is shown", [](LabRig& r, int) { r.stack->setCurrentWidget(r.filesPage); }},
      {"another file was opened since",
       [](LabRig& r, int) {
         r.stack->setCurrentWidget(r.filesPage);
         // Row 1 is file B, while the event clicked before belongs to A. That earlier click must
         // not arm a delete in either file.
         LabRig::clickItem(r.files(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabRig r;
    const int f = r.addFile(KBRIO_LABBUZZER, "A");
    const int g = r.addFile(KBRIO_LABBUZZER, "B");
    // Two events in each of two files make 4, so a wrong delete in either one would show as 3.
    for (int i = 1; i <= 2; ++i) r.addEvent(f, i), r.addEvent(g, i);
    r.open(KBRIO_LABBUZZER);
    LabRig::clickItem(r.events(), 0);
    // Qt reports a focus widget only for the active window, so the window is activated before a
    // case moves the focus.
    QApplication::setActiveWindow(&r.window);
    c.arrange(r, g);
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.eventsPage->deleteKeyPressed());
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabEventos"), 4);
  }
}

// The current row's "Play" and "Excluir" are real push buttons: announced as buttons with the
// event they act on, reached with Tab from the list, and pressed like any button. Only that row
// has them; Space on the list plays the current row too.
TEST(labEvents, TheCurrentRowsButtonsAreRealButtons) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Tres");
  // BuzTime is 100, 200 and 300 for events 1 to 3, which lets the frames below tell which event
  // was sent.
  for (int i = 1; i <= 3; ++i) r.addEvent(f, i, {{"BuzTime", 100 * i}}, "d" + std::to_string(i));
  r.open(KBRIO_LABBUZZER);
  r.linkUp();
  LabRig::clickItem(r.events(), 1);
  const auto buttons = r.events()->viewport()->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2) << "real buttons on the current row only";
  auto* play = r.events()->findChild<QPushButton*>("BtEvtPlay");
  auto* del = r.events()->findChild<QPushButton*>("BtEvtDelete");
  ASSERT_TRUE(play && del);
  EXPECT_TRUE(play->isVisible());
  // The real button must lie exactly where the row's button is expected, or a click on the row
  // would miss it.
  EXPECT_EQ(play->mapTo(r.events()->viewport(), play->rect().center()),
            r.rowButtonRect(1, "BtEvtPlay").center());
  for (QPushButton* b : {play, del}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Evento 2: d2"));
  }
  EXPECT_EQ(play->text(), QStringLiteral("Play"));
  EXPECT_EQ(del->text(), QStringLiteral("Excluir"));

  r.events()->setFocus();
  QTest::keyClick(r.events(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), play)
      << QApplication::focusWidget()->objectName().toStdString();
  QTest::keyClick(play, Qt::Key_Space);
  ASSERT_TRUE(r.waitFrames(2));
  // Two frames are already in. The extra 300 ms give a surplus frame time to arrive, and the exact
  // comparison below would then fail.
  test::FrameReceiver::pump(std::chrono::milliseconds(300));
  EXPECT_EQ(r.Seq(), (std::vector<std::string>{"evt 2 2 0 200 535", "play 2"}));
  // The label returns to PLAY when the playback is over, and the next one starts from that idle
  // state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.label("LbLabPlayOnce") == "PLAY"; }, 3000));

  // Space on the list itself: the current row, moved there with the arrow key.
  r.events()->setFocus();
  // Down moves the current row from 1 to 2, so Space now plays event 3 with its 300 ms.
  QTest::keyClick(r.events(), Qt::Key_Down);
  QTest::keyClick(r.events(), Qt::Key_Space);
  ASSERT_TRUE(r.waitFrames(4));
  // The first playback took positions 0 and 1, so position 2 is the first frame of the second.
  EXPECT_EQ(r.Seq().at(2), "evt 3 2 0 300 535");

  // The current row is still row 2, so this button deletes d3.
  QTest::mouseClick(r.events()->findChild<QPushButton*>("BtEvtDelete"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 2; }, 2000));
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabEventos WHERE Detail = 'd3'"), 0);
  // The first row goes: the rows renumber, and the buttons say so.
  LabRig::clickItem(r.events(), 1);
  r.clickRowButton(0, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return LabRig::count(r.events()) == 1; }, 2000));
  auto* left = r.events()->findChild<QPushButton*>("BtEvtPlay");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->accessibleDescription(), QStringLiteral("Evento 1: d2"));
}
