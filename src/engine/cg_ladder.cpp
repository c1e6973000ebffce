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
// ratings"). Level 1 and 1a sit below 0: the scale is Stockfish's, stretched far below its own
// weakest setting.
const std::vector<cgLadderLevel> kLevels = {
    Own(1, "1", cgEngineLevel::For(1), 1, -766),
    // Between level 1, which plays its worst move, and level 2: level 2's search that plays
    // another of its root moves with a set chance, in steps of about 200.
    Gentle(101, "1a", 0.90f, 1, -39),
    Gentle(102, "1b", 0.75f, 2, 194),
    Gentle(103, "1c", 0.60f, 2, 392),
    Gentle(104, "1d", 0.45f, 2, 566),
    Gentle(105, "1e", 0.25f, 2, 757),
    Own(2, "2", cgEngineLevel::For(2), 2, 997),
    Own(3, "3", cgEngineLevel::For(3), 3, 964),
    Own(4, "4", cgEngineLevel::For(4), 3, 1283),
    Stockfish(5, "5", 1350),
    Stockfish(6, "6", 1500),
    Stockfish(7, "7", 1700),
    Stockfish(8, "8", 1900),
    Stockfish(9, "9", 2100),
    Stockfish(10, "10", 2300),
    Stockfish(11, "11", 2500),
};

}  // namespace

namespace cgLadder {

const std::vector<cgLadderLevel>& Levels() { return kLevels; }

const cgLadderLevel* Find(int id) {
  for (const cgLadderLevel& l : kLevels)
    if (l.id == id) return &l;
  return nullptr;
}

const cgLadderLevel& Chosen(int storedLadder, int storedCPULevel) {
  if (const cgLadderLevel* l = Find(storedLadder); l && l->described == storedCPULevel) return *l;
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
