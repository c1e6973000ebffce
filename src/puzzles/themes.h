#pragma once
// The themes of a puzzle, found with the rules on its own line: mate in 1 to 3, a hanging piece,
// a fork, a pin, a skewer, a discovered attack, a back-rank mate, a promotion, capturing the
// defender.
#include <string>
#include <vector>

#include "puzzles/puzzle.h"
#include "rules/position.h"

namespace puzzles {

// The themes of `p`'s solution, in the order of AllThemes().
std::vector<std::string> FindThemes(const Puzzle& p);

// Whether a piece of the given colour attacks `s`.
bool Attacked(const rules::Position& pos, rules::Square s, bool byWhite);

}  // namespace puzzles
