#pragma once
// Engine moves in long algebraic notation for the command line: e2e4, e7e8q, e1g1.
#include <optional>
#include <string>
#include <string_view>

#include "engine/cg_board.h"

namespace cgNotation {

// The letter of the piece a pawn becomes ('q', 'r', 'b', 'n'); 0 for a kind it cannot become.
char PromotionLetter(PieceType type);

// "e4"; "" for a square off the board.
std::string SquareName(int index);
// Engine index of "e4"; nullopt when the text is not a square.
std::optional<uint8_t> ParseSquare(std::string_view text);

// The move as played from `before` (the position it starts from): a pawn reaching the last rank
// gets the piece it becomes ("q" unless `promotion` says otherwise). The null move is "0000".
std::string ToLongAlgebraic(const cgBoard& before, const cgSimpleMove& move,
                            std::optional<PieceType> promotion = std::nullopt);

struct LongAlgebraic {
  uint8_t from = cgGlobal::NoSquare;
  uint8_t to = cgGlobal::NoSquare;
  std::optional<PieceType> promotion;
};
// Reads "e2e4" or "e7e8q"; nullopt for anything else.
std::optional<LongAlgebraic> ParseLongAlgebraic(std::string_view text);

}  // namespace cgNotation
