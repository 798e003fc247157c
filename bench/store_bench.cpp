// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/DataModule.h"
#include "store/LabStore.h"

namespace {
namespace fs = std::filesystem;
using namespace kubrio::store;

constexpr int kEvents = 1000;

// A base folder under the current directory (a real disk, so commits pay their true cost),
// removed when the benchmark ends.
class BenchFolder {
 public:
  BenchFolder() {
    std::string name = (fs::current_path() / "store-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    path_ = name;
  }
  ~BenchFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A buzzer lab of 1,000 events, written in one transaction.
LabFile fillEvents(DataModule& dm) {
  std::vector<LabEvent> events(kEvents);
  for (int i = 0; i < kEvents; ++i) events[i].detail = QStringLiteral("Buzzer %1").arg(i + 1);
  return LabStore(dm).addFileWithEvents(5, QStringLiteral("B"), events);
}

// 1,000 events read as typed rows, as the events page and the player take them.
void BM_LabStoreEventsOfFile(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  const LabFile file = fillEvents(dm);
  LabStore store(dm);
  for (auto _ : state) {
    const std::vector<LabEvent> events = store.eventsOfFile(file.id);
    if (events.size() != kEvents) state.SkipWithError("wrong number of events");
    benchmark::DoNotOptimize(events.data());
  }
}
BENCHMARK(BM_LabStoreEventsOfFile)->Unit(benchmark::kMicrosecond);

// Deleting the first of 1,000 events renumbers the other 999; the undo numbers them back.
void BM_LabStoreDeleteFirstAndRestore(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  LabStore store(dm);
  const RowId first = store.eventsOfFile(fillEvents(dm).id).front().id;
  for (auto _ : state) {
    const std::optional<LabEvent> removed = store.deleteEvent(first);
    if (!removed) state.SkipWithError("nothing deleted");
    store.restoreEvent(*removed);
  }
}
BENCHMARK(BM_LabStoreDeleteFirstAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rewriting one event's values and summary, as the event editor saves it.
void BM_LabStoreUpdateEvent(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  LabStore store(dm);
  LabEvent event = store.eventsOfFile(fillEvents(dm).id)[kEvents / 2];
  for (auto _ : state) {
    event.buzzerNote = (event.buzzerNote + 1) % 24;
    if (!store.updateEvent(event)) state.SkipWithError("the event is gone");
  }
}
BENCHMARK(BM_LabStoreUpdateEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreCreateInit(benchmark::State& state) {
  BenchFolder folder;
  {
    DataModule first(folder.path());
    fillEvents(first);
  }
  for (auto _ : state) {
    DataModule dm(folder.path());
    dm.init();
    benchmark::DoNotOptimize(dm.dbVersion());
  }
}
BENCHMARK(BM_StoreCreateInit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
