// SPDX-License-Identifier: GPL-3.0-or-later
// The event editor: new events from the editor's values, loading with the edit lock, writes of
// each control, summaries.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "LabRig.h"
#include "labs/EventSummary.h"
#include "store/LabStore.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;
using link::KBRIO_LABPROG;

// Drives the event editor through the lab pages and compares the places where an event shows: its
// database row, the editor's labels and the text in the list. Tests write rows over a connection
// of their own, open the file, act on widgets found by name and read the row back. Loading an
// event starts an edit lock during which spin box changes are ignored, so tests wait for unlock
// before changing one, while combo boxes and the slider are also used without that wait. This
// helper is the tail of a query for one event, appended to "SELECT column".
static std::string where(int id) { return " FROM TabEventos WHERE ID = " + std::to_string(id); }

TEST(EventEditor, NewBuzzerEventTakesTheEditorValues) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Dois");
  r.addEvent(f, 1, {{"BuzTime", 700}});
  r.addEvent(f, 2, {{"BuzTime", 700}});
  r.open(KBRIO_LABBUZZER);  // loads the first event: the spin box shows 700
  ASSERT_EQ(r.W<QSpinBox>("SBBuzTime")->value(), 700);
  QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
  const int id = r.editor()->eventId();
  // EvtOrder 3 follows the two existing events. LedColor is 1 although the rows written above hold
  // 0, so the new event is not a plain copy of a stored one.
  struct {
    const char* column;
    long long value;
  } want[] = {{"EvtOrder", 3}, {"BuzFreq", 0},    {"BuzTime", 700},    {"LedColor", 1},
              {"PgCarMov", 0}, {"PgCarVel", 100}, {"PgCarCurve", 100}, {"IDArquivo", f}};
  for (auto w : want)
    EXPECT_EQ(r.scalar(std::string("SELECT ") + w.column + where(id)), w.value) << w.column;
  EXPECT_EQ(r.text("SELECT Detail" + where(id)), "Beep (700ms, 535Hz)");
  EXPECT_EQ(r.listTexts(r.events()), (std::vector<QString>{"1", "2", "3"}));
  EXPECT_EQ(r.rowDetail(2), "Beep (700ms, 535Hz)");
  // Straight after the add the buzzer panel is visible but still disabled; no event row has been
  // clicked.
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isVisible());
  EXPECT_FALSE(r.W("LytEvtBuzSettings")->isEnabled());
}

TEST(EventEditor, ChoosingTheHighestNoteWritesItAndTheSummary) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Nota");
  const int id = r.addEvent(f, 1, {{"BuzTime", 300}}, "Beep (300ms, 535Hz)");
  r.open(KBRIO_LABBUZZER);
  LabRig::clickItem(r.events(), 0);
  auto* cb = r.W<QComboBox>("CBBuzFreq");
  cb->setCurrentIndex(cb->findText("(2)SI"));
  // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test emits
  // it to stand for the user's choice.
  emit cb->activated(cb->currentIndex());
  EXPECT_EQ(r.scalar("SELECT BuzFreq" + where(id)), 23);
  EXPECT_EQ(r.label("LbBuzFreqVal"), "1970Hz");
  EXPECT_EQ(r.label("LbBuzTimeVal"), "300ms");
  EXPECT_EQ(r.text("SELECT Detail" + where(id)), "Beep (300ms, 1970Hz)");
  EXPECT_EQ(r.rowDetail(0), "Beep (300ms, 1970Hz)");
}

