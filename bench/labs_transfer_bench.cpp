// SPDX-License-Identifier: GPL-3.0-or-later
// Export and import of a 1,000-event lab file as a .kubrio-lab file, printed as "name: value".
// The lab file page runs them on a worker, so these are how long its list stays blocked, not
// stalls of the window; the goal is under 100 ms each.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "LabBench.h"
#include "labs/LabTransfer.h"
#include "store/DataModule.h"
#include "store/LabStore.h"

using namespace kubrio;

namespace {
constexpr int kEvents = 1000;
constexpr int kRuns = 15;

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  store::DataModule db(dir.path().toStdString());
  const store::RowId file = bench::seedLab(db.databasePath(), 5, kEvents);
  store::LabStore store(db);
  const QString path = QDir(dir.path()).filePath(QStringLiteral("lab.kubrio-lab"));

  std::vector<double> exports, imports;
  for (int run = 0; run <= kRuns; ++run) {
    QElapsedTimer t;
    t.start();
    labs::LabTransfer::exportLab(store, file, path);
    const double exported = ms(t);
    t.restart();
    const store::LabFile copy = labs::LabTransfer::importLab(store, path);
    const double imported = ms(t);
    if (store.eventsOfFile(copy.id).size() != kEvents)
      std::fprintf(stderr, "the import lost events\n");
    store.deleteFile(copy.id);
    if (run == 0) continue;  // the first run also pays for warming the caches
    exports.push_back(exported);
    imports.push_back(imported);
  }
  std::printf("labs_export_1000_events_ms: %.2f\n", bench::median(exports));
  std::printf("labs_export_1000_events_max_ms: %.2f\n",
              *std::max_element(exports.begin(), exports.end()));
  std::printf("labs_import_1000_events_ms: %.2f\n", bench::median(imports));
  std::printf("labs_import_1000_events_max_ms: %.2f\n",
              *std::max_element(imports.begin(), imports.end()));
  return 0;
}
