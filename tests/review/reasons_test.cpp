// Reasons worked out on the board from a move, the engine's better move and its answer.
#include <gtest/gtest.h>

#include "review/reasons.h"

namespace {

// The piece and square name the victim, by names the piece acting on it, and other the piece
// behind it in a pin. PieceType::Max stands for no piece and "-" for no square, while an absent
// move is an empty string.
struct ReasonCase {
  const char* name;
  const char* fen;
  const char* played;
  const char* best;   // "" for none
  const char* reply;  // "" for none
  ReasonKind kind;
  PieceType piece;
  const char* square;
  PieceType by;
  PieceType other;
};

// An empty string gives the default Move, which stands for no move. An illegal one fails the test
// but still returns that default, so the caller can go on.
rules::Move Read(const rules::Position& p, const char* uci) {
  if (!*uci) return {};
  const rules::ReadMove m = p.ReadUci(uci);
  EXPECT_TRUE(m.move) << uci;
  return m.move.value_or(rules::Move{});
}

TEST(ReasonsTest, EachReasonIsFoundOnTheBoard) {
  // In the pin case Ke1 puts the king on the b4-e1 diagonal behind the c3 knight, so Bb4 pins it.
  // In the mate case axb3 opens the a-file for Ra1#, which h2h3 would have avoided.
  const ReasonCase cases[] = {
      {"a pin walked into", "4kb2/8/8/8/8/2N5/8/3K4 w - - 0 1", "d1e1", "", "f8b4", ReasonKind::Pin,
       PieceType::Knight, "c3", PieceType::Bishop, PieceType::King},
      {"a free rook not taken", "4k3/8/8/8/8/8/r7/R3K3 w - - 0 1", "e1f1", "a1a2", "", ReasonKind::MissedCapture,
       PieceType::Rook, "a2", PieceType::Rook, PieceType::Max},
      // A defended pawn taken by a rook is no free capture: only the better move is named.
      {"a defended piece is not free", "4k3/8/8/8/8/1p6/p7/R3K3 w - - 0 1", "e1f1", "a1a2", "",
       ReasonKind::BetterMove, PieceType::Max, "-", PieceType::Max, PieceType::Max},
      {"a mate allowed", "r5k1/5ppp/8/8/8/1p6/P4PPP/6K1 w - - 0 1", "a2b3", "h2h3", "a8a1", ReasonKind::AllowsMate,
       PieceType::Max, "-", PieceType::Max, PieceType::Max},
      {"the best move has no reason", "r5k1/5ppp/8/8/8/1p6/P4PPP/6K1 w - - 0 1", "h2h3", "h2h3", "", ReasonKind::None,
       PieceType::Max, "-", PieceType::Max, PieceType::Max},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<rules::Position> p = rules::Position::FromFen(c.fen);
    ASSERT_TRUE(p);
    const rules::Move played = Read(*p, c.played);
    // The reply is legal only after the played move, so it is read from this position, while the
    // best move is read from the one before.
    const rules::Position after = p->Play(played);
    const Reason r = ExplainMove(*p, played, Read(*p, c.best), Read(after, c.reply), false);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.piece, c.piece);
    EXPECT_EQ(rules::SquareName(r.square), c.square);
    EXPECT_EQ(r.by, c.by);
    EXPECT_EQ(r.other, c.other);
    if (c.kind == ReasonKind::AllowsMate) EXPECT_EQ(r.reply, "Ra1#");
  }
}

}  // namespace
