/*
 * Checks solving a chess puzzle move by move, and the record that is kept of the results. A
 * session is built from a puzzle and takes the solver's moves through Try, while Reply plays the
 * defender's, so the two alternate until the line ends. The progress tests hand one progress
 * object and one store to RecordResult, which updates both, then load the store again to see what
 * was kept. The checks of which puzzle is picked next fill in the progress by hand instead.
 */
#include "puzzles/trainer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using puzzles::Puzzle;
using puzzles::PuzzleSession;
using Answer = PuzzleSession::Answer;

// Reads each move in the position the earlier ones lead to, because UCI text only becomes a move
// against a board: "e8d7" is read after d5c7 has been played. The FEN and the moves must be valid,
// since both results are dereferenced without a check.
Puzzle Make(const char* id, const char* fen, const char* moves, int rating, std::vector<std::string> themes = {}) {
  Puzzle p;
  p.id = id;
  p.start = *rules::Position::FromFen(fen);
  rules::Position at = p.start;
  std::istringstream in(moves);
  for (std::string t; in >> t;) {
    p.solution.push_back(*at.ReadUci(t).move);
    at = at.Play(p.solution.back());
  }
  p.rating = rating;
  p.themes = std::move(themes);
  return p;
}

rules::Move M(const rules::Position& p, const char* uci) { return *p.ReadUci(uci).move; }

// The knight's fork: Nc7+, the king steps aside, Nxa8.
const Puzzle kFork = Make("fork", "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", 900, {"fork"});

TEST(PuzzleSessionTest, TheLinePlayedWithTheDefendersRepliesSolvesIt) {
  PuzzleSession s(kFork);
  EXPECT_TRUE(s.SolverToMove());
  EXPECT_EQ(s.Try(M(s.Current(), "d5c7")), Answer::Correct);
  EXPECT_FALSE(s.SolverToMove());
  // This is the line's own second move, but it belongs to the defender: Try turns it down, and
  // Reply below still has it to play.
  EXPECT_EQ(s.Try(M(s.Current(), "e8d7")), Answer::NotYourTurn);
  ASSERT_TRUE(s.Reply());
  EXPECT_EQ(s.Current().Uci(*s.LastMove()), "e8d7");
  EXPECT_EQ(s.Try(M(s.Current(), "c7a8")), Answer::Solved);
  EXPECT_TRUE(s.Finished());
  EXPECT_FALSE(s.Failed());
  EXPECT_DOUBLE_EQ(s.Score(), 1.0);
}

TEST(PuzzleSessionTest, WrongMoveHintAndSolution) {
  PuzzleSession wrong(kFork);
  EXPECT_EQ(wrong.Try(M(wrong.Current(), "d5e3")), Answer::Wrong);
  EXPECT_TRUE(wrong.Failed());
  EXPECT_DOUBLE_EQ(wrong.Score(), 0.0);
  // The solution is played from the puzzle's own position again.
  EXPECT_EQ(wrong.PlaySolution().size(), 3u);
  // All three moves of the line have been played, so the failed d5e3 left no trace on the board.
  EXPECT_EQ(wrong.Current(), kFork.After(3));

  PuzzleSession hinted(kFork);
  // Hints come in two steps, the from-square on the first call and the to-square on the second;
  // before the first there is none.
  EXPECT_FALSE(hinted.HintFrom());
  hinted.Hint();
  EXPECT_EQ(hinted.HintFrom(), rules::SquareOfName("d5"));
  EXPECT_FALSE(hinted.HintTo());
  hinted.Hint();
  EXPECT_EQ(hinted.HintTo(), rules::SquareOfName("c7"));
  EXPECT_EQ(hinted.Try(M(hinted.Current(), "d5c7")), Answer::Correct);
  EXPECT_FALSE(hinted.HintFrom());  // the defender is to move
  hinted.Reply();
  EXPECT_EQ(hinted.Try(M(hinted.Current(), "c7a8")), Answer::Solved);
  EXPECT_DOUBLE_EQ(hinted.Score(), 0.5);
}

TEST(PuzzleSessionTest, AnotherMateThanTheSolutionsIsAsGood) {
  // Both rooks mate on the back rank.
  const Puzzle p = Make("mate", "6k1/5ppp/8/8/8/8/8/RR4K1 w - - 0 1", "a1a8", 600, {"mateIn1"});
  PuzzleSession s(p);
  // The puzzle's line has a1a8; b1b8 is accepted because it mates too, and it ends the one-move
  // puzzle at once.
  EXPECT_EQ(s.Try(M(s.Current(), "b1b8")), Answer::Solved);
  EXPECT_FALSE(s.Failed());
}

TEST(PuzzleProgressTest, ResultsMoveTheRatingAndAreKeptAcrossLoads) {
  auto store = platform::MakeMemoryStore();
  puzzles::PuzzleProgress progress = puzzles::LoadProgress(*store);
  EXPECT_DOUBLE_EQ(progress.rating.rating, 800.0);
  ASSERT_TRUE(puzzles::RecordResult(*store, kFork, 1.0, false, "", progress));
  const double afterWin = progress.rating.rating;
  EXPECT_GT(afterWin, 800.0);
  ASSERT_TRUE(puzzles::RecordResult(*store, kFork, 0.0, true, "2027-01-03", progress));
  EXPECT_LT(progress.rating.rating, afterWin);

  const puzzles::PuzzleProgress back = puzzles::LoadProgress(*store);
  EXPECT_NEAR(back.rating.rating, progress.rating.rating, 1e-3);
  EXPECT_NEAR(back.rating.deviation, progress.rating.deviation, 1e-3);
  EXPECT_EQ(back.solved, 1);
  EXPECT_EQ(back.failed, 1);
  // The win made the streak 1 and the failure after it set it back to 0, so only the best streak
  // still shows the win.
  EXPECT_EQ(back.streak, 0);
  EXPECT_EQ(back.bestStreak, 1);
  EXPECT_EQ(back.history.size(), 2u);
  EXPECT_EQ(back.done, std::vector<std::string>{"fork"});  // played twice, listed once
  ASSERT_EQ(back.solvedByTheme.size(), 1u);
  // Only the solve is counted for the theme, not the failed second try.
  EXPECT_EQ(back.solvedByTheme[0], (std::pair<std::string, int>{"fork", 1}));
  EXPECT_EQ(back.lastDaily, "2027-01-03");

  // A damaged rating starts again rather than failing.
  store->SetString("Tavelon.Puzzle.Rating", "12,abc");
  EXPECT_DOUBLE_EQ(puzzles::LoadProgress(*store).rating.rating, 800.0);
}

