#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/DataModule.h"
#include "store/LabStore.h"
#include "store/Schema.h"
#include "store/TableHelpers.h"

namespace {
namespace fs = std::filesystem;
using namespace kubrio::store;
using namespace kubrio::store::schema;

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

void fillEvents(DataModule& dm) {
  auto txn = dm.beginTransaction();
  auto q = dm.getFDQuery();
  q->open(kTabEventos);
  for (int i = 1; i <= kEvents; ++i) {
    insertRow(*q, kTabEventos, kIDArquivo, "1", /*skipOpen=*/true);
    q->setField(kEvtOrder, std::int64_t{i});
    q->setField(kDetail, "Buzzer " + std::to_string(i));
    q->post();
  }
  q->close();
  txn.commit();
}

// The same 1,000 events read as typed rows, as the events page and the player take them.
void BM_LabStoreEventsOfFile(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  fillEvents(dm);
  LabStore store(dm);
  for (auto _ : state) {
    const std::vector<LabEvent> events = store.eventsOfFile(1);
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
  if (store.addFile(5, "B").id != 1) state.SkipWithError("the events' file is not 1");
  fillEvents(dm);
  const RowId first = store.eventsOfFile(1).front().id;
  for (auto _ : state) {
    const std::optional<LabEvent> removed = store.deleteEvent(first);
    if (!removed) state.SkipWithError("nothing deleted");
    store.restoreEvent(*removed);
  }
}
BENCHMARK(BM_LabStoreDeleteFirstAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

void renumber(TableCursor& q, int offset) {
  selectWhereInt(q, kTabEventos, kIDArquivo, 1);
  for (int n = 1; !q.eof(); ++n, q.next()) {
    q.edit();
    q.setField(kEvtOrder, std::int64_t{n + offset});
    q.post();
  }
  q.close();
}

void BM_StoreWalkEvents(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  fillEvents(dm);
  auto q = dm.getFDQuery();
  for (auto _ : state) {
    selectWhereInt(*q, kTabEventos, kIDArquivo, 1);
    std::int64_t sum = 0;
    for (q->first(); !q->eof(); q->next()) {
      sum += q->asInteger(kEvtOrder) + static_cast<std::int64_t>(q->asString(kDetail).size());
    }
    benchmark::DoNotOptimize(sum);
    q->close();
  }
}
BENCHMARK(BM_StoreWalkEvents)->Unit(benchmark::kMicrosecond);

void BM_StoreRenumberTxn(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  fillEvents(dm);
  auto q = dm.getFDQuery();
  int offset = 0;
  for (auto _ : state) {
    auto txn = dm.beginTransaction();
    renumber(*q, offset++ % 2);
    txn.commit();
  }
}
BENCHMARK(BM_StoreRenumberTxn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreRenumberAutocommit(benchmark::State& state) {
  BenchFolder folder;
  DataModule dm(folder.path());
  fillEvents(dm);
  auto q = dm.getFDQuery();
  int offset = 0;
  for (auto _ : state) renumber(*q, offset++ % 2);
}
BENCHMARK(BM_StoreRenumberAutocommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
