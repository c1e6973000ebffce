#include "engine/cg_ladder.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Kind = cgEngineLevel::Kind;

cgLadderLevel Own(int id, const char* suffix, cgEngineLevel row, int described, int rating) {
  cgLadderLevel l;
  l.id = id;
  l.suffix = suffix;
  l.row = row;
  l.described = described;
  l.rating = rating;
  return l;
}

cgLadderLevel Gentle(int id, const char* suffix, float slip, int described, int rating) {
  cgEngineLevel row = cgEngineLevel::For(2);
  row.kind = Kind::Gentle;
  row.slip = slip;
  return Own(id, suffix, row, described, rating);
}

cgLadderLevel Stockfish(int id, const char* suffix, int elo) {
  // Should Stockfish fail mid-game, our strongest search goes on in its place.
  cgLadderLevel l = Own(id, suffix, cgEngineLevel::For(4), 3, elo);
  l.stockfishElo = elo;
  return l;
}

// Ratings from bench/ladder.py over bench/ladder-results.jsonl (README, "Levels and their
// ratings"). Level 1 sits far below 0: the scale is Stockfish's, stretched below its own weakest
// setting, and the setup panel shows it as under the ladder's start.
const std::vector<cgLadderLevel> kLevels = {
    Own(1, "1", cgEngineLevel::For(1), 1, -736),
    // Between level 1, which plays its worst move, and level 2: level 2's search that plays
    // another of its root moves with a set chance, from about 400 in steps of about 200.
    Gentle(103, "1a", 0.60f, 2, 422),
    Gentle(106, "1b", 0.43f, 2, 617),
    Gentle(107, "1c", 0.22f, 2, 843),
    Own(2, "2", cgEngineLevel::For(2), 2, 1057),
    Own(3, "3", cgEngineLevel::For(3), 3, 1024),
    Own(4, "4", cgEngineLevel::For(4), 3, 1343),
    Stockfish(5, "5", 1450),
    Stockfish(6, "6", 1600),
    Stockfish(7, "7", 1750),
    Stockfish(8, "8", 1900),
    Stockfish(9, "9", 2050),
    Stockfish(10, "10", 2200),
    Stockfish(11, "11", 2350),
};

// Gentle levels of an earlier ladder: a player's stored choice or logged game still names them.
// Each plays as the level nearest its strength now, and its logged games keep the rating it had.
struct Retired {
  int id;
  int described;  // SaveData.CPULevel written with it
  int now;        // the level it plays as
  int rating;
};
constexpr Retired kRetired[] = {
    {101, 1, 103, -39},
    {102, 2, 103, 194},
    {104, 2, 106, 566},
    {105, 2, 107, 757},
};

const Retired* FindRetired(int id) {
  for (const Retired& r : kRetired)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

namespace cgLadder {

const std::vector<cgLadderLevel>& Levels() { return kLevels; }

const cgLadderLevel* Find(int id) {
  for (const cgLadderLevel& l : kLevels)
    if (l.id == id) return &l;
  return nullptr;
}

const cgLadderLevel* Resolve(int id) {
  if (const cgLadderLevel* l = Find(id)) return l;
  if (const Retired* r = FindRetired(id)) return Find(r->now);
  return nullptr;
}

std::optional<int> RatingOf(int id) {
  if (const cgLadderLevel* l = Find(id)) return l->rating;
  if (const Retired* r = FindRetired(id)) return r->rating;
  return std::nullopt;
}

std::optional<int> ShownRating(const cgLadderLevel& l) {
  if (l.id == kLevels.front().id) return std::nullopt;
  return l.rating;
}

int LadderStart() { return (kLevels[1].rating + 50) / 100 * 100; }

const cgLadderLevel& Chosen(int storedLadder, int storedCPULevel) {
  if (const cgLadderLevel* l = Find(storedLadder); l && l->described == storedCPULevel) return *l;
  if (const Retired* r = FindRetired(storedLadder); r && r->described == storedCPULevel) return *Find(r->now);
  if (storedCPULevel >= 1 && storedCPULevel <= cgEngineLevel::CPULevelMax) return *Find(storedCPULevel);
  return *Find(4);
}

const cgLadderLevel& Nearest(int rating, bool withStockfish) {
  const cgLadderLevel* best = &kLevels.front();
  for (const cgLadderLevel& l : kLevels) {
    if (l.UsesStockfish() && !withStockfish) continue;
    if (std::abs(l.rating - rating) < std::abs(best->rating - rating)) best = &l;
  }
  return *best;
}

const cgLadderLevel* Stronger(int id, bool withStockfish) {
  auto it = std::find_if(kLevels.begin(), kLevels.end(), [&](const cgLadderLevel& l) { return l.id == id; });
  if (it == kLevels.end() || ++it == kLevels.end()) return nullptr;
  if (it->UsesStockfish() && !withStockfish) return nullptr;
  return &*it;
}

const cgLadderLevel* Gentler(int id, bool withStockfish) {
  auto it = std::find_if(kLevels.begin(), kLevels.end(), [&](const cgLadderLevel& l) { return l.id == id; });
  if (it == kLevels.end() || it == kLevels.begin()) return nullptr;
  --it;
  if (it->UsesStockfish() && !withStockfish) return nullptr;
  return &*it;
}

}  // namespace cgLadder
