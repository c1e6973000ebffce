/*
 * Drives the chess engines through a headless frame loop and checks which move they answer, how
 * many frames that takes and that the board is left as it was. An engine is handed a board and a
 * callback by MakeMove, then works only as the loop is stepped, until it sets Finished. Most cases
 * go through the fixture, which collects the callback's moves in one shared list and resets the
 * main loop around each test. Expected root values come from running the recursive search again on
 * a separate probe engine. The remaining cases cover book lines, the level table and the static
 * sort functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/cg_engine.h"
#include "engine/cg_notation.h"
#include "engine/cg_trace.h"
#include "platform/random.h"
#include "platform/service.h"
#include "play.h"

namespace {
using enginetest::Play;
using enginetest::Sq;
using platform::FrameLoop;
using platform::HeadlessLoop;

// The main loop is a process-wide object, so it is reset both before and after a test; routines
// left by one test would otherwise be stepped and counted in the next.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { FrameLoop::Main().Reset(); }
  void TearDown() override { FrameLoop::Main().Reset(); }

  // Asks `engine` and steps frames until it answers; returns the number of frames it took.
  int Ask(cgEngineBase& engine, cgBoard& board, bool white, int maxFrames = 400) {
    // Clearing here lets a test assert that exactly one callback came from this request, even when
    // it asks several times.
    answers.clear();
    engine.MakeMove(board, white, [this](const cgSimpleMove& m, cgEngineBase&) { answers.push_back(m); });
    int frames = 0;
    // The frame cap keeps a search that never ends from hanging the run. Reaching it returns
    // maxFrames without any failure, so callers check the answers or Finished themselves.
    while (!engine.Finished && frames < maxFrames) {
      loop.Step();
      ++frames;
    }
    return frames;
  }

  HeadlessLoop loop;
  std::vector<cgSimpleMove> answers;
};

// Recomputes the value of root move m with the plain recursive search. The window spans the whole
// int range, so no caller's bound can cut the value short; the lowest int is written as a
// subtraction because 2147483648 does not fit an int literal. The last argument is the side that
// replies to m, hence !white. The probe keeps a pointer to the board, so each call must set it
// afresh.
int Score(cgAlphaBetaEngine& probe, cgBoard& board, const cgSimpleMove& m, int depth, bool white) {
  probe._board = &board;
  return probe.AlfaBeta(m, depth, -2147483647 - 1, 2147483647, !white);
}

TEST_F(EngineTest, LevelOneAsWhiteSearchesAllMovesAtDepthThreeAndPlaysTheWorst) {
  cgBoard board;
  auto engine = cgEngineLevel::Create(1);
  const int frames = Ask(*engine, board, true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(engine->Finished);
  ASSERT_EQ(engine->Moves.size(), 20u);
  EXPECT_GE(frames, 20);  // one root move per frame
  EXPECT_EQ(board.squares, cgBoard::defaultStartPosition);
  EXPECT_TRUE(board.moves.empty());
  cgAlphaBetaEngine probe;
  for (const auto& m : engine->Moves) EXPECT_EQ(m.val, Score(probe, board, m, 3, true)) << cgGlobal::MoveToString(m);
  // Scores are positive for White, so the reversed engine of level 1 answers White's request with
  // the minimum. Several moves may share that value, which is why the next check compares values,
  // and only then the move itself against the front of the list.
  const auto worst = std::min_element(engine->Moves.begin(), engine->Moves.end(),
                                      [](const auto& a, const auto& b) { return a.val < b.val; });
  EXPECT_EQ(answers[0].val, worst->val);
  EXPECT_TRUE(answers[0].SameMove(engine->Moves.front()));
  EXPECT_EQ(engine->CurrentBoardValue, -10);
  EXPECT_FLOAT_EQ(engine->GetProgress(), 1.0f);
}

TEST_F(EngineTest, PlainEngineTakesTheBestScoreForItsColour) {
  // Black has just put a knight en prise on e5.
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 g8f6 d2d3 f6g4 g1f3 g4e5"));
  cgAlphaBetaEngine engine;
  engine.SearchDepthWeak = engine.SearchDepthStrong = 1;
  Ask(engine, board, true);
  ASSERT_EQ(answers.size(), 1u);
  const int best = std::max_element(engine.Moves.begin(), engine.Moves.end(),
                                    [](const auto& a, const auto& b) { return a.val < b.val; })->val;
  EXPECT_EQ(answers[0].val, best);
  EXPECT_EQ(cgNotation::ToLongAlgebraic(board, answers[0]), "f3e5");

  ASSERT_TRUE(Play(board, "b1c3"));
  Ask(engine, board, false);
  ASSERT_EQ(answers.size(), 1u);
  // White's advantage counts as positive, so the best move for Black is the one with the lowest
  // value. The reverse engine below must pick the highest for the same side.
  const int lowest = std::min_element(engine.Moves.begin(), engine.Moves.end(),
                                      [](const auto& a, const auto& b) { return a.val < b.val; })->val;
  EXPECT_EQ(answers[0].val, lowest);

  cgAlphaBetaReverseEngine reverse;
  reverse.SearchDepthWeak = reverse.SearchDepthStrong = 1;
  Ask(reverse, board, false);
  ASSERT_EQ(answers.size(), 1u);
  const int highest = std::max_element(reverse.Moves.begin(), reverse.Moves.end(),
                                       [](const auto& a, const auto& b) { return a.val < b.val; })->val;
  EXPECT_EQ(answers[0].val, highest);
}

TEST_F(EngineTest, DepthFollowsPositionalValueAndTheEndGame) {
  cgBoard board;
  cgAlphaBetaEngine engine;
  engine.SearchDepthWeak = 1;
  engine.SearchDepthStrong = 2;
  Ask(engine, board, true);
  cgAlphaBetaEngine probe;
  for (const auto& m : engine.Moves) {
    // The threshold is strict. From the start position e2e4 has positional value 22 and is
    // searched to depth 2, while b1c3 and g1f3 with 20 stay at depth 1.
    const int depth = m.positionalVal > 20 ? 2 : 1;
    EXPECT_EQ(m.val, Score(probe, board, m, depth, true)) << cgGlobal::MoveToString(m);
  }
  // Fewer than ten moves: the end-game depth for every root move.
  cgBoard::Squares pos{};
  pos[Sq("a1")] = 6;
  pos[Sq("h8")] = -6;
  pos[Sq("c3")] = 1;
  pos[Sq("a7")] = -1;
  cgBoard ending(pos);
  // Three differs from both other depths (1 and 2), so matching values show that the end-game
  // setting was the one used.
  engine.SearchDepthEndGame = 3;
  Ask(engine, ending, true);
  ASSERT_LT(engine.Moves.size(), 10u);
  // A lone move would be answered unsearched with value 0, so at least two are needed for the
  // comparison to mean anything. Here White has four: three king steps and c3c4.
  ASSERT_GE(engine.Moves.size(), 2u);
  for (const auto& m : engine.Moves) EXPECT_EQ(m.val, Score(probe, ending, m, 3, true));
  EXPECT_EQ(ending.squares, pos);
}

TEST_F(EngineTest, SingleMoveIsAnsweredWithoutSearch) {
  // Black in check along the back rank with exactly one answer.
  cgBoard::Squares pos{};
  pos[Sq("h8")] = -6;
  pos[Sq("g7")] = -1;
  pos[Sq("h7")] = -1;
  pos[Sq("a8")] = 2;  // the king has no square
  pos[Sq("e1")] = 6;
  pos[Sq("h6")] = -3;  // the knight can block on g8, nothing else helps
  cgBoard board(pos);
  // White's quiet king move is played first, so Black is the side to answer the rook's check.
  board.move(cgSimpleMove(Sq("e1"), Sq("e2")));
  cgAlphaBetaEngine engine;
  const int frames = Ask(engine, board, false);
  ASSERT_EQ(engine.Moves.size(), 1u);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(cgNotation::ToLongAlgebraic(board, answers[0]), "h6g8");
  // The value stays 0 because the only move is returned without being scored.
  EXPECT_EQ(answers[0].val, 0);
  EXPECT_LE(frames, 5);
}

TEST_F(EngineTest, NoLegalMoveMeansNoCallback) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "f2f3 e7e5 g2g4 d8h4"));
  auto engine = cgEngineLevel::Create(2);
  Ask(*engine, board, true);
  // With White mated there is no move to report, so Finished is the only sign that the request has
  // ended; a caller waiting just for the callback would wait forever.
  EXPECT_TRUE(engine->Finished);
  EXPECT_TRUE(answers.empty());
  EXPECT_FLOAT_EQ(engine->GetProgress(), 1.0f);
}

TEST_F(EngineTest, ProgressRunsFromOneNthToOne) {
  cgBoard board;
  cgAlphaBetaEngine engine;
  engine.SearchDepthWeak = engine.SearchDepthStrong = 1;
  engine.MakeMove(board, true, nullptr);
  EXPECT_FALSE(engine.Finished);
  loop.Step();  // moves set, trace skipped, waiting a frame before the search
  EXPECT_EQ(engine.TotalMovesToAnalyze, 20);
  // Progress starts at one root move's share, 1/20, rather than at zero.
  EXPECT_FLOAT_EQ(engine.GetProgress(), 1.0f / 20.0f);
  float last = engine.GetProgress();
  while (!engine.Finished) {
    loop.Step();
    EXPECT_GE(engine.GetProgress(), last);
    last = engine.GetProgress();
  }
  EXPECT_FLOAT_EQ(engine.GetProgress(), 1.0f);
}

// Turns a line of coordinate moves into book moves by playing it from the start position. Each
// token must parse and be legal in its place: one without a legal match is left out and the board
// does not advance. Taking the move from the legal list, instead of building it from two squares,
// keeps its special fields such as those of en passant.
std::vector<cgSimpleMove> Line(const std::string& uci) {
  cgBoard b;
  std::vector<cgSimpleMove> out;
  std::istringstream in(uci);
  for (std::string t; in >> t;) {
    const auto p = cgNotation::ParseLongAlgebraic(t);
    for (const auto& m : b.findStrictLegalMoves(b.whiteTurnToMove()))
      if (m.from == p->from && m.to == p->to) {
        // The positional value belongs to move ordering and not to a book line, so it is cleared
        // in the copy; the board is advanced with the original.
        cgSimpleMove bookMove = m;
        bookMove.positionalVal = 0;
        out.push_back(bookMove);
        b.move(m);
        break;
      }
  }
  return out;
}

TEST_F(EngineTest, BookMovesAreChosenInProportionToTheirLines) {
  platform::Random seeded(7);
  // Makes the seeded generator the current one for this scope, so the picks are repeatable. It is
  // declared after the generator and therefore destroyed before it.
  platform::ScopedService<platform::Random> random(&seeded);
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4"));
  auto engine = cgEngineLevel::Create(3);
  ASSERT_TRUE(engine->isUseTrace);
  // All three lines match after e2e4; two go on with c7c5 and one with e7e5. A choice weighted by
  // lines gives about 200 and 100 picks out of 300, and the tolerance of 0.08 is close to three
  // standard deviations.
  engine->SetTraceData({Line("e2e4 e7e5 g1f3"), Line("e2e4 c7c5 g1f3"), Line("e2e4 c7c5 b1c3")});
  std::map<std::string, int> picks;
  for (int i = 0; i < 300; ++i) {
    const int frames = Ask(*engine, board, false);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(engine->isFoundTrace);
    EXPECT_LE(frames, 2);  // no search
    ++picks[cgNotation::ToLongAlgebraic(board, answers[0])];
  }
  EXPECT_EQ(picks.size(), 2u);
  EXPECT_NEAR(picks["c7c5"] / 300.0, 2.0 / 3.0, 0.08);
  EXPECT_NEAR(picks["e7e5"] / 300.0, 1.0 / 3.0, 0.08);
}

TEST_F(EngineTest, BookMatchesThePlacementWhateverTheMoveOrder) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "g1f3 b8c6 e2e4 e7e5"));  // the line's position, reached otherwise
  cgAlphaBetaEngine engine;
  engine.isUseTrace = true;
  engine.SetTraceData({Line("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6")});
  Ask(engine, board, true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(cgNotation::ToLongAlgebraic(board, answers[0]), "f1b5");
  // Black's half-moves are not White's: asked for Black here, the line does not match.
  cgBoard other;
  ASSERT_TRUE(Play(other, "e2e4 e7e5 g1f3 b8c6 f1b5"));
  engine.SearchDepthWeak = engine.SearchDepthStrong = 1;
  // After five half-moves the next one in the line, a7a6, is Black's, so this request is expected
  // to be answered from the book.
  Ask(engine, other, false);
  EXPECT_TRUE(engine.isFoundTrace);
  EXPECT_EQ(cgNotation::ToLongAlgebraic(other, answers[0]), "a7a6");
  ASSERT_TRUE(Play(other, "a7a6"));
  Ask(engine, other, true);
  EXPECT_FALSE(engine.isFoundTrace);  // out of book: searched
}

TEST_F(EngineTest, TraceSearchTakesOneFramePerFiftyLines) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "d2d4"));
  cgAlphaBetaEngine engine;
  engine.isUseTrace = true;
  // Parentheses select the count constructor: 120 copies of one line. They open with e2e4, so none
  // fits a board after d2d4 and the whole list has to be read.
  engine.SetTraceData(cgEngineBase::TraceData(120, Line("e2e4 e7e5 g1f3 b8c6")));
  engine.SearchDepthWeak = engine.SearchDepthStrong = 1;
  engine.MakeMove(board, false, nullptr);
  loop.Step();  // moves set, first fifty lines
  // The total counts 20 root moves plus 120 / 50 = 2 full batches. The third, partial batch is not
  // counted, so the number left goes 21, 20 and then stays at 20 for a frame.
  EXPECT_EQ(engine.TotalMovesToAnalyze, 20 + 2);
  EXPECT_EQ(engine.MovesLeftToAnalyze, 20 + 1);
  loop.Step();  // next fifty
  EXPECT_EQ(engine.MovesLeftToAnalyze, 20);
  loop.Step();  // last twenty: no book move, the search starts next frame
  EXPECT_FALSE(engine.isFoundTrace);
  EXPECT_EQ(engine.MovesLeftToAnalyze, 20);
  while (!engine.Finished) loop.Step();
  EXPECT_EQ(engine.MovesLeftToAnalyze, 0);
}

TEST_F(EngineTest, BookEnPassantAndCastlingKeepTheirKind) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 e7e6 e4e5 d7d5"));
  cgAlphaBetaEngine engine;
  engine.isUseTrace = true;
  // The book writes the capture as a plain move; the engine still plays it as en passant.
  engine.SetTraceData(cgTrace::Parse("Pe2_Pe4 Pe7_Pe6 Pe4_Pe5 Pd7_Pd5 Pe5_Pd6 Bf8_Bd6\n"));
  Ask(engine, board, true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].IsEnPassant());
  // The captured pawn stands on d5 while the capture lands on d6, so the move has to carry that
  // square separately from its target.
  EXPECT_EQ(answers[0].attackingSquare, Sq("d5"));
}

TEST_F(EngineTest, EngineDestroyedMidSearchEndsItsRoutine) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 e7e5"));
  const auto squares = board.squares;
  bool called = false;
  {
    auto engine = cgEngineLevel::Create(0);
    engine->MakeMove(board, true, [&](const cgSimpleMove&, cgEngineBase&) { called = true; });
    // A frame completes at most one root move, so four frames cannot finish this search and the
    // engine is destroyed while its routine is still running.
    loop.Step(4);
    EXPECT_TRUE(engine->IsThinking());
    EXPECT_GT(FrameLoop::Main().RoutineCount(), 0);
  }
  // The extra frames would resume any routine that outlived its engine. Board and flag are
  // declared outside the inner scope, so they can still be inspected.
  loop.Step(50);
  EXPECT_FALSE(called);
  EXPECT_EQ(FrameLoop::Main().RoutineCount(), 0);
  EXPECT_EQ(board.squares, squares);
  EXPECT_EQ(board.moves.size(), 2u);
}

TEST_F(EngineTest, EnginesPlayEachOtherThroughTheirCallbacks) {
  // As the game does in computer-against-computer mode: each answer is played and the other
  // engine is asked from inside the callback.
  platform::Random seeded(3);
  platform::ScopedService<platform::Random> random(&seeded);
  cgBoard board;
  auto white = cgEngineLevel::Create(2);
  auto black = cgEngineLevel::Create(3);
  const auto book = cgTrace::Parse("Pe2_Pe4 Pe7_Pe5 Ng1_Nf3 Nb8_Nc6 Bf1_Bb5 Pa7_Pa6\n");
  white->SetTraceData(book);
  black->SetTraceData(book);
  int plies = 0;
  int calls = 0;
  // A named std::function is needed because the lambda hands itself to the next MakeMove. It is
  // captured by reference and has to stay alive until both engines are done.
  std::function<void(const cgSimpleMove&, cgEngineBase&)> answer = [&](const cgSimpleMove& m, cgEngineBase& e) {
    ++calls;
    const bool wasWhite = e.MoveAsWhite;
    const cgMoveList legal = board.findStrictLegalMoves(wasWhite);
    // A failed assertion leaves only this lambda: no further move is requested, and StepUntil
    // gives up after its 2000 frames.
    ASSERT_TRUE(std::any_of(legal.begin(), legal.end(), [&](const auto& l) { return l.SameMove(m); }));
    board.move(m);
    if (++plies < 12) (wasWhite ? *black : *white).MakeMove(board, !wasWhite, answer);
  };
  white->MakeMove(board, true, answer);
  // The twelfth half-move is counted inside a callback, so both engines must also report Finished
  // before the loop stops.
  const bool done = loop.StepUntil([&] { return plies >= 12 && white->Finished && black->Finished; }, 2000);
  std::string played;
  for (const auto& m : board.moves) played += cgGlobal::MoveToString(m) + " ";
  ASSERT_TRUE(done) << plies << " " << played;
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(board.moves.size(), 12u);
  // The first six half-moves come from the book, for both colours.
  EXPECT_EQ(played.substr(0, 42), "e2->e4 e7->e5 g1->f3 b8->c6 f1->b5 a7->a6 ");
}

TEST_F(EngineTest, RandomEngineAnswersAPermutationOfTheLegalMoves) {
  platform::Random seeded(11);
  platform::ScopedService<platform::Random> random(&seeded);
  cgBoard board;
  cgRandomEngine engine;
  const int frames = Ask(engine, board, true);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_GE(frames, 20);
  ASSERT_EQ(engine.Moves.size(), 20u);
  const cgMoveList legal = board.findStrictLegalMoves(true);
  // The list has 20 entries and each of the 20 legal moves occurs in it exactly once, which
  // together make it a permutation.
  for (const auto& m : legal)
    EXPECT_EQ(std::count_if(engine.Moves.begin(), engine.Moves.end(), [&](const auto& x) { return x.SameMove(m); }), 1);
  EXPECT_EQ(engine.MovesLeftToAnalyze, 0);
}

TEST(EngineSort, AverageOrderPutsTheMeanFirst) {
  std::vector<cgSimpleMove> moves(4);
  const int vals[] = {-30, 100, 12, 40};  // mean 30.5
  for (int i = 0; i < 4; ++i) moves[i].val = vals[i];
  cgAlphaBetaAverageEngine::SortMovesOnBoardAverageValue(moves);
  // Distances from 30.5 are 9.5 for 40, 18.5 for 12, 60.5 for -30 and 69.5 for 100, so the list is
  // ordered by closeness to the mean.
  EXPECT_EQ(moves[0].val, 40);
  EXPECT_EQ(moves[1].val, 12);
  EXPECT_EQ(moves[3].val, 100);
  std::vector<cgSimpleMove> none;
  // An empty list has no mean, yet the call must return normally.
  cgAlphaBetaAverageEngine::SortMovesOnBoardAverageValue(none);
  cgAlphaBetaEngine::SortMovesOnBoardValue(moves, false);
  EXPECT_EQ(moves.front().val, -30);
  cgAlphaBetaEngine::SortMovesOnBoardValue(moves, true);
  EXPECT_EQ(moves.front().val, 100);
}

TEST(EngineLevels, TableOfTheComputerLevels) {
  struct Row {
    int level;
    bool reverse;
    int weak, strong;
    bool trace;
  };
  // Level 3 searches moves of high positional value less deeply (2) than the others (3). Levels 0
  // and 4 expect the same settings.
  const Row rows[] = {{1, true, 3, 3, false}, {2, false, 2, 2, true}, {3, false, 3, 2, true},
                      {0, false, 4, 4, false}, {4, false, 4, 4, false}};
  for (const auto& r : rows) {
    auto engine = cgEngineLevel::Create(r.level);
    auto* ab = dynamic_cast<cgAlphaBetaEngine*>(engine.get());
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(dynamic_cast<cgAlphaBetaReverseEngine*>(engine.get()) != nullptr, r.reverse) << r.level;
    EXPECT_EQ(ab->SearchDepthWeak, r.weak) << r.level;
    EXPECT_EQ(ab->SearchDepthStrong, r.strong) << r.level;
    EXPECT_EQ(ab->SearchDepthEndGame, 5) << r.level;
    EXPECT_EQ(engine->isUseTrace, r.trace) << r.level;
    EXPECT_EQ(cgEngineLevel::For(r.level).useTrace, r.trace);
  }
}

}  // namespace

// A root move's search may span frames; its values are those of the recursive search, whatever
// the level, and the game's board shows the position at every frame while the engine thinks.
TEST_F(EngineTest, SearchSpreadOverFramesGivesTheRecursiveValuesAndLeavesTheBoardAlone) {
  // A null moves pointer selects the piece list; otherwise the moves are played from the start and
  // the piece list is empty.
  struct Case {
    const char* moves;
    std::vector<std::pair<const char*, int8_t>> pieces;  // an ending instead of moves from the start
  };
  const std::vector<Case> cases = {
      {"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d3 d7d6", {}},
      {"d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7", {}},
      // In check with six answers: every root move at depth 5, each well over one frame's budget.
      {"e2e4 d7d5 f1b5", {}},
      // Fewer than ten moves in small endings.
      {nullptr, {{"g1", 6}, {"f2", 1}, {"g2", 1}, {"h2", 1}, {"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}}},
      {nullptr, {{"h1", 6}, {"h2", 3}, {"a8", -6}, {"a7", -1}, {"b7", -1}}},
  };
  for (int level = 1; level <= 4; ++level) {
    for (const Case& c : cases) {
      cgBoard board;
      if (c.moves) {
        ASSERT_TRUE(Play(board, c.moves));
      } else {
        cgBoard::Squares pos{};
        for (const auto& [sq, code] : c.pieces) pos[Sq(sq)] = code;
        board = cgBoard(pos);
      }
      const cgBoard before = board;
      const bool white = board.whiteTurnToMove();
      auto engine = cgEngineLevel::Create(level);
      auto& ab = static_cast<cgAlphaBetaEngine&>(*engine);
      answers.clear();
      engine->MakeMove(board, white, [this](const cgSimpleMove& m, cgEngineBase&) { answers.push_back(m); });
      // Steps by hand instead of through Ask, because the board is compared after each frame and
      // these searches may need far more than 400 frames.
      for (int frames = 0; !engine->Finished && frames < 100000; ++frames) {
        loop.Step();
        ASSERT_EQ(board.squares, before.squares);
        ASSERT_EQ(board.moves.size(), before.moves.size());
      }
      ASSERT_EQ(answers.size(), 1u);
      const cgEngineLevel row = cgEngineLevel::For(level);
      const bool endGame = engine->Moves.size() < 10;
      cgAlphaBetaEngine probe;
      for (const auto& m : engine->Moves) {
        // The end-game depth takes precedence over the positional value. At level 3 with ten or
        // more moves, a value of 22 gives depth 2 and a value of 20 gives depth 3.
        const int depth = endGame ? row.endGame : m.positionalVal > 20 ? row.strong : row.weak;
        cgBoard copy = before;
        EXPECT_EQ(m.val, Score(probe, copy, m, depth, white)) << "level " << level << " " << cgGlobal::MoveToString(m);
      }
      EXPECT_TRUE(answers[0].SameMove(engine->Moves.front()));
      // Only the check position meets both conditions. More search frames than root moves means
      // that at least one root move was spread over several frames.
      if (c.moves && endGame) {
        EXPECT_GT(ab.SearchFrames, static_cast<int>(engine->Moves.size())) << "level " << level;
      }
    }
  }
}

// The gentle engine plays the best move except, with its set chance, another root move.
TEST_F(EngineTest, GentleEngineSlipsWithItsChance) {
  cgBoard board;
  // Black's queen stands en prise on h4 to the knight on f3: taking it is the one best move.
  ASSERT_TRUE(Play(board, "e2e4 e7e5 g1f3 d8h4 h2h3 h4g4"));
  ASSERT_TRUE(Play(board, "d2d3"));
  ASSERT_TRUE(Play(board, "g4h4"));
  platform::CurrentRandom().Seed(7);
  const auto askMany = [&](float slip, int n) {
    cgEngineLevel row{cgEngineLevel::Kind::Gentle, 1, 1, 1, false, slip};
    auto engine = cgEngineLevel::Create(row);
    int best = 0;
    for (int i = 0; i < n; ++i) {
      Ask(*engine, board, true);
      // The lambda returns an int, so the ASSERT macros, which return without a value, cannot be
      // used here. EXPECT carries on after a failure, hence the emptiness test before answers[0]
      // is read.
      EXPECT_EQ(answers.size(), 1u);
      if (!answers.empty() && cgNotation::ToLongAlgebraic(board, answers[0]) == "f3h4") ++best;
    }
    return best;
  };
  EXPECT_EQ(askMany(0.0f, 20), 20);
  // A slip must choose a different root move, so with chance 1 the best capture is not played
  // once.
  EXPECT_EQ(askMany(1.0f, 20), 0);
  // With chance 0.3 about 210 of 300 answers keep the best move; the limits of 180 and 240 leave
  // room for the spread of the random draws.
  const int kept = askMany(0.3f, 300);
  EXPECT_GT(kept, 300 * 0.6);
  EXPECT_LT(kept, 300 * 0.8);
}
