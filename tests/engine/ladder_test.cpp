// The ladder of levels and the levels played by Stockfish: what the store's values choose, the
// nearest level to a rating, and a Stockfish level's answers, pause and fall back.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/cg_ladder.h"
#include "engine/cg_notation.h"
#include "engine/cg_stockfish_engine.h"
#include "platform/clock.h"
#include "platform/engine_channel.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "stockfish.h"

namespace {

TEST(LadderTest, LevelsRunWeakestFirstAndKeepTheGamesOwnLevels) {
  const auto& levels = cgLadder::Levels();
  ASSERT_GE(levels.size(), 7u);
  for (int id = 1; id <= 3; ++id) {
    const cgLadderLevel* l = cgLadder::Find(id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->described, id);
    EXPECT_FALSE(l->UsesStockfish());
    const cgEngineLevel d = cgEngineLevel::For(id);
    EXPECT_EQ(l->row.kind, d.kind);
    EXPECT_EQ(l->row.weak, d.weak);
    EXPECT_EQ(l->row.strong, d.strong);
    EXPECT_EQ(l->row.useTrace, d.useTrace);
  }
  bool stockfishSeen = false;
  for (const cgLadderLevel& l : levels) {
    SCOPED_TRACE(l.Name());
    EXPECT_GE(l.described, 1);
    EXPECT_LE(l.described, cgEngineLevel::CPULevelMax);
    // Stockfish's levels come after all of ours, each stronger than the one before.
    if (stockfishSeen) {
      EXPECT_TRUE(l.UsesStockfish());
      EXPECT_GT(l.stockfishElo, (&l - 1)->stockfishElo);
    }
    stockfishSeen = stockfishSeen || l.UsesStockfish();
  }
  EXPECT_EQ(cgLadder::Find(5)->Name(), "Level 5");
}

TEST(LadderTest, TheGentleLevelsClimbFromTheLaddersStartToLevel2) {
  // Level 1 plays its worst move, far below the ladder: it shows no rating of its own.
  const auto& levels = cgLadder::Levels();
  EXPECT_FALSE(cgLadder::ShownRating(levels.front()).has_value());
  EXPECT_EQ(cgLadder::LadderStart() % 100, 0);
  EXPECT_LT(levels.front().rating, cgLadder::LadderStart());
  const int level2 = cgLadder::Find(2)->rating;
  for (size_t i = 1; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].Name());
    EXPECT_EQ(cgLadder::ShownRating(levels[i]), levels[i].rating);
    if (levels[i].row.kind != cgEngineLevel::Kind::Gentle) continue;
    // Each a step above the one below, none above level 2, the gentlest near the start.
    EXPECT_GT(levels[i].rating, levels[i - 1].rating);
    EXPECT_LT(levels[i].rating, level2);
    if (i == 1) {
      EXPECT_NEAR(levels[i].rating, cgLadder::LadderStart(), 50);
    } else {
      EXPECT_LT(levels[i].rating - levels[i - 1].rating, 300);
    }
  }
  EXPECT_LT(level2 - (cgLadder::Find(2) - 1)->rating, 300);
}

TEST(LadderTest, TheStoredValuesChooseALevel) {
  struct Case {
    int ladder, cpuLevel, expected;
  };
  const Case cases[] = {
      {0, 1, 1},      {0, 2, 2},     {0, 3, 3},  // never chosen: the game's own level
      {106, 2, 106},                             // a gentle level, stored with its level of 1..3
      {106, 1, 1},                               // an older version changed CPULevel since: it wins
      // Gentle levels of an earlier ladder play as the gentle level nearest them now.
      {101, 1, 103},  {102, 2, 103}, {104, 2, 106}, {105, 2, 107},
      {101, 2, 2},    {105, 3, 3},
      {7, 3, 7},      {4, 3, 4},     {7, 2, 2},
      {0, 4, 4},      {0, 0, 4},     {0, 9, 4},  // out of range: the engine's "any other value" row
      {999, 2, 2},    {cgLadder::MatchMyLevel, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ladder << " " << c.cpuLevel);
    EXPECT_EQ(cgLadder::Chosen(c.ladder, c.cpuLevel).id, c.expected);
  }
}

TEST(LadderTest, NearestStrongerAndGentlerKeepToTheLevelsThatCanPlay) {
  const auto& levels = cgLadder::Levels();
  const cgLadderLevel& strongestOwn = cgLadder::Nearest(100000, false);
  EXPECT_FALSE(strongestOwn.UsesStockfish());
  EXPECT_TRUE(cgLadder::Nearest(100000, true).UsesStockfish());
  EXPECT_EQ(cgLadder::Nearest(-100000, true).id, levels.front().id);
  for (const cgLadderLevel& l : levels) EXPECT_EQ(cgLadder::Nearest(l.rating, true).id, l.id) << l.Name();
  EXPECT_EQ(cgLadder::Stronger(levels.back().id, true), nullptr);
  EXPECT_EQ(cgLadder::Gentler(levels.front().id, true), nullptr);
  EXPECT_EQ(cgLadder::Stronger(strongestOwn.id, false), nullptr);
  ASSERT_NE(cgLadder::Stronger(strongestOwn.id, true), nullptr);
  EXPECT_EQ(cgLadder::Stronger(strongestOwn.id, true)->id, 5);
  EXPECT_EQ(cgLadder::Gentler(2, true)->id, 107);
  EXPECT_EQ(cgLadder::Stronger(999, true), nullptr);
}

