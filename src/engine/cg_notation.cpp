/*
 * Turns engine moves into coordinate text and reads such text back. Both directions share
 * PromotionLetter, so the letters written are the letters accepted. Reading checks only the form
 * of the text, not whether a piece could make the move.
 */
#include "engine/cg_notation.h"

namespace cgNotation {

char PromotionLetter(PieceType type) {
  switch (type) {
    case PieceType::Queen: return 'q';
    case PieceType::Rook: return 'r';
    case PieceType::Bishop: return 'b';
    case PieceType::Knight: return 'n';
    default: return 0;
  }
}

std::string SquareName(int index) {
  if (index < 0 || index > 63) return "";
  return {static_cast<char>('a' + cgGlobal::FileOf(index)), static_cast<char>('1' + cgGlobal::RankOf(index))};
}

std::optional<uint8_t> ParseSquare(std::string_view text) {
  if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    return std::nullopt;
  return cgGlobal::IndexOf(text[0] - 'a', text[1] - '1');
}

std::string ToLongAlgebraic(const cgBoard& before, const cgSimpleMove& move,
                            std::optional<PieceType> promotion) {
  // Also keeps the read of `before.squares` below within the board.
  if (move.IsNull() || move.from > 63 || move.to > 63) return "0000";
  std::string out = SquareName(move.from) + SquareName(move.to);
  const int8_t piece = before.squares[move.from];
  // White pawns move towards index 0 and Black pawns towards 63, so these are their last rows. A
  // White pawn going from 12 to 4 gives "e7e8q".
  if ((piece == 1 && move.to < 8) || (piece == -1 && move.to > 55)) {
    const char letter = promotion ? PromotionLetter(*promotion) : 0;
    out += letter ? letter : 'q';
  }
  return out;
}

std::optional<LongAlgebraic> ParseLongAlgebraic(std::string_view text) {
  if (text.size() != 4 && text.size() != 5) return std::nullopt;
  const auto from = ParseSquare(text.substr(0, 2));
  const auto to = ParseSquare(text.substr(2, 2));
  if (!from || !to) return std::nullopt;
  LongAlgebraic out{*from, *to, std::nullopt};
  if (text.size() == 5) {
    for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight})
      if (text[4] == PromotionLetter(t)) out.promotion = t;
    // A fifth character must be one of the four lowercase letters; "e7e8k" fails as a whole.
    if (!out.promotion) return std::nullopt;
  }
  return out;
}

}  // namespace cgNotation