// The controls show values limited to their range, while the row keeps what was stored: LedFreq 40
// shows as 16 and BuzTime 9000 as 3000, yet the database still holds 40 and 9000. Looking at an
// event must not alter it.
TEST(EventEditor, LoadingWritesNothingAndClampsOutOfRangeValues) {
  struct Case {
    const char* what;
    std::map<std::string, long long> stored;
    const char* control;
    int shown;
  } cases[] = {
      {"blink code 16", {{"LedFreq", 16}}, "SBLedFreq", 16},
      {"blink code 40", {{"LedFreq", 40}}, "SBLedFreq", 16},
      {"LED time 20", {{"LedTime", 20}}, "SBLedTime", 500},
      {"buzzer time 9000", {{"BuzTime", 9000}}, "SBBuzTime", 3000},
      {"car time 0", {{"PgCarTime", 0}}, "SpinBoxPgCarTempo", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabRig r;
    const int f = r.addFile(KBRIO_LABLED, "Carga");
    const int id = r.addEvent(f, 1, c.stored, "antes");
    // Opened as an LED file in every case, so the buzzer and car cases also show that controls of
    // other activities are loaded.
    r.open(KBRIO_LABLED);
    LabRig::clickItem(r.events(), 0);
    EXPECT_EQ(r.W<QSpinBox>(c.control)->value(), c.shown);
    // Checked after the lock has ended, so that a write held back until then would be noticed too.
    r.unlock();
    for (auto& [col, v] : c.stored) EXPECT_EQ(r.scalar("SELECT " + col + where(id)), v);
    EXPECT_EQ(r.text("SELECT Detail" + where(id)), "antes");
  }
  LabRig r;
  const int f = r.addFile(KBRIO_LABLED, "On");
  // Indexes past the end select the last entry: note 99 gives index 23 and movement 9 gives index
  // 6. Blink code 16 reads as ON instead of a frequency. Opening the file is enough to load its
  // first event, so no click is needed.
  r.addEvent(f, 1, {{"LedFreq", 16}, {"BuzFreq", 99}, {"PgCarMov", 9}});
  r.open(KBRIO_LABLED);
  EXPECT_EQ(r.label("LbLedFreqVal"), "ON");
  EXPECT_EQ(r.W<QComboBox>("CBBuzFreq")->currentIndex(), 23);
  EXPECT_EQ(r.label("LbBuzFreqVal"), "1970Hz");
  EXPECT_EQ(r.W<QComboBox>("ComboBoxPgCarMovimento")->currentIndex(), 6);
}

TEST(EventEditor, BlinkCodeChangeAfterTheLockIsWritten) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABLED, "Pisca");
  const int id = r.addEvent(f, 1, {{"LedFreq", 9}, {"LedColor", 1}, {"LedTime", 1000}});
  r.open(KBRIO_LABLED);
  LabRig::clickItem(r.events(), 0);
  r.W<QSpinBox>("SBLedFreq")->setValue(10);  // inside the lock: ignored
  EXPECT_EQ(r.scalar("SELECT LedFreq" + where(id)), 9);
  // Put back to 9 while still locked, so that the step after the lock is a real change from 9 to
  // 10; left at 10, it would go to 11.
  r.W<QSpinBox>("SBLedFreq")->setValue(9);
  r.unlock();
  r.W<QSpinBox>("SBLedFreq")->stepUp();
  EXPECT_EQ(r.scalar("SELECT LedFreq" + where(id)), 10);
  // Code 10 is shown as 5,0Hz, with a decimal comma, and the summary uses the same text.
  EXPECT_EQ(r.label("LbLedFreqVal"), "5,0Hz");
  EXPECT_EQ(r.text("SELECT Detail" + where(id)), "Led verde (1000ms, 5,0Hz)");
}

TEST(EventEditor, ProgrammedCarSummaryAndControls) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Carro");
  const int id = r.addEvent(f, 1, {{"PgCarTime", 3}});
  r.open(KBRIO_LABPROG);
  // Opening the programmed car activity asks for a car exactly once.
  EXPECT_EQ(r.newCars, 1);
  EXPECT_FALSE(r.W("RctLabPlayLoop")->isEnabled());
  LabRig::clickItem(r.events(), 0);
  EXPECT_TRUE(r.W("LytEvtProGCarSettings")->isVisible());
  auto* mov = r.W<QComboBox>("ComboBoxPgCarMovimento");
  mov->setCurrentIndex(mov->findText("TRAS_DIREITA"));
  emit mov->activated(mov->currentIndex());
  EXPECT_EQ(r.scalar("SELECT PgCarMov" + where(id)), 4);
  EXPECT_EQ(r.rowDetail(0), "TRAS_DIREITA (3s)");
  EXPECT_EQ(r.text("SELECT Detail" + where(id)), "TRAS_DIREITA (3s)");
  auto* vel = r.W<QSlider>("TrackBarLabProgCarVel");
  vel->setFocus();
  // A real key press takes the slider one step down, from the default 100 to 99. Only the speed
  // moves; the curve label stays at 100.
  QTest::keyClick(vel, Qt::Key_Left);
  EXPECT_EQ(r.scalar("SELECT PgCarVel" + where(id)), 99);
  EXPECT_EQ(r.W<QLabel>("LbPgCarVelVal")->text(), QStringLiteral("99"));
  EXPECT_EQ(r.W<QLabel>("LbPgCarCurveVal")->text(), QStringLiteral("100"));
  // The combo box and slider above were written without this wait; the spin box needs the lock to
  // be over.
  r.unlock();
  r.W<QSpinBox>("SpinBoxPgCarTempo")->setValue(5);
  EXPECT_EQ(r.scalar("SELECT PgCarTime" + where(id)), 5);
  EXPECT_EQ(r.rowDetail(0), "TRAS_DIREITA (5s)");
}