// Each result moves the puzzle's own rating the other way (a failure is the puzzle's win); the
// learned rating is kept, read back, and the next puzzle is picked by it.
TEST(PuzzleProgressTest, PuzzleRatingsAreLearnedFromTheResults) {
  auto store = platform::MakeMemoryStore();
  puzzles::PuzzleProgress progress = puzzles::LoadProgress(*store);
  // The same position and line under two ids, so a rating that moves for one and not the other
  // shows that learning goes by id.
  const Puzzle easy = Make("easy", "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", 800, {"fork"});
  const Puzzle other = Make("other", "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", 900, {"fork"});
  EXPECT_DOUBLE_EQ(puzzles::PuzzleRating(easy, progress).rating, 800.0) << "as shipped";
  ASSERT_TRUE(puzzles::RecordResult(*store, easy, 0.0, false, "", progress));
  const double failedOnce = puzzles::PuzzleRating(easy, progress).rating;
  EXPECT_GT(failedOnce, 800.0) << "failed: the puzzle is harder than it looked";
  ASSERT_TRUE(puzzles::RecordResult(*store, other, 1.0, false, "", progress));
  EXPECT_LT(puzzles::PuzzleRating(other, progress).rating, 900.0) << "solved: easier";
  EXPECT_NEAR(puzzles::PuzzleRating(easy, progress).rating, failedOnce, 1e-9) << "only the puzzle played moves";

  const puzzles::PuzzleProgress back = puzzles::LoadProgress(*store);
  ASSERT_EQ(back.learned.size(), 2u);
  EXPECT_NEAR(puzzles::PuzzleRating(easy, back).rating, failedOnce, 1e-3);
  EXPECT_LT(puzzles::PuzzleRating(easy, back).deviation, 200.0);

  // Picked by the learned ratings: of two fresh puzzles shipped at 800 and 1000, the one learned
  // to be near the player's rating comes first.
  puzzles::PuzzleProgress picking;
  picking.rating.rating = 1000;
  std::vector<Puzzle> set = {Make("a", "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", 1000, {"fork"}),
                             Make("b", "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", 800, {"fork"})};
  EXPECT_EQ(puzzles::NextPuzzle(set, picking, "", 0)->id, "a");
  // The shipped ratings put "a" 0 and "b" 200 from the player's 1000; the learned ones put them
  // 400 and 10 away, so the pick changes.
  picking.learned = {{"a", {1400, 90, 0.06}}, {"b", {990, 90, 0.06}}};
  EXPECT_EQ(puzzles::NextPuzzle(set, picking, "", 0)->id, "b");

  // A damaged entry is left out, the others kept.
  store->SetString("Tavelon.Puzzle.Learned", "easy:900.0000:150.0000:0.060000,bad:x:1:1");
  const puzzles::PuzzleProgress damaged = puzzles::LoadProgress(*store);
  ASSERT_EQ(damaged.learned.size(), 1u);
  EXPECT_DOUBLE_EQ(damaged.learned[0].second.rating, 900.0);
}

TEST(PuzzlePickTest, NextIsUnplayedNearTheRatingOfTheThemeAndTheDailyIsTheSameForADate) {
  std::vector<Puzzle> set;
  for (int r : {500, 700, 900, 1100, 1300, 1500})
    set.push_back(Make(("p" + std::to_string(r)).c_str(), "r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", r,
                       r == 1300 ? std::vector<std::string>{"pin"} : std::vector<std::string>{"fork"}));
  puzzles::PuzzleProgress progress;
  progress.rating.rating = 1080;
  EXPECT_EQ(puzzles::NextPuzzle(set, progress, "", 0)->id, "p1100");
  EXPECT_EQ(puzzles::NextPuzzle(set, progress, "pin", 0)->id, "p1300");
  EXPECT_EQ(puzzles::NextPuzzle(set, progress, "skewer", 0), nullptr);
  progress.done = {"p1100"};
  // With p1100 done, 900 is 180 away from 1080 and 1300 is 220 away, so the lower one wins.
  EXPECT_EQ(puzzles::NextPuzzle(set, progress, "", 0)->id, "p900");
  EXPECT_EQ(puzzles::DailyPuzzle(set, "2027-01-03"), puzzles::DailyPuzzle(set, "2027-01-03"));
  int differ = 0;
  for (int d = 1; d <= 20; ++d)
    differ += puzzles::DailyPuzzle(set, "2027-01-" + std::to_string(d)) != puzzles::DailyPuzzle(set, "2027-01-03");
  // Twenty dates share six puzzles, so some may well get the same one as the compared date; the
  // test asks only that more than half differ.
  EXPECT_GT(differ, 10);
}

}  // namespace
