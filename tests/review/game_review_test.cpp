// Known positions judged by the real Stockfish: the mark and the reason of the move played.
#include <gtest/gtest.h>

#include "review/game_review.h"
#include "review_support.h"

namespace {

using reviewtest::RunToEnd;

struct KnownCase {
  const char* name;
  const char* fen;     // "" for the start
  const char* moves;   // played from it, space-separated; the last one is judged
  MoveMark mark;
  ReasonKind reason;
  PieceType piece;     // the piece the reason names (Max: none)
  const char* square;  // its square ("" for none)
  const char* better;  // the better move in SAN ("" for none)
};

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(GameReviewTest, KnownPositionsGetTheirMarkAndReason) {
  ASSERT_FALSE(platform::FindEngineProgram("").empty()) << "Stockfish is not installed (apt install stockfish)";
  const KnownCase cases[] = {
      {"a queen left hanging", "", "e2e4 e7e5 d1h5 b8c6 h5g5", MoveMark::Blunder, ReasonKind::HangingPiece,
       PieceType::Queen, "g5", ""},
      {"a mate in one missed", "", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 b1c3", MoveMark::Blunder, ReasonKind::MissedMate,
       PieceType::Max, "", "Qxf7#"},
      {"a fork allowed", "", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5 h7h6", MoveMark::Blunder, ReasonKind::Fork,
       PieceType::Queen, "d8", ""},
      {"a promotion missed", "8/1P6/8/8/8/8/7r/K5k1 w - - 0 1", "a1b1", MoveMark::Blunder,
       ReasonKind::MissedPromotion, PieceType::Max, "b7", ""},
      // The queen is left to be taken, but taking it is mated: a good move, not a mistake.
      {"a sacrifice that only looks like one", "", "e2e4 e7e5 g1f3 d7d6 f1c4 c8g4 b1c3 g7g6 f3e5", MoveMark::None,
       ReasonKind::None, PieceType::Max, "", ""},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<rules::Position> start = *c.fen ? rules::Position::FromFen(c.fen) : rules::Position::Start();
    ASSERT_TRUE(start);
    std::optional<ReviewGame> whole = ReviewGameOfMoves(*start, Words(c.moves));
    ASSERT_TRUE(whole);
    // Only the last move is judged: its position is the start of a one-move game.
    ReviewGame game{whole->plies.back().before, {whole->plies.back()}};
    GameReview review(game, &reviewtest::Stockfish());
    ASSERT_TRUE(RunToEnd(review));
    ASSERT_EQ(review.GetState(), GameReview::State::Done) << review.Problem();
    ASSERT_EQ(review.Moves().size(), 1u);
    const ReviewedMove& m = review.Moves()[0];
    EXPECT_EQ(m.judged.mark, c.mark) << "loss " << m.judged.loss << ", best " << m.bestSan;
    EXPECT_EQ(m.reason.kind, c.reason) << "best " << m.bestSan << ", reply " << m.reason.reply;
    EXPECT_EQ(m.reason.piece, c.piece);
    EXPECT_EQ(rules::SquareName(m.reason.square), *c.square ? c.square : "-");
    if (*c.better) EXPECT_EQ(m.reason.better, c.better);
  }
}

TEST(GameReviewTest, AWholeGameIsJudgedMoveByMoveWithEachSidesAccuracy) {
  std::optional<ReviewGame> game =
      ReviewGameOfMoves(rules::Position::Start(), Words("e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7"));
  ASSERT_TRUE(game);
  GameReview review(*game, &reviewtest::Stockfish(), {.nodes = 30000});
  EXPECT_EQ(review.Progress(), 0.0);
  ASSERT_TRUE(RunToEnd(review));
  ASSERT_EQ(review.GetState(), GameReview::State::Done) << review.Problem();
  ASSERT_EQ(review.Moves().size(), 7u);
  EXPECT_EQ(review.Progress(), 1.0);
  // 3...Nf6?? allows the mate; 4.Qxf7# mates.
  EXPECT_EQ(review.Moves()[5].judged.mark, MoveMark::Blunder);
  EXPECT_EQ(review.Moves()[5].reason.kind, ReasonKind::AllowsMate);
  EXPECT_EQ(review.Moves()[5].reason.reply, "Qxf7#");
  EXPECT_TRUE(review.Moves()[6].judged.mates);
  EXPECT_EQ(review.Moves()[6].judged.mark, MoveMark::None);
  const SideAccuracy a = review.Accuracy();
  EXPECT_EQ(a.whiteMoves, 4);
  EXPECT_EQ(a.blackMoves, 3);
  EXPECT_GT(a.white, a.black);
}

TEST(GameReviewTest, AMoveThatCannotBePlayedOrNoEngineEndsTheReview) {
  std::optional<ReviewGame> game = ReviewGameOfMoves(rules::Position::Start(), Words("e2e4"));
  ASSERT_TRUE(game);
  reviewtest::ProgramStarter bad(reviewtest::FakeEngine(), {"badmove"});
  GameReview review(*game, &bad, {.startSeconds = 5, .searchSeconds = 5});
  ASSERT_TRUE(RunToEnd(review));
  ASSERT_EQ(review.GetState(), GameReview::State::Failed);
  EXPECT_NE(review.Problem().find("cannot be played"), std::string::npos) << review.Problem();
  EXPECT_TRUE(review.Moves().empty());

  GameReview none(*game, nullptr);
  EXPECT_EQ(none.GetState(), GameReview::State::Failed);
  EXPECT_TRUE(none.NoEngine());
  EXPECT_FALSE(ReviewGameOfMoves(rules::Position::Start(), Words("e2e5")));
}

}  // namespace
