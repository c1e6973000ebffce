#pragma once
// The game the next review screen shows, set before the screen change (screens pass nothing else
// between them): from the result panel, a saved game or a game read from PGN.
#include <string>

struct ReviewRequest {
  std::string record;  // the game's own record
  int drop = 0, handicap = 0;
  std::string returnTo = "Title";  // the screen "Back" goes to
  int slot = 0;                    // the saved game's slot, whose analysis is kept beside it; 0: none
  bool standIn = false;            // judged by the game's own engine, where no Stockfish can run
};

inline ReviewRequest& PendingReview() {
  static ReviewRequest r;
  return r;
}
