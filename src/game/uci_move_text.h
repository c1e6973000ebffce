#pragma once
// A move typed in long algebraic form ("e2e4", "e7e8q") read into the game's squares, for the
// screens that take typed moves without needing the controller's own header.
#include <optional>
#include <string_view>

#include "chess/chess_types.h"

// Reads "e2e4" / "e7e8q" into squares and a promotion letter; none when malformed.
struct UciMoveText {
  int fromX, fromY, toX, toY;
  PieceType promotion;  // Max when no letter
};
std::optional<UciMoveText> ParseUciMove(std::string_view text);
