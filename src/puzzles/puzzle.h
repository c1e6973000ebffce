#pragma once
// A tactics puzzle and the text format of the shipped set: one puzzle a line, tab-separated,
//   id  FEN  last-move  solution  themes  rating
// FEN is the position with the solver to move, last-move the opponent's move that led to it (UCI,
// "-" for none), the solution the moves from there in UCI (the solver's first, then the
// defender's replies and the solver's answers, ending on the solver's move), themes
// comma-separated, rating a whole number. Lines starting with '#' and empty lines are comments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/position.h"

namespace puzzles {

struct Puzzle {
  std::string id;
  rules::Position start;
  std::optional<rules::Move> lastMove;  // on the position before `start`
  std::vector<rules::Move> solution;
  std::vector<std::string> themes;
  int rating = 1000;

  int SolverMoves() const { return static_cast<int>(solution.size() + 1) / 2; }
  bool HasTheme(std::string_view theme) const;
  // The position after the first `plies` moves of the solution.
  rules::Position After(int plies) const;
};

// The line of one puzzle; empty when `line` is a comment.
std::string WriteLine(const Puzzle& p);

struct ReadResult {
  std::vector<Puzzle> puzzles;
  // One entry a refused line: "line N: why".
  std::vector<std::string> problems;
};
// Reads a set. A line that does not hold a puzzle whose moves are legal is refused with its
// number and the reason, and the rest are still read.
ReadResult ReadSet(std::string_view text);

// What is wrong with a puzzle as the rules see it: an illegal move, a solution that ends on the
// defender's move, a mate theme whose line does not mate. Empty when it holds.
std::string Check(const Puzzle& p);

// The themes the trainer knows, in the order the filter offers them.
const std::vector<std::string>& AllThemes();

}  // namespace puzzles
