// The game's own move rules: one piece's legal destinations (a touch), and perft through the
// whole move cycle (rules::Position's own perft is bench/rules_perft.cpp).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "game/piece_manager.h"
#include "game/rule_moves.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

// Member order matters: the scope points into the store, and pm comes last so that it is destroyed
// first, while the store is still in service.
struct Game {
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> scope{store.get()};
  std::unique_ptr<PieceManager> pm;

  explicit Game(const char* moves) {
    SaveData::SetCPU(false);
    SaveData::SetChessAnime(false);
    pm = std::make_unique<PieceManager>();
    pm->Start();
    std::istringstream in(moves);
    for (std::string m; in >> m;) {
      // The legal moves are listed afresh for each text move, and the loop is left once one is
      // played, since the list describes the position before it.
      for (const RuleMove& r : LegalRuleMoves(*pm))
        if (r.Uci() == m) {
          PlayRuleMove(*pm, r);
          break;
        }
    }
  }
};

constexpr const char* kMiddleGame = "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c2c3 d7d6 d1b3 d8e7";

void BM_QueenDestinations(benchmark::State& state) {
  Game g(kMiddleGame);
  // File and rank count from zero, so (1, 2) is b3, where d1b3 put the queen. Change kMiddleGame
  // and this square must follow.
  Piece* queen = g.pm->GetPieceFromXY(1, 2);
  for (auto _ : state) {
    g.pm->PieceMoveCheck(*queen);
    benchmark::DoNotOptimize(g.pm->CheckMoveOK());
  }
}
BENCHMARK(BM_QueenDestinations);

void BM_KingDestinationsWithCastling(benchmark::State& state) {
  Game g("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6");
  // (4, 0) is e1. The moves above have cleared f1 and g1, so castling on the king's side is among
  // the destinations.
  Piece* king = g.pm->GetPieceFromXY(4, 0);
  for (auto _ : state) {
    g.pm->PieceMoveCheck(*king);
    benchmark::DoNotOptimize(g.pm->CheckMoveOK());
  }
}
BENCHMARK(BM_KingDestinationsWithCastling);

void BM_Perft(benchmark::State& state) {
  Game g(state.range(0) == 0 ? "" : kMiddleGame);
  const int depth = static_cast<int>(state.range(1));
  uint64_t nodes = 0;
  // nodes adds up over all iterations, as the rate counter divides it by the time of the whole
  // run.
  for (auto _ : state) nodes += Perft(*g.pm, depth);
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Perft)->Args({0, 3})->Args({1, 2})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
