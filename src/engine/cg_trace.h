#pragma once
// The opening lines ("trace") the computer may follow: one line of text per opening, tokens of
// the game record notation separated by spaces, White's first move first, castling as "O-O" or
// "O-O-O". A promotion suffix plays no part (a pawn reaching the last rank becomes a queen).
#include <optional>
#include <string_view>

#include "engine/cg_engine.h"

namespace cgTrace {

// The text resource that holds the lines, under resources/.
inline constexpr const char* ResourceName = "opening_lines.txt";

// One token as an engine move for the side given (true: White). Castling becomes the side's own
// castling; a captured piece on another square than the destination makes it en passant. Empty
// when the token is empty or names a rank outside 1..8.
std::optional<cgSimpleMove> ConvertToken(std::string_view token, bool white);

// Every line of the text with at least three pieces, as engine moves from the start position.
// An empty token (two spaces) is skipped without counting as a half-move; a token that cannot
// be read is skipped with a log line, and the line keeps its other moves.
cgEngineBase::TraceData Parse(std::string_view text);

}  // namespace cgTrace
