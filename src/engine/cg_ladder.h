#pragma once
// The ladder of computer levels, weakest first, in one place: what each is called, how it plays
// (a row of our own search, or Stockfish held to a rating with a fixed time a move), the level of
// 1..3 written to SaveData.CPULevel with it (so the log, the statistics and an older version
// reading the store see a level they know), and its measured rating (bench/ladder.py, README).
#include <optional>
#include <string>
#include <vector>

#include "engine/cg_engine.h"

struct cgLadderLevel {
  // Kept under a key of our own beside SaveData.CPULevel; 1..3 are the game's own levels.
  int id = 0;
  // What follows the word "Level" in its name: "1", "1c", "5".
  const char* suffix = "";
  cgEngineLevel row;     // our own search, and a Stockfish level's search when Stockfish fails
  int stockfishElo = 0;  // when not 0: Stockfish with UCI_LimitStrength at this UCI_Elo
  int described = 1;     // SaveData.CPULevel written with it
  int rating = 0;        // measured, on Stockfish's scale

  bool UsesStockfish() const { return stockfishElo != 0; }
  // "Level 5", the name of the calibration table.
  std::string Name() const { return std::string("Level ") + suffix; }
};

namespace cgLadder {

// Stockfish's time for one move, in the game as in the calibration.
constexpr int StockfishMoveMs = 100;
// The shortest time a Stockfish level seems to think before its move shows, and the most added
// at random, so that its answers come at a human pace.
constexpr double StockfishShortestSeconds = 0.8;
constexpr double StockfishExtraSeconds = 1.2;
// SaveData's ladder value that means "the level nearest the player's rating, each game".
constexpr int MatchMyLevel = -1;

// Every level, weakest first.
const std::vector<cgLadderLevel>& Levels();
// The level with this id; nullptr for none.
const cgLadderLevel* Find(int id);
// Also a level of an earlier ladder that is no longer offered: the level nearest it now.
const cgLadderLevel* Resolve(int id);
// The rating of a level, or of one no longer offered as it was measured: for logged games.
std::optional<int> RatingOf(int id);
// The rating the setup panel shows; none for Level 1, which plays its worst move and lies far
// below the ladder's start (its measured rating is negative on this scale).
std::optional<int> ShownRating(const cgLadderLevel& l);
// Where the ladder starts: the rating of the level above Level 1, to the nearest hundred.
int LadderStart();
// The level the store holds: the ladder's own value (a retired one as the level nearest it) when
// its described level is still the stored CPULevel (an older version that changed CPULevel
// wins), else the game's own level of that value;
// a CPULevel with no level of its own gets the engine's "any other value" row (Level 4's).
const cgLadderLevel& Chosen(int storedLadder, int storedCPULevel);
// The level whose rating is nearest; Stockfish levels only when `withStockfish`.
const cgLadderLevel& Nearest(int rating, bool withStockfish);
// The next stronger or gentler level than `id` (nullptr at an end); Stockfish levels only when
// `withStockfish`.
const cgLadderLevel* Stronger(int id, bool withStockfish);
const cgLadderLevel* Gentler(int id, bool withStockfish);

}  // namespace cgLadder
