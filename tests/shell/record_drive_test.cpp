// SPDX-License-Identifier: GPL-3.0-or-later
// "Gravar percurso" in the Explorer, used as a student uses it: the car started, the button,
// the pad held, "Parar gravação", the new lab named, and its events page with the preview.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "ShellHarness.h"
#include "labs/LabEventsPage.h"
#include "labs/PathPreview.h"
#include "store/LabStore.h"

namespace kubrio::test {
namespace {

// The drive's durations come from real presses: the timing is scaled so one unit is 173 ms.
TEST(RecordDrive, ExplorerDriveBecomesANamedLabWithItsPreview) {
  ShellHarness h(QStringLiteral("KBRIO-REC"), link::Timing::scaled(0.2));
  h.show();
  h.clickMenuItem(shell::EXPLORADOR);
  auto* record = h.find<QPushButton>("BtRecordDrive");
  ASSERT_TRUE(record->isVisible());
  EXPECT_FALSE(record->isEnabled());  // the car is not started yet
  h.find<QAbstractButton>("SwCarStart")->click();
  ASSERT_TRUE(record->isEnabled());
  QTest::mouseClick(record, Qt::LeftButton);
  EXPECT_EQ(record->text(), QStringLiteral("Parar gravação"));

  auto hold = [&](const char* button, int ms) {
    auto* b = h.find<QAbstractButton>(button);
    QTest::mousePress(b, Qt::LeftButton);
    QTest::qWait(ms);
    QTest::mouseRelease(b, Qt::LeftButton);
  };
  QTest::qWait(200);          // a wait before the first move is not a step
  hold("BtFrente", 3 * 173);  // three units
  QTest::qWait(2 * 173);      // a pause of two
  // A new speed in force for the next stretch.
  h.find<QSlider>("TrackBarSpeed")->setValue(60);
  hold("BtTrasEsq", 173);  // one unit
  QTest::qWait(300);       // a wait after the last move is not a step either
  // The car stopped with its switch: the recording can still be ended.
  h.find<QAbstractButton>("SwCarStart")->click();
  ASSERT_TRUE(record->isEnabled());

  // The name is asked in a dialog of its own; the student types it and saves.
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), QStringLiteral("DlgRecordedLab"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("EdRecordedLabName")),
                     QStringLiteral("Meu percurso"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BtRecordedLabSave")),
                      Qt::LeftButton);
  });
  QTest::mouseClick(record, Qt::LeftButton);

  EXPECT_EQ(record->text(), QStringLiteral("Gravar percurso"));
  auto* page = h.find<labs::LabEventsPage>("LabEventsPage");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible() && !page->loading(); }, 5000));
  const std::vector<store::LabFile> files = store::LabStore(*h.db).filesOfKind(link::KBRIO_LABPROG);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, QStringLiteral("Meu percurso"));
  const std::vector<store::LabEvent> events = store::LabStore(*h.db).eventsOfFile(files[0].id);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].carMove, link::FRENTE);
  EXPECT_GE(events[0].carTime, 2);
  EXPECT_LE(events[0].carTime, 4);
  EXPECT_EQ(events[0].detail, QStringLiteral("FRENTE (%1s)").arg(events[0].carTime));
  EXPECT_EQ(events[1].carMove, link::PARADO);
  EXPECT_GE(events[1].carTime, 1);
  EXPECT_EQ(events[2].carMove, link::TRAS_ESQUERDA);
  EXPECT_GE(events[2].carTime, 1);
  // The sliders' values in force during each stretch.
  EXPECT_EQ(events[0].carSpeed, 100);
  EXPECT_EQ(events[2].carSpeed, 60);
  for (const store::LabEvent& e : events) EXPECT_EQ(e.carCurve, 100);
  auto* preview = h.find<labs::PathPreview>("PathPreview");
  ASSERT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->plan().steps().size(), 3u);
}

}  // namespace
}  // namespace kubrio::test
