// Scores into winning chances, losses into marks, moves into accuracies.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "review/judgement.h"

namespace {

// Builds the analysis of one position: a score from the side to move, the engine's move, no line
// and depth 10. The default best move e2e4 matters, since a case that plays e2e4 plays the
// engine's own choice and any other move is judged by its loss.
PositionAnalysis At(EngineScore s, std::string best = "e2e4") { return {s, std::move(best), {}, 10}; }

TEST(JudgementTest, ChancesFollowTheLogisticCurveWithMatesAtTheEnds) {
  EXPECT_DOUBLE_EQ(WinningChances({false, 0}), 0.0);
  EXPECT_NEAR(WinningChances({false, 100}), 0.1820, 1e-3);
  EXPECT_NEAR(WinningChances({false, -300}), -0.5023, 1e-3);
  // Beyond ten pawns nothing changes.
  EXPECT_DOUBLE_EQ(WinningChances({false, 1000}), WinningChances({false, 5000}));
  // Only the sign of a mate counts here, not its distance: mate in 3 gives the full 1.0.
  EXPECT_DOUBLE_EQ(WinningChances({true, 3}), 1.0);
  EXPECT_DOUBLE_EQ(WinningChances({true, -1}), -1.0);
  // A false second argument means Black is to move, so the sign flips: Black's +40 is White's -40,
  // and Black's mate in 2 becomes -2.
  EXPECT_EQ(WhiteScore({false, 40}, false), (EngineScore{false, -40}));
  EXPECT_EQ(WhiteScore({true, 2}, false), (EngineScore{true, -2}));
}

TEST(JudgementTest, MarksStartAtTheirThresholds) {
  // Each threshold belongs to the harsher mark: 0.099 is unmarked, 0.1 is already an inaccuracy.
  // Chances run from -1 to 1, so a loss can exceed 1.
  const std::pair<double, MoveMark> cases[] = {
      {0.0, MoveMark::None},        {0.099, MoveMark::None},    {0.1, MoveMark::Inaccuracy},
      {0.199, MoveMark::Inaccuracy}, {0.2, MoveMark::Mistake},  {0.3, MoveMark::Blunder},
      {1.7, MoveMark::Blunder},
  };
  for (auto [loss, mark] : cases) EXPECT_EQ(MarkOfLoss(loss), mark) << loss;
  EXPECT_STREQ(MarkSymbol(MoveMark::Blunder), "??");
  // NAG numbers come from PGN and do not rise with severity: 6 is the mildest of these three.
  EXPECT_EQ(MarkNag(MoveMark::Inaccuracy), 6);
  EXPECT_EQ(MarkNag(MoveMark::Mistake), 2);
  EXPECT_EQ(MarkNag(MoveMark::Blunder), 4);
}

struct MoveCase {
  const char* name;
  EngineScore before;  // the mover's view
  EngineScore after;   // the opponent's view (it is to move)
  bool white;
  const char* played;
  MoveMark mark;
};

TEST(JudgementTest, ALossIsTheDropOfTheMoversChances) {
  // In the first case 20 is just above even, and the opponent's 300 is about -0.50 for the mover;
  // the loss of over 0.5 passes 0.3.
  const MoveCase cases[] = {
      {"even to a piece down", {false, 20}, {false, 300}, true, "a2a3", MoveMark::Blunder},
      {"black: even to a pawn down", {false, 0}, {false, 120}, false, "a7a6", MoveMark::Mistake},
      {"a mate in two thrown to +10", {true, 2}, {false, -1000}, true, "a2a3", MoveMark::None},
      {"a mate in two thrown to even", {true, 2}, {false, 0}, true, "a2a3", MoveMark::Blunder},
      {"allows a mate", {false, 50}, {true, 3}, false, "a7a6", MoveMark::Blunder},
      {"mates on the board", {true, 1}, {true, 0}, true, "d1h5", MoveMark::None},
      {"the engine's own move is never marked", {false, 30}, {false, 150}, true, "e2e4", MoveMark::None},
      {"a small slip", {false, 0}, {false, 60}, true, "a2a3", MoveMark::Inaccuracy},
  };
  for (const MoveCase& c : cases) {
    // Mate 0 says the side to move is already mated, so that analysis must name no best move.
    PositionAnalysis after = At(c.after, c.after.mate && c.after.value == 0 ? "" : "a7a6");
    const JudgedMove j = JudgeMove(At(c.before), after, c.white, c.played);
    EXPECT_EQ(j.mark, c.mark) << c.name << " loss " << j.loss;
  }
  // A handicap start: White moves again, so the score after is White's own.
  EXPECT_EQ(JudgeMove(At({false, 20}), At({false, 300}, "d2d4"), true, "a2a3", true).mark, MoveMark::None);
  // With the last argument true the score is not turned round, so -300 is White's own drop.
  EXPECT_EQ(JudgeMove(At({false, 20}), At({false, -300}, "d2d4"), true, "a2a3", true).mark, MoveMark::Blunder);
  const JudgedMove mate = JudgeMove(At({true, 1}), At({true, 0}, ""), false, "d8h4");
  EXPECT_TRUE(mate.mates);
  // Black gave the mate, so White's chances end at -1 although the mover lost nothing.
  EXPECT_DOUBLE_EQ(mate.whiteAfter, -1.0);
  EXPECT_EQ(ScoreText(mate.after), "#");
  EXPECT_EQ(ScoreText({false, -120}), "-1.20");
  EXPECT_EQ(ScoreText({true, -2}), "#-2");
}

TEST(JudgementTest, AccuracyFallsWithTheLossesOfEachSide) {
  // The arguments are percentages before and after the move, not chances from -1 to 1.
  EXPECT_NEAR(MoveAccuracy(50, 50), 100.0, 1e-3);
  EXPECT_LT(MoveAccuracy(60, 20), MoveAccuracy(60, 50));
  EXPECT_GE(MoveAccuracy(100, 0), 0.0);
  std::vector<JudgedMove> moves(3);
  moves[0].accuracy = 100;
  moves[1].accuracy = 40;
  moves[2].accuracy = 80;
  // The flags tell which moves are White's: (100 + 80) / 2 = 90, and Black keeps its single 40.
  const SideAccuracy a = AccuracyOf(moves, {true, false, true});
  EXPECT_DOUBLE_EQ(a.white, 90.0);
  EXPECT_DOUBLE_EQ(a.black, 40.0);
  EXPECT_EQ(a.whiteMoves, 2);
}

TEST(JudgementTest, ASideWithNoJudgedMoveShowsNoAccuracy) {
  // White's one move judged, then the engine failed: Black has no figure rather than 100.
  const SideAccuracy a = AccuracyOf({JudgeMove(At({false, 20}), At({false, -20}, "e7e5"), true, "e2e4")}, {true});
  EXPECT_EQ(a.blackMoves, 0);
  // The count selects the dash, so a side without moves cannot pass for a perfect one.
  EXPECT_EQ(AccuracyText(a.black, a.blackMoves), "–");
  EXPECT_EQ(AccuracyText(a.white, a.whiteMoves), fmt::format("{:.0f}", a.white));
  EXPECT_EQ(AccuracyText(87.4, 3), "87");
}

}  // namespace
