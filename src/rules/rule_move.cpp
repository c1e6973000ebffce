/*
 * Converts moves between the packed form of the rules and plain (x, y) coordinates with flags. The
 * way back searches the position's legal moves, so it yields a legal move or none.
 */
#include "rules/rule_move.h"

std::string RuleMove::Uci() const {
  std::string s{static_cast<char>('a' + fromX), static_cast<char>('1' + fromY), static_cast<char>('a' + toX),
                static_cast<char>('1' + toY)};
  switch (promotion) {
    case PieceType::Queen: s += 'q'; break;
    case PieceType::Rook: s += 'r'; break;
    case PieceType::Bishop: s += 'b'; break;
    case PieceType::Knight: s += 'n'; break;
    default: break;
  }
  return s;
}

namespace rules {

RuleMove RuleMoveOf(Move m) {
  return {FileOf(m.From()), RankOf(m.From()), FileOf(m.To()), RankOf(m.To()), m.IsEnPassant(), m.IsCastling(),
          m.Promotion()};
}

std::optional<Move> MoveOf(const Position& p, const RuleMove& r) {
  // Checked before packing, because SquareAt would turn x = 8, y = 0 into 8, which is a2.
  if (r.fromX < 0 || r.fromX > 7 || r.fromY < 0 || r.fromY > 7 || r.toX < 0 || r.toX > 7 || r.toY < 0 || r.toY > 7)
    return std::nullopt;
  const Square from = SquareAt(r.fromX, r.fromY), to = SquareAt(r.toX, r.toY);
  // The enpassant and castling flags of `r` are not compared; squares and promotion decide.
  for (Move m : p.LegalMoves())
    if (m.From() == from && m.To() == to && m.Promotion() == r.promotion) return m;
  return std::nullopt;
}

SanRead SanReadOf(const ReadMove& r) {
  SanRead s;
  if (r.move) s.move = RuleMoveOf(*r.move);
  // Converted by number, so both enums must list their errors in the same order.
  s.error = static_cast<SanRead::Error>(static_cast<int>(r.error));
  s.candidates = r.candidates;
  return s;
}

}  // namespace rules
