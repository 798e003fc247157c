// Lab files and event lists: naming, listing, opening and deleting files; deleting events with
// renumbering; the Delete key.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "LabRig.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;

static void SaveFile(LabRig& r, const QString& name) {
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
    r.AddFile(KBRIO_LABBUZZER, "B1");
    r.AddFile(KBRIO_LABBUZZER, "B2");
    r.AddFile(KBRIO_LABLED, "L1");
    r.screen->OpenLabActivity(KBRIO_LABLED);
    EXPECT_EQ(r.session.moduloAtivo, KBRIO_LABLED);
    SaveFile(r, c.name);
    EXPECT_EQ(r.ListTexts(r.Files()), (std::vector<QString>{"L1", c.name}));
    EXPECT_FALSE(r.W("LayoutLabFile")->isVisible());
    EXPECT_TRUE(r.W("LayoutLabFilesNav")->isEnabled());
    // The keys stay on the page, not on whatever follows the hidden name editor.
    EXPECT_EQ(r.Files()->window()->focusWidget(), r.Files());
    EXPECT_EQ(
        r.Text("SELECT Nome FROM TabLabFiles WHERE ID = " + std::to_string(r.session.vIDLabFile)),
        c.name.toStdString());
    EXPECT_EQ(r.Scalar("SELECT Tipo FROM TabLabFiles ORDER BY ID DESC LIMIT 1"), 6);
  }
}

TEST(LabFiles, BackCancelsNaming) {
  LabRig r;
  r.screen->OpenLabActivity(KBRIO_LABBUZZER);
  QTest::mouseClick(r.W("BtAddLabFile"), Qt::LeftButton);
  EXPECT_TRUE(r.session.IsMngLabFile);
  r.screen->SetLabFileNaming(false);
  EXPECT_FALSE(r.session.IsMngLabFile);
  EXPECT_EQ(r.Scalar("SELECT COUNT(*) FROM TabLabFiles"), 0);
}

TEST(LabFiles, DeletingTheSecondLedFileKeepsItsEvents) {
  LabRig r;
  r.AddFile(KBRIO_LABBUZZER, "B1");
  r.AddFile(KBRIO_LABBUZZER, "B2");
  const int l1 = r.AddFile(KBRIO_LABLED, "L1");
  const int l2 = r.AddFile(KBRIO_LABLED, "L2");
  r.AddEvent(l2, 1);
  r.screen->OpenLabActivity(KBRIO_LABLED);
  r.Files()->setCurrentRow(1);
  r.Files()->findChild<QAction*>("ActLabFileDelete")->trigger();
  EXPECT_EQ(r.ListTexts(r.Files()), (std::vector<QString>{"L1"}));
  EXPECT_EQ(r.Column("SELECT ID FROM TabLabFiles WHERE Tipo = 6"), (std::vector<long long>{l1}));
  EXPECT_EQ(r.Scalar("SELECT COUNT(*) FROM TabLabFiles"), 3);
  EXPECT_EQ(r.Scalar("SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = " + std::to_string(l2)), 1);
}

TEST(LabEvents, DeletingTheSecondOfFourRenumbers) {
  LabRig r;
  const int other = r.AddFile(KBRIO_LABBUZZER, "Outro");
  const int f = r.AddFile(KBRIO_LABBUZZER, "Quatro");
  std::vector<int> ids;
  for (int i = 1; i <= 4; ++i) ids.push_back(r.AddEvent(f, i, {}, "d" + std::to_string(i)));
  r.AddEvent(other, 1);
  r.Open(KBRIO_LABBUZZER, 1);
  QTest::mouseClick(r.RowButton(1, "BtEvtDelete"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.Events()->count() == 3; }, 2000));
  const std::string where = " FROM TabEventos WHERE IDArquivo = " + std::to_string(f);
  EXPECT_EQ(r.Column("SELECT ID" + where + " ORDER BY ID"),
            (std::vector<long long>{ids[0], ids[2], ids[3]}));
  EXPECT_EQ(r.Column("SELECT EvtOrder" + where + " ORDER BY ID"),
            (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(r.Text("SELECT Detail" + where + " AND EvtOrder = 2"), "d3");
  EXPECT_EQ(r.ListTexts(r.Events()), (std::vector<QString>{"1", "2", "3"}));
  // Each row's "Play" and "Excluir" say which event they act on, also after renumbering.
  EXPECT_EQ(r.RowButton(1, "BtEvtPlay")->accessibleDescription(), QStringLiteral("Evento 2: d3"));
  EXPECT_EQ(r.RowButton(2, "BtEvtDelete")->accessibleDescription(),
            QStringLiteral("Evento 3: d4"));
  // The row widget shows the number; the list paints its row, selected or not, without text.
  QListWidget* list = r.Events();
  const QStyle::State states[] = {QStyle::State_Enabled,
                                  QStyle::State_Enabled | QStyle::State_Selected};
  for (QStyle::State state : states) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = QRect(0, 0, 200, 40);
    option.state = state;
    auto paint = [&](QAbstractItemDelegate* delegate) {
      QImage image(200, 40, QImage::Format_ARGB32);
      image.fill(Qt::white);
      QPainter p(&image);
      delegate->paint(&p, option, list->model()->index(0, 0));
      return image;
    };
    const QImage shown = paint(list->itemDelegate());
    QStyledItemDelegate plain;
    const QString order = list->item(0)->text();
    list->item(0)->setText(QString());
    EXPECT_EQ(shown, paint(&plain)) << int(state);
    list->item(0)->setText(order);
  }
  EXPECT_EQ(r.Scalar("SELECT COUNT(*) FROM TabEventos WHERE IDArquivo = " + std::to_string(other)),
            1);
}

