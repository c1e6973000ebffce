/*
 * Writes a legal move as a text token and turns a token back into a move. Writing reads the board
 * before the move, so it needs the position the move is played from. Reading takes two squares and
 * a promotion from the text and looks for them among the legal moves, so piece letters and the
 * captured piece's field do not affect the result.
 */
#include "rules/record_token.h"

namespace rules {

namespace {

// Indexed by PieceType, so the letters must stay in the enum's order.
constexpr char Letters[] = "PRNBQK";

char LetterOf(PieceType t) { return t == PieceType::Max ? 'P' : Letters[static_cast<int>(t)]; }

PieceType KindOfLetter(char c) {
  for (int i = 0; i < 6; ++i)
    if (Letters[i] == c) return static_cast<PieceType>(i);
  return PieceType::Pawn;
}

std::string Field(PieceType t, Square s) { return LetterOf(t) + SquareName(s); }

// One square field: the piece letter, the file, the rank; none when shorter or the rank is not 1-8.
std::optional<Square> SquareOfField(std::string_view f) {
  // Characters after the third are ignored, which lets "Pa8=Q" be read as the field for a8.
  if (f.size() < 3 || f[2] < '1' || f[2] > '8') return std::nullopt;
  const int x = f[1] >= 'a' && f[1] <= 'h' ? f[1] - 'a' : 0;
  return SquareAt(x, f[2] - '1');
}

}  // namespace

std::string RecordToken(const Position& p, Move m) {
  if (m.IsCastling()) return m.To() > m.From() ? "O-O" : "O-O-O";
  const PieceType mover = p.Mover(m);
  std::string t = Field(mover, m.From()) + "_" + Field(mover, m.To());
  if (m.IsEnPassant()) {
    // En passant leaves the destination empty: the taken pawn stands on the destination's file and
    // the origin's rank, so e5 to d6 takes on d5.
    t += "_" + Field(PieceType::Pawn, SquareAt(FileOf(m.To()), RankOf(m.From())));
  } else if (const int taken = p.At(m.To())) {
    t += "_" + Field(static_cast<PieceType>((taken < 0 ? -taken : taken) - 1), m.To());
  }
  if (m.IsPromotion()) {
    t += '=';
    t += LetterOf(m.Promotion());
  }
  return t;
}

std::optional<Move> MoveOfRecordToken(const Position& p, std::string_view token) {
  if (token.empty()) return std::nullopt;
  const size_t first = token.find('_');
  const MoveList legal = p.LegalMoves();
  if (first == std::string_view::npos) {
    const bool kingSide = token == "O-O";
    for (Move m : legal)
      if (m.IsCastling() && (m.To() > m.From()) == kingSide) return m;
    return std::nullopt;
  }
  const size_t second = token.find('_', first + 1);
  const std::optional<Square> from = SquareOfField(token.substr(0, first));
  const std::optional<Square> to = SquareOfField(token.substr(first + 1, second == std::string_view::npos ? token.npos : second - first - 1));
  if (!from || !to) return std::nullopt;
  // The mark sits at the very end, after a captured piece: "Pa7_Pb8_Rb8=Q". Without it, Max
  // matches only moves that do not promote.
  const PieceType promotion =
      token.size() > 1 && token[token.size() - 2] == '=' ? KindOfLetter(token.back()) : PieceType::Max;
  for (Move m : legal)
    if (!m.IsCastling() && m.From() == *from && m.To() == *to && m.Promotion() == promotion) return m;
  return std::nullopt;
}

}  // namespace rules