class ProgramStarter : public platform::EngineStarter {
 public:
  ProgramStarter(std::string program, std::vector<std::string> args = {}) : program_(std::move(program)), args_(std::move(args)) {}
  std::unique_ptr<platform::EngineChannel> Start() override { return platform::StartEngineProcess(program_, args_); }

 private:
  std::string program_;
  std::vector<std::string> args_;
};

std::string FakeEngine() { return std::string(TAVELON_SOURCE_DIR) + "/tests/review/fake_engine.sh"; }

class StockfishLevelTest : public testing::Test {
 protected:
  void SetUp() override { platform::FrameLoop::Main().Reset(); }
  void TearDown() override { platform::FrameLoop::Main().Reset(); }

  // Steps frames until the engine answers, bounded by frames and by generous wall time.
  std::optional<cgSimpleMove> Answer(cgStockfishEngine& e, cgBoard& board, bool white) {
    std::optional<cgSimpleMove> answer;
    e.MakeMove(board, white, [&](const cgSimpleMove& m, cgEngineBase&) { answer = m; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int frame = 0; frame < 200000 && !answer && std::chrono::steady_clock::now() < until; ++frame) {
      loop.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return answer;
  }

  static bool Legal(cgBoard& board, bool white, const cgSimpleMove& m) {
    for (const cgSimpleMove& l : board.findStrictLegalMoves(white))
      if (l.SameMove(m)) return true;
    return false;
  }

  platform::Random random{7};
  platform::ScopedService<platform::Random> randomScope{&random};
  platform::HeadlessLoop loop;
};

TEST_F(StockfishLevelTest, StockfishAnswersALegalMoveAfterItsPause) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << "no Stockfish at " << enginetest::kStockfish;
  ProgramStarter stockfish(enginetest::kStockfish);
  cgStockfishEngine e(&stockfish, 1350, cgEngineLevel::For(4));
  e.MoveMs = 50;
  e.ShortestSeconds = 0.3;
  e.ExtraSeconds = 0.0;
  cgBoard board;
  board.move(cgSimpleMove(52, 36));  // e2e4
  e.PositionFen = [] { return std::string("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"); };
  const double start = platform::CurrentClock().SteadySeconds();
  const std::optional<cgSimpleMove> m = Answer(e, board, false);
  ASSERT_TRUE(m.has_value());
  EXPECT_GE(platform::CurrentClock().SteadySeconds() - start, 0.3);
  EXPECT_TRUE(Legal(board, false, *m)) << cgGlobal::MoveToString(*m);
  EXPECT_FALSE(e.FellBack());
  EXPECT_TRUE(e.Problem().empty()) << e.Problem();
  // The same engine answers again in the next position, a mate in one found at once.
  cgBoard mate(cgBoard::defaultStartPosition);
  for (const char* mv : {"f2f3", "e7e5", "g2g4"}) {
    const auto la = cgNotation::ParseLongAlgebraic(mv);
    mate.move(cgSimpleMove(la->from, la->to));
  }
  e.PositionFen = [] { return std::string("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2"); };
  e.ShortestSeconds = 0.0;
  const std::optional<cgSimpleMove> q = Answer(e, mate, false);
  ASSERT_TRUE(q.has_value());
  EXPECT_TRUE(Legal(mate, false, *q));
}

TEST_F(StockfishLevelTest, AnEngineThatFailsLeavesTheMoveToOurOwnSearch) {
  struct Case {
    const char* name;
    const char* mode;  // fake engine's; nullptr: no Stockfish at all
  };
  const Case cases[] = {{"none found", nullptr}, {"dies", "die"}, {"answers no move", "badmove"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramStarter fake(FakeEngine(), {c.mode ? c.mode : "die"});
    cgStockfishEngine e(c.mode ? &fake : nullptr, 1350, cgEngineLevel::For(2));
    e.ShortestSeconds = e.ExtraSeconds = 0.0;
    cgBoard board;
    const std::optional<cgSimpleMove> m = Answer(e, board, true);
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(Legal(board, true, *m));
    EXPECT_TRUE(e.FellBack());
    EXPECT_FALSE(e.Problem().empty());
    // It stays with our own search afterwards, without asking the broken engine again.
    board.move(*m);
    const std::optional<cgSimpleMove> next = Answer(e, board, false);
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(Legal(board, false, *next));
  }
}

}  // namespace
