// One answer of the computer per level, from the start and from a middle game, with the frame
// loop stepped as fast as it goes (the game spreads the same work over frames).
#include <benchmark/benchmark.h>

#include <optional>

#include "game/engine_bridge.h"
#include "game/piece_manager.h"
#include "platform/routine.h"

static void BM_Answer(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  cgBoard board;
  if (state.range(1)) {
    // 1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. d3 d6: out of most lines, many moves to search.
    for (auto [f, t] : {std::pair{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {5, 26}, {51, 43}, {11, 19}})
      board.move(cgSimpleMove(static_cast<uint8_t>(f), static_cast<uint8_t>(t)));
  }
  PieceManager pm;
  pm.traceHolder.textAsset = LoadOpeningLines();
  std::unique_ptr<cgEngineBase> engine = pm.CreateAI(level);
  platform::HeadlessLoop loop;
  for (auto _ : state) {
    std::optional<cgSimpleMove> answer;
    engine->MakeMove(board, true, [&](const cgSimpleMove& m, cgEngineBase&) { answer = m; });
    loop.StepUntil([&] { return answer.has_value(); }, 1'000'000);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_Answer)->ArgsProduct({{1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
