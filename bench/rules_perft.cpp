// Perft through rules::Position, one core: the figure the rules must keep (at least ten million
// nodes a second). Counted leaves over the time of the whole tree.
#include <benchmark/benchmark.h>

#include "rules/position.h"

namespace {

void Run(benchmark::State& state, const char* fen, int depth) {
  const rules::Position p = *rules::Position::FromFen(fen);
  uint64_t nodes = 0;
  for (auto _ : state) {
    const uint64_t n = p.Perft(depth);
    benchmark::DoNotOptimize(n);
    nodes += n;
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftStart(benchmark::State& state) {
  Run(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5);
}
BENCHMARK(BM_PerftStart)->Unit(benchmark::kMillisecond);

void BM_PerftMiddleGame(benchmark::State& state) {
  Run(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4);
}
BENCHMARK(BM_PerftMiddleGame)->Unit(benchmark::kMillisecond);

void BM_PerftEndgame(benchmark::State& state) { Run(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6); }
BENCHMARK(BM_PerftEndgame)->Unit(benchmark::kMillisecond);

// Without counting the last level's moves in bulk: every leaf is a position played.
uint64_t PlayedPerft(const rules::Position& p, int depth) {
  if (depth == 0) return 1;
  rules::MoveList moves;
  p.LegalMoves(moves);
  uint64_t n = 0;
  for (rules::Move m : moves) n += PlayedPerft(p.Play(m), depth - 1);
  return n;
}

void BM_PerftStartEveryLeafPlayed(benchmark::State& state) {
  const rules::Position p = rules::Position::Start();
  uint64_t nodes = 0;
  for (auto _ : state) {
    const uint64_t n = PlayedPerft(p, 5);
    benchmark::DoNotOptimize(n);
    nodes += n;
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftStartEveryLeafPlayed)->Unit(benchmark::kMillisecond);

void BM_LegalMoves(benchmark::State& state) {
  const rules::Position p =
      *rules::Position::FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  rules::MoveList moves;
  for (auto _ : state) {
    p.LegalMoves(moves);
    benchmark::DoNotOptimize(moves.Size());
  }
}
BENCHMARK(BM_LegalMoves);

}  // namespace

BENCHMARK_MAIN();
