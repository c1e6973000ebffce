#pragma once
// The player's games against the ladder's levels, a log of our own beside the game's log (which
// keeps its levels of 1..3): the level played and the score, one game a line. From it the
// player's Glicko-2 rating, game by game, and the level the result panel suggests next.
// Two-player games, lessons, replays, odds and handicap starts are not in it.
#include <optional>
#include <string>
#include <vector>

#include "records/glicko2.h"

struct LadderGame {
  int level = 0;       // a ladder id (engine/cg_ladder.h)
  double score = 0.0;  // 1 won, 0.5 drawn, 0 lost
};

namespace LadderLog {

// The store's key, a string of lines "<level> <score>".
constexpr const char* Key = "LadderLogSave";
// The newest games kept; older ones have long stopped moving the rating.
constexpr size_t MaxGames = 500;

// The logged games, oldest first. A damaged line is skipped and logged; the rest still count.
std::vector<LadderGame> Read();
// Appends a finished game; a level that is no ladder level is refused (logged).
void Add(int level, double score);

// The rating after each game (each game one rating period), starting uncertain at the rating of
// the first level played.
std::vector<Glicko2Rating> History(const std::vector<LadderGame>& games);
// The rating now; nullopt before the first game.
std::optional<Glicko2Rating> Current();

struct Suggestion {
  enum class Kind { Stronger, Gentler } kind = Kind::Stronger;
  int level = 0;  // the ladder id suggested
};
// After most of the recent games at the last game's level were won (at least three of them,
// at most one not won), the next level up; after three losses running there, the next one down.
std::optional<Suggestion> Suggest(const std::vector<LadderGame>& games, bool withStockfish);

}  // namespace LadderLog
