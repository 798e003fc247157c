// SPDX-License-Identifier: GPL-3.0-or-later
// Path preview figures, printed as "name: value": the longest programmed-car lab (120 steps of
// 120 units, every movement) computed and painted, on the UI thread; and a step of a 120-step lab
// edited on the events page, from the key to the preview painted again.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <vector>

#include "LabBench.h"
#include "labs/LabPages.h"
#include "labs/PathCases.h"
#include "labs/PathPanel.h"
#include "labs/PathPreview.h"

using namespace kubrio;

namespace {

constexpr int kRuns = 31;

// Computed and painted: the plan made from nothing, the widget painted all over.
std::vector<double> previewLongestLab() {
  QWidget window;
  auto* preview = new labs::PathPreview(&window);
  window.resize(640, 460);
  preview->resize(640, 460);
  window.show();
  const std::vector<store::LabEvent> events = test::longestLab();
  const drive::Floor floor;
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    t.start();
    preview->setPlan(labs::PathPlan(events, floor, link::Timing{}));
    preview->repaint();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return ms;
}

// The events page with a 120-step lab: one key in the movement list, the row written, the
// preview computed again and painted. Every step moves for 120 units.
std::vector<double> editStep() {
  test::LabPages pages(link::Timing{});
  pages.window.resize(1366 / 2, 768);
  bench::seedLab(pages.db.databasePath(), link::KBRIO_LABPROG, 120);
  {
    // Every movement, across the ranges, 120 units each: as heavy as a lab gets.
    SQLite::Database c(pages.db.databasePath(), SQLite::OPEN_READWRITE);
    c.exec(
        "UPDATE TabEventos SET PgCarMov = EvtOrder % 7, PgCarVel = 10 + (EvtOrder * 13) % 91, "
        "PgCarCurve = 50 + (EvtOrder * 37) % 151, PgCarTime = 120");
  }
  pages.filesPage->openActivity(link::KBRIO_LABPROG);
  auto click = [](QAbstractItemView* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect r = list->visualRect(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  };
  click(pages.window.findChild<QAbstractItemView*>(QStringLiteral("LVLabFiles")), 0);
  while (pages.eventsPage->loading())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  click(pages.window.findChild<QAbstractItemView*>(QStringLiteral("LVEvents")), 60);
  auto* mov = pages.window.findChild<QComboBox*>(QStringLiteral("ComboBoxPgCarMovimento"));
  auto* preview = pages.window.findChild<labs::PathPreview*>(QStringLiteral("PathPreview"));
  mov->setFocus();
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(mov, mov->currentIndex() < 6 ? Qt::Key_Down : Qt::Key_Up);
    preview->repaint();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return ms;
}

double worst(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::vector<double> preview = previewLongestLab();
  std::printf("path_preview_120_steps_median_ms: %.2f\n", bench::median(preview));
  std::printf("path_preview_120_steps_worst_ms: %.2f\n", worst(preview));
  const std::vector<double> edit = editStep();
  std::printf("path_edit_step_of_120_median_ms: %.2f\n", bench::median(edit));
  std::printf("path_edit_step_of_120_worst_ms: %.2f\n", worst(edit));
  return 0;
}
