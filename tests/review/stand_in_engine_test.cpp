// The weaker stand-in: the game's own search behind the UCI channel, judged as Stockfish's scores
// are. Nothing here needs Stockfish.
#include <gtest/gtest.h>

#include <sstream>

#include "review/game_review.h"
#include "review/stand_in_engine.h"
#include "review_support.h"

namespace {

using reviewtest::RunToEnd;

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The lines the channel gives until one starts with `prefix` (bounded by polls).
std::vector<std::string> Until(platform::EngineChannel& c, const std::string& prefix) {
  std::vector<std::string> all;
  for (int poll = 0; poll < 100000; ++poll) {
    std::vector<std::string> lines;
    EXPECT_TRUE(c.Poll(lines)) << c.Problem();
    for (const std::string& l : lines) {
      all.push_back(l);
      if (l.rfind(prefix, 0) == 0) return all;
    }
  }
  ADD_FAILURE() << "no line starting with " << prefix;
  return all;
}

TEST(StandInEngineTest, SpeaksUciWithAScoreAndALegalMove) {
  std::unique_ptr<platform::EngineChannel> c = StandInEngine().Start();
  c->Send("uci");
  EXPECT_EQ(Until(*c, "uciok").back(), "uciok");
  c->Send("isready");
  EXPECT_EQ(Until(*c, "readyok").back(), "readyok");
  struct Case {
    const char* fen;
    const char* score;     // the info line's score
    const char* bestmove;  // "" for any legal move
  } cases[] = {
      // White mates at once (Qh5xf7#); Black is mated; a stalemate has no move and no score.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "score mate 1", "bestmove h5f7"},
      {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "score mate 0", "bestmove (none)"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0", "bestmove (none)"},
      // A rook up for Black, to move: its score is its own, so it is far above zero.
      {"4k3/8/8/8/8/8/r7/4K3 b - - 0 1", "score cp", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fen);
    c->Send(std::string("position fen ") + k.fen);
    c->Send("go nodes 1000");
    c->Send("isready");  // answered after the search, as UCI has it
    const std::vector<std::string> lines = Until(*c, "readyok");
    ASSERT_GE(lines.size(), 3u);
    const std::string& info = lines[lines.size() - 3];
    const std::string& best = lines[lines.size() - 2];
    EXPECT_NE(info.find(k.score), std::string::npos) << info;
    if (*k.bestmove) EXPECT_EQ(best, k.bestmove);
    else EXPECT_EQ(best.size(), 13u) << best;  // "bestmove a2a1"
    if (std::string(k.score) == "score cp") EXPECT_GT(std::stoi(info.substr(info.find("score cp ") + 9)), 300) << info;
  }
}

TEST(StandInEngineTest, JudgesAGameAsTheReviewDoes) {
  std::optional<ReviewGame> game =
      ReviewGameOfMoves(rules::Position::Start(), Words("e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7"));
  ASSERT_TRUE(game);
  GameReview review(*game, &StandInEngine());
  ASSERT_TRUE(RunToEnd(review));
  ASSERT_EQ(review.GetState(), GameReview::State::Done) << review.Problem();
  ASSERT_EQ(review.Moves().size(), 7u);
  // 3...Nf6?? allows the mate, found by the game's own search too; the mate itself is no mistake.
  EXPECT_EQ(review.Moves()[5].judged.mark, MoveMark::Blunder);
  EXPECT_EQ(review.Moves()[5].reason.kind, ReasonKind::AllowsMate);
  EXPECT_EQ(review.Moves()[5].reason.reply, "Qxf7#");
  EXPECT_EQ(review.Moves()[6].judged.mark, MoveMark::None);
  // Its scores lean to no side: the ordinary opening moves are not marked.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(review.Moves()[i].judged.mark, MoveMark::None) << "half-move " << i + 1;
  EXPECT_LT(review.Accuracy().black, review.Accuracy().white);
}

TEST(StandInEngineTest, FindsAQueenLeftHanging) {
  std::optional<ReviewGame> whole = ReviewGameOfMoves(rules::Position::Start(), Words("e2e4 e7e5 d1h5 b8c6 h5g5"));
  ASSERT_TRUE(whole);
  ReviewGame game{whole->plies.back().before, {whole->plies.back()}};
  GameReview review(game, &StandInEngine());
  ASSERT_TRUE(RunToEnd(review));
  ASSERT_EQ(review.GetState(), GameReview::State::Done) << review.Problem();
  const ReviewedMove& m = review.Moves()[0];
  EXPECT_EQ(m.judged.mark, MoveMark::Blunder);
  EXPECT_EQ(m.reason.kind, ReasonKind::HangingPiece);
  EXPECT_EQ(m.reason.piece, PieceType::Queen);
  EXPECT_EQ(rules::SquareName(m.reason.square), "g5");
}

}  // namespace
