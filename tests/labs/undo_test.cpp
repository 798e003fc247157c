// Deleting an event or a lab file offers "Desfazer" for a few seconds; undo puts the rows back
// exactly: same ids, same order, same values.

#include <gtest/gtest.h>

#include <QPushButton>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

namespace {
// Every row of both lab tables, every column, as text.
std::string Dump(LabRig& r) {
  SQLite::Database c(r.DbFile(), SQLite::OPEN_READONLY);
  std::string out;
  for (const char* sql : {"SELECT * FROM TabLabFiles ORDER BY ID",
                          "SELECT * FROM TabEventos ORDER BY ID"}) {
    SQLite::Statement st(c, sql);
    while (st.executeStep()) {
      for (int i = 0; i < st.getColumnCount(); ++i)
        out += st.getColumn(i).getString() + "|" + std::to_string(st.getColumn(i).getType()) + ",";
      out += "\n";
    }
  }
  return out;
}

QWidget* Banner(QWidget* page) {
  for (auto* w : page->findChildren<QWidget*>(QStringLiteral("UndoBanner")))
    if (w->isVisible()) return w;
  return nullptr;
}
}  // namespace

TEST(Undo, DeletedEventComesBackWithItsIdOrderAndValues) {
  LabRig r;
  const int f = r.AddFile(KBRIO_LABBUZZER, "Toque");
  r.AddEvent(f, 1, {{"BuzTime", 500}}, "Beep (500ms, 535Hz)");
  r.AddEvent(f, 2, {{"BuzTime", 1000}, {"BuzFreq", 23}}, "Beep (1000ms, 1970Hz)");
  r.AddEvent(f, 3, {{"BuzTime", 1500}}, "Beep (1500ms, 535Hz)");
  r.Open(KBRIO_LABBUZZER);
  const std::string before = Dump(r);

  QTest::mouseClick(r.RowButton(1, "BtEvtDelete"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.Events()->count() == 2; }, 2000));
  EXPECT_EQ(r.Column("SELECT EvtOrder FROM TabEventos ORDER BY ID"),
            (std::vector<long long>{1, 2}));
  QWidget* banner = Banner(r.screen->LabEventsPage());
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->findChild<QLabel*>("LbUndo")->text(), QStringLiteral("Evento excluído —"));
  EXPECT_EQ(r.Label("LbLabDuration"), QStringLiteral("Duração: 2,0 s"));

  QTest::mouseClick(banner->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  EXPECT_EQ(Dump(r), before);
  EXPECT_EQ(r.Events()->count(), 3);
  EXPECT_EQ(r.RowDetail(1), QStringLiteral("Beep (1000ms, 1970Hz)"));
  EXPECT_EQ(r.Label("LbLabDuration"), QStringLiteral("Duração: 3,0 s"));
  EXPECT_FALSE(banner->isVisible());
}

TEST(Undo, DeletedFileComesBackWithItsEventsAndTheOfferGoesAway) {
  LabRig r;
  r.AddFile(KBRIO_LABLED, "L1");
  const int l2 = r.AddFile(KBRIO_LABLED, "L2");
  r.AddEvent(l2, 1, {{"LedTime", 750}}, "Led verde (750ms, OFF)");
  r.AddFile(KBRIO_LABLED, "L3");
  r.screen->OpenLabActivity(KBRIO_LABLED);
  const std::string before = Dump(r);

  r.Files()->setCurrentRow(1);
  QTest::mouseClick(r.W("BtLabFileDelete"), Qt::LeftButton);
  EXPECT_EQ(r.ListTexts(r.Files()), (std::vector<QString>{"L1", "L3"}));
  QWidget* banner = Banner(r.screen->LabFilesPage());
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->findChild<QLabel*>("LbUndo")->text(), QStringLiteral("Arquivo excluído —"));
  QTest::mouseClick(banner->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  EXPECT_EQ(Dump(r), before);
  EXPECT_EQ(r.ListTexts(r.Files()), (std::vector<QString>{"L1", "L2", "L3"}));

  // Unused, the offer leaves after its few seconds (scaled here) and the deletion stays.
  r.Files()->setCurrentRow(0);
  QTest::mouseClick(r.W("BtLabFileDelete"), Qt::LeftButton);
  ASSERT_NE(Banner(r.screen->LabFilesPage()), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Banner(r.screen->LabFilesPage()); }, 3000));
  EXPECT_EQ(r.ListTexts(r.Files()), (std::vector<QString>{"L2", "L3"}));
}

TEST(Undo, LongFileNamesAreElidedWithTheWholeNameInTheTooltip) {
  LabRig r;
  const std::string longName(300, 'x');
  r.AddFile(KBRIO_LABBUZZER, longName);
  r.screen->OpenLabActivity(KBRIO_LABBUZZER);
  EXPECT_EQ(r.Files()->item(0)->toolTip(), QString::fromStdString(longName));
  EXPECT_EQ(r.Files()->textElideMode(), Qt::ElideRight);
  EXPECT_EQ(r.Files()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
