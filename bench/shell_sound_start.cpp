// What the sound service makes before the game's first frame: the clips of the sound pool at the
// usual device rate. The window's whole time to the first frame comes from `tavelon --stats`
// (bench/kifu_window.sh, its "start" lines).
#include <benchmark/benchmark.h>

#include "common/sound_pool.h"

namespace {

void BM_SoundPoolAtStart(benchmark::State& state) {
  for (auto _ : state) {
    SoundPool pool = SoundPool::Synthesize(44100);
    benchmark::DoNotOptimize(pool._se.size());
  }
}
BENCHMARK(BM_SoundPoolAtStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