TEST(LabEvents, EmptyFileAndThePlayButton) {
  LabRig r;
  r.AddFile(KBRIO_LABBUZZER, "Vazio");
  r.Open(KBRIO_LABBUZZER);
  EXPECT_EQ(r.Events()->count(), 0);
  EXPECT_TRUE(r.W("RctLabPlayOnce")->isEnabled());
  QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
  ASSERT_EQ(r.Events()->count(), 1);
  QTest::mouseClick(r.RowButton(0, "BtEvtDelete"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.Events()->count() == 0; }, 2000));
  EXPECT_FALSE(r.W("RctLabPlayOnce")->isEnabled());
}

TEST(LabEvents, DeleteKeyDeletesTheArmedEventOnce) {
  LabRig r;
  const int f = r.AddFile(KBRIO_LABBUZZER, "Tecla");
  for (int i = 1; i <= 3; ++i) r.AddEvent(f, i);
  r.Open(KBRIO_LABBUZZER);
  EXPECT_FALSE(r.screen->DeleteKeyPressed());  // nothing clicked yet
  LabRig::ClickItem(r.Events(), 0);
  r.Events()->setFocus();
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isEnabled());
  EXPECT_TRUE(r.screen->DeleteKeyPressed());
  EXPECT_EQ(r.Events()->count(), 2);
  // The editor showed the deleted event: it stays locked, nothing selected, until a click.
  EXPECT_FALSE(r.W("LytEvtBuzSettings")->isEnabled());
  EXPECT_TRUE(r.Events()->selectedItems().isEmpty());
  EXPECT_FALSE(r.screen->DeleteKeyPressed());
  EXPECT_EQ(r.Events()->count(), 2);
  EXPECT_EQ(r.ListTexts(r.Events()), (std::vector<QString>{"1", "2"}));
  LabRig::ClickItem(r.Events(), 1);
  EXPECT_TRUE(r.W("LytEvtBuzSettings")->isEnabled());
}

TEST(LabEvents, DeleteKeyIsHeldBackOutsideTheEventsListUse) {
  struct Case {
    const char* what;
    std::function<void(LabRig&, int other)> arrange;
  } cases[] = {
      {"a spin box has the focus",
       [](LabRig& r, int) {
         r.W("LytEvtBuzSettings")->show();
         r.W("SBBuzTime")->setFocus();
       }},
      {"the files page is shown",
       [](LabRig& r, int) { r.stack->setCurrentWidget(r.screen->LabFilesPage()); }},
      {"another file was opened since",
       [](LabRig& r, int) {
         r.stack->setCurrentWidget(r.screen->LabFilesPage());
         LabRig::ClickItem(r.Files(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LabRig r;
    const int f = r.AddFile(KBRIO_LABBUZZER, "A");
    const int g = r.AddFile(KBRIO_LABBUZZER, "B");
    for (int i = 1; i <= 2; ++i) r.AddEvent(f, i), r.AddEvent(g, i);
    r.Open(KBRIO_LABBUZZER);
    LabRig::ClickItem(r.Events(), 0);
    QApplication::setActiveWindow(&r.window);
    c.arrange(r, g);
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.screen->DeleteKeyPressed());
    EXPECT_EQ(r.Scalar("SELECT COUNT(*) FROM TabEventos"), 4);
  }
}
