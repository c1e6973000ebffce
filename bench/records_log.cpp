// The game log is never shortened, so the statistics screen reads every game ever logged.
#include <benchmark/benchmark.h>

#include "platform/service.h"
#include "platform/store.h"
#include "records/statistics.h"
#include "records/taikyoku_log.h"

namespace {

// Every fifth game, starting with the first, carries a text and the rest an empty one, so reading
// meets both kinds. The other fields repeat with i, which makes the log the same on every run. A
// separator follows each entry, the last one included.
std::string MakeLog(int games) {
  std::string log;
  for (int i = 0; i < games; ++i) {
    TaikyokuLogData e({2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60}, static_cast<PlayerType>(1 + i % 3), i % 2,
                      20 + i % 100, i % 3, i % 8, i % 3, i % 5 == 0 ? "saved game" : "");
    log += e.GetToString();
    log.push_back(TaikyokuLogManager::arraySplit);
  }
  return log;
}

// The store is declared before its registration, so it is destroyed after it. The log is made
// outside the loop and its cost is not timed.
void BM_ReadLogAndBuildTable(benchmark::State& state) {
  auto store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> service(store.get());
  store->SetString(TaikyokuLogManager::logDataKey, MakeLog(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto log = TaikyokuLogManager::GetKyokumenLogData();
    auto rows = MakeRecordData(log);
    benchmark::DoNotOptimize(rows.data());
  }
  // Items are games, so the rates for 100, 10,000 and 100,000 can be compared directly: a falling
  // rate means the cost grows faster than the log.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadLogAndBuildTable)->Arg(100)->Arg(10000)->Arg(100000);

// What the statistics screen reads when it opens: the table and the last six games in one pass
// (it used to be the whole list above, twice).
void BM_StatisticsScreenRead(benchmark::State& state) {
  auto store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> service(store.get());
  store->SetString(TaikyokuLogManager::logDataKey, MakeLog(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // Uses the same logs and sizes as the benchmark above, so the two times can be set side by
    // side.
    LogOverview o = ReadLogOverview(3, 6);
    benchmark::DoNotOptimize(o.last.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StatisticsScreenRead)->Arg(100)->Arg(10000)->Arg(100000);

void BM_AppendGame(benchmark::State& state) {
  auto store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> service(store.get());
  const std::string base = MakeLog(static_cast<int>(state.range(0)));
  TaikyokuLogData e({2024, 5, 1, 13, 45, 7}, PlayerType::Cpu2, 0, 57, TaikyokuLogData::WIN, 0, 0, "");
  for (auto _ : state) {
    state.PauseTiming();
    // The append lengthens the stored log, so it is put back with the clock stopped; each timed
    // call then meets the same number of games.
    store->SetString(TaikyokuLogManager::logDataKey, base);
    state.ResumeTiming();
    benchmark::DoNotOptimize(TaikyokuLogManager::SetKyokumenLogData(e, true));
  }
}
BENCHMARK(BM_AppendGame)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
