#include "engine/cg_notation.h"

namespace cgNotation {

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
  if (move.IsNull() || move.from > 63 || move.to > 63) return "0000";
  std::string out = SquareName(move.from) + SquareName(move.to);
  const int8_t piece = before.squares[move.from];
  if ((piece == 1 && move.to < 8) || (piece == -1 && move.to > 55)) {
    char letter = 'q';
    if (promotion == PieceType::Rook) letter = 'r';
    if (promotion == PieceType::Knight) letter = 'n';
    if (promotion == PieceType::Bishop) letter = 'b';
    out += letter;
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
    switch (text[4]) {
      case 'q': out.promotion = PieceType::Queen; break;
      case 'r': out.promotion = PieceType::Rook; break;
      case 'n': out.promotion = PieceType::Knight; break;
      case 'b': out.promotion = PieceType::Bishop; break;
      default: return std::nullopt;
    }
  }
  return out;
}

}  // namespace cgNotation
