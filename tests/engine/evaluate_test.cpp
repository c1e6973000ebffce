#include <gtest/gtest.h>

#include "engine/cg_board.h"
#include "play.h"

namespace {
using enginetest::Play;
using enginetest::Sq;

struct EvalCase {
  const char* moves;
  int score;
};

TEST(Evaluate, KnownScoresAfterPlay) {
  const EvalCase cases[] = {
      {"", -10},               // only White's f1 bishop stands on a -10 square
      {"e2e4", 12},            // + 22 for the pawn on e4
      {"e2e4 e7e5", -11},      // the Black pawn on e5 takes the same entry a White one would: 23
      {"e2e4 e7e5 g1f3", 9},   // knight g1 (-5) to f3 (15)
      // knight +20, Black pawn on a6 -3, rook h1 (0) to g1 (5), and the short castling right -22
      {"g1f3 a7a6 h1g1", -10 + 20 - 3 + 5 - 22},
  };
  for (const auto& c : cases) {
    cgBoard board;
    ASSERT_TRUE(Play(board, c.moves));
    EXPECT_EQ(board.Evaluate(), c.score) << c.moves;
  }
}

TEST(Evaluate, RookThatReturnsHomeStillCostsTheRight) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "g1f3 g8f6 h1g1 h8g8 g1h1 g8h8"));
  // Position looks like after Nf3 Nf6, but both short castling rights are gone and cancel.
  cgBoard same;
  ASSERT_TRUE(Play(same, "g1f3 g8f6"));
  EXPECT_EQ(board.squares, same.squares);
  EXPECT_EQ(board.Evaluate(), same.Evaluate());
  // Only White's rook wandered: White loses 22.
  cgBoard white;
  ASSERT_TRUE(Play(white, "g1f3 g8f6 h1g1 b8c6 g1h1 c6b8"));
  EXPECT_EQ(white.Evaluate(), same.Evaluate() - 22);
}

TEST(Evaluate, TwoKingsScoreOnlyTheirCastlingTerms) {
  cgBoard::Squares pos{};
  pos[Sq("e1")] = 6;
  pos[Sq("e8")] = -6;
  cgBoard board(pos);
  EXPECT_EQ(board.Evaluate(), 0);  // the counters still allow all four terms, which cancel
  board.move(cgSimpleMove(Sq("e1"), Sq("d1")));
  EXPECT_EQ(board.Evaluate(), -15 - 22);
  board.move(cgSimpleMove(Sq("e8"), Sq("d8")));
  EXPECT_EQ(board.Evaluate(), 0);
}

TEST(Evaluate, BlackPiecesUseTheSameSquareEntries) {
  cgBoard::Squares pos{};
  pos[Sq("e1")] = 6;
  pos[Sq("e8")] = -6;
  pos[Sq("d5")] = -3;  // knight entry 30
  pos[Sq("b7")] = -4;  // bishop entry 22
  pos[Sq("d8")] = -2;  // rook entry 18
  pos[Sq("a1")] = 5;   // queen: material only
  cgBoard board(pos);
  EXPECT_EQ(board.Evaluate(), 9000 - (3000 + 30) - (3050 + 22) - (5000 + 18));
}

}  // namespace
