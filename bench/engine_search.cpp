// Engine speed and memory: move/revert, heap use per searched node, and for every computer level
// the time of a whole decision and of its slowest frame (one root move) over a fixed suite.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cg_engine.h"
#include "engine/cg_notation.h"
#include "engine/cg_trace.h"
#include "platform/routine.h"

// Every heap allocation of this program is counted. (GCC cannot see that these new and delete
// belong together once inlined.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> gAllocations{0};
// Replaces the global operator new for the whole program, so allocations made inside the engine
// and the standard library are counted as well as those written here. The counter is atomic
// because any thread may allocate.
void* operator new(std::size_t n) {
  ++gAllocations;
  // malloc(0) may return null, which would look like running out of memory, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The array form calls malloc itself instead of the form above, so one new[] adds one to the
// counter and not two.
void* operator new[](std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both forms of new take their memory from malloc, so each delete form, sized or not, has to give
// it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Make() picks the source by testing moves for null: an empty string means the untouched start
// position, while nullptr means that pieces is used.
struct Position {
  const char* name;
  const char* moves;               // played from the start, or
  std::vector<std::pair<const char*, int8_t>> pieces;  // an ending set up piece by piece
};

// The list is built on the first call and not changed afterwards, so pointers to its entries stay
// valid; the registration at the end of the file relies on that. Order matters too: the two move
// benchmarks take entry 6, which is mid_ruy, so an entry inserted before it changes what they
// measure.
const std::vector<Position>& Suite() {
  static const std::vector<Position> suite = {
      {"open_start", "", {}},
      {"open_e4", "e2e4", {}},
      {"open_e4e5", "e2e4 e7e5", {}},
      {"open_sicilian", "e2e4 c7c5 g1f3", {}},
      {"open_d4", "d2d4", {}},
      {"open_qgd", "d2d4 d7d5 c2c4 e7e6", {}},
      {"mid_ruy", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3", {}},
      {"mid_najdorf", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 f8e7", {}},
      {"mid_kid", "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3 e8g8 f1e2 e7e5 e1g1 b8c6 d4d5 c6e7", {}},
      {"mid_qgd", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 h7h6 g5h4 b7b6", {}},
      {"mid_italian", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6 e1g1 e8g8 f1e1 a7a6", {}},
      {"mid_winawer", "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4 e4e5 c7c5 a2a3 b4c3 b2c3 g8e7 d1g4 e8g8", {}},
      {"mid_grunfeld", "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5 c4d5 f6d5 e2e4 d5c3 b2c3 f8g7 g1f3 c7c5 c1e3 d8a5", {}},
      {"mid_open_centre", "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 g8f6 d4c6 b7c6 e4e5 d8e7 d1e2 f6d5 c2c4 c8a6", {}},
      {"mid_slav", "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4 a2a4 c8f5 e2e3 e7e6 f1c4 f8b4 e1g1 e8g8", {}},
      // In check with few answers: every root move at the end-game depth, the heaviest frames.
      {"check_bb5", "e2e4 d7d5 f1b5", {}},
      {"check_qh5", "e2e4 f7f6 d2d4 g7g5 g1f3 e7e6 f1d3 a7a6 d1h5", {}},
      {"end_kp_k", nullptr, {{"h1", 6}, {"a2", 1}, {"h8", -6}}},
      {"end_pawns", nullptr, {{"g1", 6}, {"f2", 1}, {"g2", 1}, {"h2", 1}, {"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}}},
      {"end_knight", nullptr, {{"h1", 6}, {"h2", 3}, {"a8", -6}, {"a7", -1}, {"b7", -1}}},
      {"end_race_black", nullptr, {{"h1", 6}, {"a2", 1}, {"a8", -6}, {"a7", -1}, {"b7", -1}, {"c7", -1}}},
      {"end_king_walk_black", nullptr, {{"a1", 6}, {"b6", -6}, {"a5", -1}}},
      {"end_two_pawns", nullptr, {{"a1", 6}, {"a2", 1}, {"b2", 1}, {"c3", -6}, {"d4", -1}}},
      {"end_knight_pawn", nullptr, {{"e1", 6}, {"b1", 3}, {"e8", -6}, {"a7", -1}}},
  };
  return suite;
}

// Builds the board of a suite entry and reports the side to move through whiteToMove, which is set
// on both paths whatever the caller passed in.
cgBoard Make(const Position& p, bool& whiteToMove) {
  cgBoard board;
  if (p.moves) {
    std::istringstream in(p.moves);
    for (std::string t; in >> t;) {
      const auto parsed = cgNotation::ParseLongAlgebraic(t);
      // A text move gives only two squares, so it is looked up among the strictly legal moves and
      // the generated move is the one played. A text that matches none leaves the board as it was.
      for (const auto& m : board.findStrictLegalMoves(board.whiteTurnToMove()))
        if (m.from == parsed->from && m.to == parsed->to) {
          board.move(m);
          // The list belongs to the position before the move, so the search through it ends as
          // soon as the move is played.
          break;
        }
    }
    whiteToMove = board.whiteTurnToMove();
    return board;
  }
  // The braces set all squares to zero, so those not named in pieces are empty.
  cgBoard::Squares sq{};
  for (const auto& [name, code] : p.pieces) sq[*cgNotation::ParseSquare(name)] = code;
  // Names ending in "_black" have Black to move.
  whiteToMove = std::string(p.name).find("_black") == std::string::npos;
  return cgBoard(sq);
}

// The moves are generated once, outside the timing. Each one is taken back before the next is
// played, so the list stays right for the position through the whole run.
void BM_MoveRevert(benchmark::State& state) {
  bool white = true;
  cgBoard board = Make(Suite()[6], white);
  const cgMoveList list = board.findLegalMoves(white);
  for (auto _ : state) {
    for (const auto& m : list) {
      board.move(m);
      board.revert();
    }
    // Makes the compiler treat memory as read here, so it cannot drop the board writes as useless.
    benchmark::ClobberMemory();
  }
  // One item is a move with its revert: a list of 30 moves over 1000 iterations counts as 30,000
  // items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
  state.counters["pairs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * list.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveRevert);

void BM_FindLegalMoves(benchmark::State& state) {
  bool white = true;
  cgBoard board = Make(Suite()[6], white);
  for (auto _ : state) benchmark::DoNotOptimize(board.findLegalMoves(white));
}
BENCHMARK(BM_FindLegalMoves);

// Heap allocations inside the search itself: root moves searched with AlfaBeta, nothing else.
void BM_AllocationsPerNode(benchmark::State& state) {
  // Both sums run over the whole suite, so the final ratio weighs a position by the nodes it takes
  // and not equally with the others.
  uint64_t allocations = 0;
  uint64_t nodes = 0;
  for (auto _ : state) {
    for (const auto& p : Suite()) {
      bool white = true;
      cgBoard board = Make(p, white);
      cgAlphaBetaEngine engine;
      // The engine is set up by hand here and gets a bare pointer to the board, which is declared
      // first and so outlives it. Board and side are set before SetMoves(), and Moves is read
      // after it.
      engine._board = &board;
      engine.MoveAsWhite = white;
      engine.SetMoves();
      // A copy, so the loop below does not depend on the engine leaving its own list alone while
      // it searches. It is made before the counter is read, so its allocation is not charged to
      // the search.
      const std::vector<cgSimpleMove> roots = engine.Moves;
      const uint64_t before = gAllocations.load();
      const uint64_t nodesBefore = engine.NodesSearched;
      // Each root move gets the widest int window, so no bound carries over from one to the next.
      // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
      for (const auto& m : roots) benchmark::DoNotOptimize(engine.AlfaBeta(m, 2, -2147483647 - 1, 2147483647, !white));
      allocations += gAllocations.load() - before;
      nodes += engine.NodesSearched - nodesBefore;
    }
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["allocs_per_node"] = nodes ? static_cast<double>(allocations) / static_cast<double>(nodes) : 0.0;
}
BENCHMARK(BM_AllocationsPerNode)->Iterations(1)->Unit(benchmark::kMillisecond);

// One whole decision of a level, frame by frame as the game runs it; the opening lines are left
// out so that every position is searched.
void BM_Decision(benchmark::State& state, int level, const Position* p) {
  // slowest and total take in the calls to Step() alone. The time column of the benchmark also
  // holds building the board and the engine, so read the counters for the cost of a decision.
  double slowest = 0.0;
  double total = 0.0;
  int decisions = 0;
  for (auto _ : state) {
    // The main frame loop is shared by all iterations, so it is reset before a new decision starts
    // on it.
    platform::FrameLoop::Main().Reset();
    platform::HeadlessLoop loop;
    bool white = true;
    cgBoard board = Make(*p, white);
    auto engine = cgEngineLevel::Create(level);
    engine->isUseTrace = false;
    // No callback is given: the loop below learns of the end from Finished and sets no limit on
    // the number of frames.
    engine->MakeMove(board, white, nullptr);
    while (!engine->Finished) {
      const auto t0 = std::chrono::steady_clock::now();
      loop.Step();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      slowest = std::max(slowest, ms);
      total += ms;
    }
    ++decisions;
    state.counters["root_moves"] = static_cast<double>(engine->TotalMovesToAnalyze);
  }
  state.counters["slowest_frame_ms"] = slowest;
  // total covers all iterations, so it is divided by their number; slowest stays the worst frame
  // of them all.
  state.counters["decision_ms"] = total / decisions;
}

// Replaying the shipped opening lines: the slowest frame of fifty lines.
void BM_TraceFrame(benchmark::State& state) {
  // The file is read and parsed once, before the timing, so only the replay is measured.
  std::ifstream in(std::string(TAVELON_SOURCE_DIR) + "/resources/" + cgTrace::ResourceName);
  std::stringstream ss;
  ss << in.rdbuf();
  const auto lines = cgTrace::Parse(ss.str());
  double slowest = 0.0;
  for (auto _ : state) {
    platform::FrameLoop::Main().Reset();
    platform::HeadlessLoop loop;
    cgBoard board;
    // Squares count from a8 along the rows: 52 is 6 * 8 + 4, which is e2, and 36 is 4 * 8 + 4,
    // which is e4. Black is then to answer, hence the false given to MakeMove().
    board.move(cgSimpleMove(52, 36));
    auto engine = cgEngineLevel::Create(3);
    engine->SetTraceData(lines);
    engine->MakeMove(board, false, nullptr);
    while (!engine->Finished) {
      const auto t0 = std::chrono::steady_clock::now();
      loop.Step();
      slowest = std::max(slowest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  // Shows that the lines were really loaded: with 0 here the frame time says nothing about the
  // replay.
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_TraceFrame)->Unit(benchmark::kMillisecond);

// The initialiser runs before main(), so the benchmarks are registered by the time the library
// looks for them. Names read like BM_Decision/level1/open_start, which lets a filter pick one
// level or one position.
const bool kRegistered = [] {
  for (int level : {1, 2, 3, 0})
    for (const auto& p : Suite())
      benchmark::RegisterBenchmark(("BM_Decision/level" + std::to_string(level) + "/" + p.name).c_str(), BM_Decision,
                                   level, &p)
          ->Iterations(2)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
