#pragma once
// Plays long-algebraic moves on an engine board through its own strict legal moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/cg_board.h"
#include "engine/cg_notation.h"

namespace enginetest {

// Fails the test and returns false at the first move the board does not offer.
inline bool Play(cgBoard& board, const std::string& line) {
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    const auto parsed = cgNotation::ParseLongAlgebraic(token);
    if (!parsed) {
      ADD_FAILURE() << "bad move text " << token;
      return false;
    }
    const cgMoveList list = board.findStrictLegalMoves(board.whiteTurnToMove());
    const cgSimpleMove* found = nullptr;
    for (const auto& m : list)
      if (m.from == parsed->from && m.to == parsed->to) found = &m;
    if (!found) {
      ADD_FAILURE() << "not offered: " << token << " in " << line;
      return false;
    }
    board.move(*found, parsed->promotion);
  }
  return true;
}

inline uint8_t Sq(const char* name) { return *cgNotation::ParseSquare(name); }

}  // namespace enginetest
