// Settings store speed: durable SQLite writes per second and reads per second, with the memory
// store beside them. The file lives in $TAVELON_BENCH_DIR if set (put it on the disk you care
// about: a tmpfs makes every sync free), else in the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    const char* env = std::getenv("TAVELON_BENCH_DIR");
    fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
    std::string tmpl = (base / "tavelon-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string File() const { return (path_ / "prefs.sqlite3").string(); }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("SaveData.Key" + std::to_string(i));
  return keys;
}

std::unique_ptr<platform::KeyValueStore> Open(benchmark::State& state, const BenchFolder& dir,
                                              bool sqlite) {
  if (!sqlite) return platform::MakeMemoryStore();
  if (!dir.ok()) {
    state.SkipWithError("no folder for the store file");
    return nullptr;
  }
  platform::StoreOpenResult r = platform::OpenSqliteStore(dir.File());
  if (!r.message.empty()) {
    state.SkipWithError(r.message.c_str());
    return nullptr;
  }
  return std::move(r.store);
}

void BM_StoreWriteInt(benchmark::State& state) {
  BenchFolder dir;
  auto store = Open(state, dir, state.range(0) != 0);
  if (!store) return;
  auto keys = Keys(64);
  size_t i = 0;
  for (auto _ : state) {
    store->SetInt(keys[i % keys.size()], static_cast<int32_t>(i));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreWriteString(benchmark::State& state) {
  BenchFolder dir;
  auto store = Open(state, dir, state.range(0) != 0);
  if (!store) return;
  auto keys = Keys(16);
  // A game-log sized value: the log of finished games grows as one string.
  std::string value(static_cast<size_t>(state.range(1)), 'k');
  size_t i = 0;
  for (auto _ : state) {
    // A changed value each time: SQLite skips writing a value equal to the stored one.
    value[i % value.size()] = static_cast<char>('a' + i % 26);
    store->SetString(keys[i % keys.size()], value);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_StoreReadInt(benchmark::State& state) {
  BenchFolder dir;
  auto store = Open(state, dir, state.range(0) != 0);
  if (!store) return;
  auto keys = Keys(256);
  for (size_t k = 0; k < keys.size(); ++k) store->SetInt(keys[k], static_cast<int32_t>(k));
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += store->GetInt(keys[i % keys.size()]);
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreReadMissing(benchmark::State& state) {
  BenchFolder dir;
  auto store = Open(state, dir, state.range(0) != 0);
  if (!store) return;
  store->SetInt("present", 1);
  for (auto _ : state) benchmark::DoNotOptimize(store->HasKey("SaveData.NeverWritten"));
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreOpen(benchmark::State& state) {
  BenchFolder dir;
  if (!dir.ok()) return state.SkipWithError("no folder for the store file");
  {
    auto r = platform::OpenSqliteStore(dir.File());
    for (const auto& k : Keys(200)) r.store->SetInt(k, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::OpenSqliteStore(dir.File()).store);
}

// Argument 0: 1 = SQLite file, 0 = memory store.
// Writes wait on the disk sync, so they are timed by the wall clock.
BENCHMARK(BM_StoreWriteInt)->ArgName("sqlite")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_StoreWriteString)->ArgNames({"sqlite", "bytes"})->Args({1, 64})->Args({1, 65536})->UseRealTime();
BENCHMARK(BM_StoreReadInt)->ArgName("sqlite")->Arg(1)->Arg(0);
BENCHMARK(BM_StoreReadMissing)->ArgName("sqlite")->Arg(1)->Arg(0);
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
