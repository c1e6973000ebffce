#pragma once
// A move in the game's own squares ((x, y), White's coordinates), as the controller, the
// notation and the command line pass it around, and what reading one from text gave.
#include <optional>
#include <string>
#include <vector>

#include "chess/chess_types.h"
#include "rules/position.h"

struct RuleMove {
  int fromX = 0, fromY = 0, toX = 0, toY = 0;
  bool enpassant = false;
  bool castling = false;
  PieceType promotion = PieceType::Max;  // Max: not a promotion

  // "e2e4", "e7e8q", castling as the king's move ("e1g1").
  std::string Uci() const;
  bool operator==(const RuleMove&) const = default;
};

// What reading a SAN text gave: the move, or why there is none.
struct SanRead {
  enum class Error { None = 0, Malformed, NoSuchMove, Ambiguous, NeedsPromotion };
  std::optional<RuleMove> move;
  Error error = Error::None;
  // For Ambiguous: the SAN of the moves the text could mean.
  std::vector<std::string> candidates;
};

namespace rules {

RuleMove RuleMoveOf(Move m);
// The legal move of `p` with the squares and promotion of `m`; none when there is no such move.
std::optional<Move> MoveOf(const Position& p, const RuleMove& m);
SanRead SanReadOf(const ReadMove& r);

}  // namespace rules