TEST(EventEditor, WriteToADeletedRowChangesNothingButRefreshes) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABBUZZER, "Sumiu");
  const int id = r.addEvent(f, 1, {{"BuzTime", 200}});
  r.open(KBRIO_LABBUZZER);
  LabRig::clickItem(r.events(), 0);
  {
    // The block closes this connection before the editor writes, so the delete is finished and
    // holds no lock on the database.
    SQLite::Database c(r.dbFile(), SQLite::OPEN_READWRITE);
    c.exec("DELETE FROM TabEventos WHERE ID = " + std::to_string(id));
  }
  r.unlock();
  r.W<QSpinBox>("SBBuzTime")->setValue(400);
  // The write finds no row and must not insert one. The label and the list still take the new
  // value, and the user gets no message.
  EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM TabEventos"), 0);
  EXPECT_EQ(r.label("LbBuzTimeVal"), "400ms");
  EXPECT_EQ(r.rowDetail(0), "Beep (400ms, 535Hz)");
  EXPECT_TRUE(r.messages.empty());
}

// The summaries the editor builds from its labels are the ones summarizeEvent gives for the rows
// it wrote, also where a stored value outside a control's range stays in the row.
TEST(EventEditor, WrittenSummariesAreThoseOfTheStoredEvents) {
  struct Case {
    int kind;
    std::map<std::string, long long> stored;
    // Changes a single control, so the row's other out-of-range values are not what was edited:
    // the buzzer case picks note 5 and leaves the time of 9000 untouched.
    void (*edit)(LabRig& r);
  } cases[] = {
      {KBRIO_LABBUZZER,
       {{"BuzTime", 9000}, {"BuzFreq", 99}},
       [](LabRig& r) {
         auto* cb = r.W<QComboBox>("CBBuzFreq");
         cb->setCurrentIndex(5);
         emit cb->activated(5);
       }},
      {KBRIO_LABLED,
       {{"LedColor", 7}, {"LedTime", 20}, {"LedFreq", 40}},
       [](LabRig& r) {
         auto* cb = r.W<QComboBox>("CBLedColor");
         cb->setCurrentIndex(1);
         emit cb->activated(1);
       }},
      {KBRIO_LABPROG,
       {{"PgCarMov", 9}, {"PgCarTime", 0}},
       [](LabRig& r) { r.W<QSpinBox>("SpinBoxPgCarTempo")->stepUp(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LabRig r;
    const int f = r.addFile(c.kind, "Resumo");
    r.addEvent(f, 1, c.stored, "antes");
    r.open(c.kind);
    LabRig::clickItem(r.events(), 0);
    r.unlock();
    c.edit(r);
    // Adds a second event from the editor's values, so the loop below compares both kinds of
    // written summary: one from an edit and one from an add.
    QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
    const std::vector<store::LabEvent> events = store::LabStore(r.db).eventsOfFile(f);
    ASSERT_EQ(events.size(), 2u);
    for (const store::LabEvent& e : events) {
      // "antes" was the text stored beforehand; finding it again would mean that the edit never
      // rewrote the summary.
      EXPECT_NE(e.detail.toStdString(), "antes");
      EXPECT_EQ(e.detail.toStdString(), labs::summarizeEvent(c.kind, e).toStdString());
    }
  }
}

// A screen reader names each of the lab's lists by what it chooses, and reads the choice as its
// value: Qt on Linux would name a combo box by its current text.
TEST(EventEditor, ListsAreAnnouncedByWhatTheyChoose) {
  const struct {
    const char* combo;
    int kind;
    const char* forWhat;
  } cases[] = {
      {"CBBuzFreq", KBRIO_LABBUZZER, "Som"},
      {"CBLedColor", KBRIO_LABLED, "LED"},
      {"ComboBoxPgCarMovimento", KBRIO_LABPROG, "Movimento"},
      {"CBPathFloor", KBRIO_LABPROG, "Chão"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combo);
    LabRig r;
    r.addEvent(r.addFile(c.kind, "Lista"), 1);
    r.open(c.kind);
    // The click brings up the settings panel, without which the combo box might not be visible.
    LabRig::clickItem(r.events(), 0);
    auto* combo = r.W<QComboBox>(c.combo);
    ASSERT_TRUE(combo->isVisible());
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::ComboBox);
    EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.forWhat));
    EXPECT_EQ(a11y->text(QAccessible::Value), combo->currentText());
    // Picks an entry that differs from the current one, whatever that is. The accessible value
    // must follow the change while the name stays the same.
    const int other = combo->currentIndex() == 0 ? 1 : 0;
    combo->setCurrentIndex(other);
    EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.forWhat));
    EXPECT_EQ(a11y->text(QAccessible::Value), combo->itemText(other));
  }
}
