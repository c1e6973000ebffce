#pragma once
// The legal moves of the side to move as the game's own rules give them (the marker grid), in
// long algebraic form, and playing them the way a touch does. Used by the command line (perft,
// the UCI moves) and the benchmarks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/piece_manager.h"
#include "game/uci_move_text.h"
#include "rules/rule_move.h"

// Every legal move of the side to move, by piece in list order and destination in board order;
// a promotion square gives four moves (queen, rook, bishop, knight).
std::vector<RuleMove> LegalRuleMoves(PieceManager& pm);

// The legal move that a token of the game's own record ("Pe2_Pe4", "O-O", "Pe7_Pe8=Q") stands
// for in pm's position; none when the token is damaged or the move is not legal here.
std::optional<RuleMove> LegalMoveOfToken(PieceManager& pm, std::string_view token);

// Plays a move found by LegalRuleMoves straight through the move cycle (slides off), including
// the promotion choice. Meant for hypothetical play between TakeSnapshot and Restore.
void PlayRuleMove(PieceManager& pm, const RuleMove& move);

// Plays `move` quietly (HypotheticalScope), hands the game after it to `look`, then takes the
// move back (Restore); returns what `look` returned.
//   const bool mates = TryRuleMove(pm, m, [](PieceManager& p) { return p.isCheckmate; });
template <class Look>
auto TryRuleMove(PieceManager& pm, const RuleMove& move, Look&& look) {
  HypotheticalScope quiet(pm);
  const PieceManager::Snapshot before = pm.TakeSnapshot();
  PlayRuleMove(pm, move);
  auto seen = look(pm);
  pm.Restore(before);
  return seen;
}

// Leaf count of the move tree `depth` half-moves deep; the position is left as it was.
uint64_t Perft(PieceManager& pm, int depth);
