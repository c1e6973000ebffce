#pragma once
// The game's own record of a move, one token per half-move: "Pe2_Pe4", "Nf3_Ne5_Pe5" (a capture
// names the piece taken and its square), "Pe5_Pd6_Pd5" (en passant), "Pa7_Pa8=Q", "O-O", "O-O-O".
// Written and read on a Position, so that a record is checked by the rules of chess without the
// game screen.
#include <optional>
#include <string>
#include <string_view>

#include "rules/position.h"

namespace rules {

// The token of a legal move of `p`.
std::string RecordToken(const Position& p, Move m);
// The legal move of `p` a token stands for, read as the game reads its records (an unknown piece
// letter is a pawn, an unknown file is a; a one-part token other than "O-O" is the long castling);
// none when the token is damaged or its move is not legal here.
std::optional<Move> MoveOfRecordToken(const Position& p, std::string_view token);

}  // namespace rules
