#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/LabStore.h"
#include "store/Schema.h"
#include "store/UFormDatabase.h"
#include "store/UKubDataBase.h"

namespace {
namespace fs = std::filesystem;
using namespace kubrio::store;
using namespace kubrio::store::schema;

constexpr int kEvents = 1000;

// A base folder under the current directory (a real disk, so commits pay their true cost),
// removed when the benchmark ends.
class TBenchFolder {
 public:
  TBenchFolder() {
    std::string name = (fs::current_path() / "store-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) std::abort();
    FPath = name;
  }
  ~TBenchFolder() { fs::remove_all(FPath); }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

void FillEvents(TDMdatabase& dm) {
  auto txn = dm.beginTransaction();
  auto q = dm.getFDQuery();
  q->Open(kTabEventos);
  for (int i = 1; i <= kEvents; ++i) {
    InsertRow(*q, kTabEventos, kIDArquivo, "1", /*skipOpen=*/true);
    q->SetField(kEvtOrder, std::int64_t{i});
    q->SetField(kDetail, "Buzzer " + std::to_string(i));
    q->Post();
  }
  q->Close();
  txn.commit();
}

// The same 1,000 events read as typed rows, as the events page and the player take them.
void BM_LabStoreEventsOfFile(benchmark::State& state) {
  TBenchFolder folder;
  TDMdatabase dm(folder.Path());
  FillEvents(dm);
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
  TBenchFolder folder;
  TDMdatabase dm(folder.Path());
  LabStore store(dm);
  if (store.addFile(5, "B").id != 1) state.SkipWithError("the events' file is not 1");
  FillEvents(dm);
  const RowId first = store.eventsOfFile(1).front().id;
  for (auto _ : state) {
    const std::optional<LabEvent> removed = store.deleteEvent(first);
    if (!removed) state.SkipWithError("nothing deleted");
    store.restoreEvent(*removed);
  }
}
BENCHMARK(BM_LabStoreDeleteFirstAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

void Renumber(TFDQuery& q, int offset) {
  SelectWhereInt(q, kTabEventos, kIDArquivo, 1);
  for (int n = 1; !q.Eof(); ++n, q.Next()) {
    q.Edit();
    q.SetField(kEvtOrder, std::int64_t{n + offset});
    q.Post();
  }
  q.Close();
}

void BM_StoreWalkEvents(benchmark::State& state) {
  TBenchFolder folder;
  TDMdatabase dm(folder.Path());
  FillEvents(dm);
  auto q = dm.getFDQuery();
  for (auto _ : state) {
    SelectWhereInt(*q, kTabEventos, kIDArquivo, 1);
    std::int64_t sum = 0;
    for (q->First(); !q->Eof(); q->Next()) {
      sum += q->AsInteger(kEvtOrder) + static_cast<std::int64_t>(q->AsString(kDetail).size());
    }
    benchmark::DoNotOptimize(sum);
    q->Close();
  }
}
BENCHMARK(BM_StoreWalkEvents)->Unit(benchmark::kMicrosecond);

void BM_StoreRenumberTxn(benchmark::State& state) {
  TBenchFolder folder;
  TDMdatabase dm(folder.Path());
  FillEvents(dm);
  auto q = dm.getFDQuery();
  int offset = 0;
  for (auto _ : state) {
    auto txn = dm.beginTransaction();
    Renumber(*q, offset++ % 2);
    txn.commit();
  }
}
BENCHMARK(BM_StoreRenumberTxn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreRenumberAutocommit(benchmark::State& state) {
  TBenchFolder folder;
  TDMdatabase dm(folder.Path());
  FillEvents(dm);
  auto q = dm.getFDQuery();
  int offset = 0;
  for (auto _ : state) Renumber(*q, offset++ % 2);
}
BENCHMARK(BM_StoreRenumberAutocommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StoreCreateInit(benchmark::State& state) {
  TBenchFolder folder;
  {
    TDMdatabase first(folder.Path());
    FillEvents(first);
  }
  for (auto _ : state) {
    TDMdatabase dm(folder.Path());
    dm.init();
    benchmark::DoNotOptimize(dm.DBVersion());
  }
}
BENCHMARK(BM_StoreCreateInit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
