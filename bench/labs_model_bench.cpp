// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a lab file of 1,000 events the model way, printed as "name: value": the events read
// through the typed store, handed to the events list model, laid out and painted by a list view,
// with no widget per row. All on the UI thread, as a page would do it; compare with
// labs_open_1000_events_ms of labs_bench (one widget per row). "load" leaves out the paint,
// which costs the same for ten events as for a thousand. The first run, which also pays for the
// first paint of any list, is not counted.

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "LabBench.h"
#include "labs/EventListModel.h"
#include "store/DataModule.h"
#include "store/LabStore.h"

using namespace kubrio;

namespace {

constexpr int kEvents = 1000;
constexpr int kRuns = 15;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  store::DataModule db(dir.path().toStdString());
  const store::RowId file = bench::seedLab(db.databasePath(), 5, kEvents);
  store::LabStore store(db);

  std::vector<double> open, load;
  for (int run = 0; run <= kRuns; ++run) {
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(480, 600);
    view.show();
    QCoreApplication::processEvents();
    labs::EventListModel model;
    QElapsedTimer t;
    t.start();
    model.setEvents(store.eventsOfFile(file));
    view.setModel(&model);
    QCoreApplication::processEvents();  // the view's posted layout
    const double loaded = static_cast<double>(t.nsecsElapsed()) / 1e6;
    view.viewport()->repaint();
    if (run == 0) continue;
    load.push_back(loaded);
    open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    if (model.rowCount() != kEvents || view.indexAt(QPoint(5, 5)).row() != 0)
      std::fprintf(stderr, "the list does not show the events\n");
  }
  std::printf("labs_model_load_1000_events_ms: %.2f\n", bench::median(load));
  std::printf("labs_model_open_1000_events_ms: %.2f\n", bench::median(open));
  std::printf("labs_model_open_1000_events_max_ms: %.2f\n",
              *std::max_element(open.begin(), open.end()));
  return 0;
}
