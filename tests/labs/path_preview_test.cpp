// SPDX-License-Identifier: GPL-3.0-or-later
// The path preview on the programmed-car events page, used as a student uses it: it follows
// every edit at once, highlights the step picked in the list, names the steps with values out of
// range, and shows a marker while the lab plays.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "LabRig.h"
#include "labs/PathPanel.h"
#include "labs/PathPreview.h"

using namespace kubrio;
using kubrio::test::LabRig;
using link::KBRIO_LABPROG;

namespace {

labs::PathPreview* previewOf(LabRig& r) { return r.W<labs::PathPreview>("PathPreview"); }
QImage shot(QWidget* w) { return w->grab().toImage(); }

}  // namespace

TEST(PathPreview, FollowsAddEditDeleteAndUndoAtOnce) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Quadrado");
  r.addEvent(f, 1, {{"PgCarMov", link::FRENTE}, {"PgCarTime", 2}}, "FRENTE (2s)");
  r.open(KBRIO_LABPROG);
  labs::PathPreview* preview = previewOf(r);
  ASSERT_TRUE(preview->isVisible());
  EXPECT_EQ(r.label("LbPathTitle"), QStringLiteral("trajeto aproximado"));
  ASSERT_EQ(preview->plan().steps().size(), 1u);
  const double straight = preview->plan().endPose().x;
  EXPECT_GT(straight, preview->plan().startPose().x + 0.05);  // it went ahead
  EXPECT_TRUE(preview->accessibleDescription().startsWith(QStringLiteral("O carro termina a ")));
  const QImage before = shot(preview);

  // Edit: the movement list, with the keyboard, one item down: "TRAS_ESQUERDA".
  LabRig::clickItem(r.events(), 0);
  EXPECT_EQ(preview->selectedStep(), 0);
  auto* mov = r.W<QComboBox>("ComboBoxPgCarMovimento");
  mov->setFocus();
  QTest::keyClick(mov, Qt::Key_Down);
  ASSERT_EQ(mov->currentText(), QStringLiteral("TRAS_ESQUERDA"));
  EXPECT_LT(preview->plan().endPose().x, preview->plan().startPose().x);  // now it backs away
  EXPECT_LT(preview->plan().endTurnDeg(), 0);  // its nose swung right: the tail went left
  EXPECT_NE(shot(preview), before);

  QTest::mouseClick(r.W("BtEvtAdd"), Qt::LeftButton);
  ASSERT_EQ(preview->plan().steps().size(), 2u);
  r.clickRowButton(1, "BtEvtDelete");
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview->plan().steps().size() == 1; }, 2000));
  QTest::mouseClick(r.eventsPage->findChild<QPushButton*>("BtUndo"), Qt::LeftButton);
  EXPECT_EQ(preview->plan().steps().size(), 2u);
}

TEST(PathPreview, NamesTheStepsThatPreviewClamped) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Antigo");
  r.addEvent(f, 1, {{"PgCarMov", link::FRENTE}});
  r.addEvent(f, 2, {{"PgCarMov", link::FRENTE}, {"PgCarVel", 250}});
  r.addEvent(f, 3, {{"PgCarMov", link::FRENTE_DIREITA}, {"PgCarCurve", 900}, {"PgCarTime", 0}});
  r.open(KBRIO_LABPROG);
  ASSERT_TRUE(r.W("LbPathClamped")->isVisible());
  EXPECT_EQ(r.label("LbPathClamped"),
            QStringLiteral("Passos com valores fora da faixa, mostrados como o carro os recebe: "
                           "2, 3."));
  // Speed 250 goes out as 250 and drives as 100.
  const auto& steps = previewOf(r)->plan().steps();
  EXPECT_EQ(steps[1].sent.speed, 250);
  EXPECT_EQ(steps[1].wheels, steps[0].wheels);
}

TEST(PathPreview, OnlyTheProgrammedCarHasOne) {
  LabRig r;
  const int f = r.addFile(link::KBRIO_LABBUZZER, "Toque");
  r.addEvent(f, 1, {{"BuzTime", 500}});
  r.open(link::KBRIO_LABBUZZER);
  EXPECT_FALSE(r.W("PathPanel")->isVisible());
}

