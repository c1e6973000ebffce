// Plays a move given in long algebraic form ("e2e4", "e7e8q") on a notation board, found among
// the rules' legal moves, so a test can walk a line without the SAN reader it may be testing.
#pragma once

#include <string>

#include "notation/san.h"

namespace recordstest {

// False, and nothing played, when the rules have no such move here.
inline bool PlayUciMove(NotationBoard& board, const std::string& uci) {
  for (const RuleMove& r : board.Legal())
    if (r.Uci() == uci) {
      board.Play(r);
      return true;
    }
  return false;
}

}  // namespace recordstest