// The marker follows the steps the run starts, in the run's timing (scaled here).
TEST(PathPreview, MarkerMovesWhileTheLabPlays) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Vai");
  r.addEvent(f, 1, {{"PgCarMov", link::FRENTE}, {"PgCarTime", 3}});
  r.addEvent(f, 2, {{"PgCarMov", link::FRENTE_ESQUERDA}, {"PgCarTime", 3}});
  r.open(KBRIO_LABPROG);
  r.linkUp();
  labs::PathPreview* preview = previewOf(r);
  EXPECT_FALSE(preview->marker());
  QTest::mouseClick(r.W("RctLabPlayOnce"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview->marker().has_value(); }, 3000));
  // In the second step the marker leaves the straight line.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return preview->marker() && preview->marker()->y > preview->plan().startPose().y + 0.01;
      },
      5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.eventsPage->busy(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->marker(); }, 2000));
}

// A teacher's floor file is taken through "Abrir arquivo…"; a bad one is refused with its
// reason and the floor shown stays.
TEST(PathPreview, FloorFileIsTakenOrRefusedKeepingTheFloor) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Chão");
  r.addEvent(f, 1, {{"PgCarMov", link::FRENTE}});
  r.open(KBRIO_LABPROG);
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  };
  const QString bad =
      write("ruim.json", R"({"width_m": 900, "height_m": 1, "start": {"x": 0.5, "y": 0.5}})");
  const QString good = write("sala.json", R"({"name": "Sala 3", "width_m": 1.5, "height_m": 1,
      "start": {"x": 0.3, "y": 0.3}, "tapes": [{"width_m": 0.03, "points": [[0.1, 0.1], [1.4, 0.1]]}]})");
  auto* floors = r.W<QComboBox>("CBPathFloor");
  labs::PathPreview* preview = previewOf(r);
  auto openFile = [&](const QString& path) {
    QTimer::singleShot(0, [path] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->objectName(), QStringLiteral("PathFloorDialog"));
      // Typed into the dialog's file name and Enter, as a user does.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(path);  // typed keys would open the completer over the dialog
      QTest::keyClick(name, Qt::Key_Return);
    });
    floors->setFocus();
    QTest::keyClick(floors, Qt::Key_End);  // the last item: "Abrir arquivo…"
  };

  openFile(bad);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_TRUE(r.messages[0].startsWith(QStringLiteral("Tamanho de chão absurdo")))
      << r.messages[0].toStdString();
  EXPECT_EQ(preview->plan().floor().name(), QStringLiteral("Pista com linha"));
  EXPECT_EQ(floors->currentText(), QStringLiteral("Pista com linha"));

  openFile(good);
  EXPECT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(preview->plan().floor().name(), QStringLiteral("Sala 3"));
  EXPECT_EQ(floors->currentText(), QStringLiteral("Sala 3"));
  EXPECT_DOUBLE_EQ(preview->plan().startPose().x, 0.3);
}

// The steps keep the page's width in the portrait window (their summaries and buttons readable
// beside nothing); in a wide window the path goes beside them.
TEST(PathPreview, AboveTheStepsInPortraitBesideThemWhenWide) {
  LabRig r;
  const int f = r.addFile(KBRIO_LABPROG, "Quadrado");
  r.addEvent(f, 1, {{"PgCarMov", link::FRENTE_ESQUERDA}, {"PgCarTime", 2}}, "FRENTE_ESQUERDA (2s)");
  r.window.resize(442, 650);  // the window on a 1366x768 laptop
  r.open(KBRIO_LABPROG);
  QWidget* preview = previewOf(r);
  QAbstractItemView* list = r.events();
  auto y = [&](QWidget* w) { return w->mapTo(&r.window, QPoint()).y(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview->height() > 0 && y(preview) < y(list); }, 2000))
      << "the path above the steps";
  EXPECT_GE(list->width(), r.eventsPage->width() * 8 / 10) << "the steps keep the width";
  EXPECT_GE(preview->height(), 100);
  const QRect summary = list->visualRect(list->model()->index(0, 0));
  EXPECT_GE(summary.width(), 300);

  r.window.resize(900, 600);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return preview->mapTo(&r.window, QPoint()).x() < list->mapTo(&r.window, QPoint()).x();
      },
      2000));
}
