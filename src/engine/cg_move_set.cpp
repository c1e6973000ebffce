/*
 * Builds the squares each piece kind reaches on an empty board and finds them again by key. The
 * cgMoveSetTable constructor takes a flat list of squares and markers from a generator, and the
 * cgMoveSet constructor copies it, storing a positional gain beside each entry. The generators
 * rely on two tests: OnBoard for the ends of the index range, IsBlocked for the side edges.
 */
#include "engine/cg_move_set.h"

#include <algorithm>

#include "engine/cg_global.h"
#include "engine/cg_value_modifiers.h"

cgMoveSet::cgMoveSet(const std::vector<int>& movesp, uint8_t fromp, int8_t typesp)
    : from(fromp), type(typesp) {
  for (int m : movesp) {
    if (count >= MaxEntries) break;  // no layout is longer; kept as a guard
    moves[count] = static_cast<int8_t>(m);
    // Reads `from` and `type`, which the initializer list has already set.
    positionalValues[count] = _findPositionalValueAt(m);
    ++count;
  }
}

int8_t cgMoveSet::_findPositionalValueAt(int at) const {
  // Markers are negative, so they get 0 and never index a table.
  if (at < 0) return 0;
  const cgValueModifiers::Table* table = nullptr;
  switch (type) {
    case 1:
    case -1: table = &cgValueModifiers::Positions_Pawn; break;
    case 2: table = &cgValueModifiers::Positions_Rook; break;
    case 3: table = &cgValueModifiers::Positions_Knight; break;
    case 4: table = &cgValueModifiers::Positions_Bishop; break;
    case 5: table = &cgValueModifiers::Positions_Queen; break;
    default: return 0;  // the king has no table
  }
  // The gain is target minus origin: a pawn going from 52 (value 0) to 36 (value 22) scores 22.
  return static_cast<int8_t>((*table)[at] - (*table)[from]);
}

namespace {
bool OnBoard(int s) { return s >= 0 && s <= 63; }
template <class List>
bool Contains(const List& list, int v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

// `s` is the square before the step. Rows follow each other in the index, so 7 + 1 = 8 is on the
// board yet lies on the other side; OnBoard alone would let that wrap through.
bool cgGlobal::IsBlocked(int s, int d) {
  return (Contains(LeftBorder, s) && Contains(LeftDir, d)) ||
         (Contains(RightBorder, s) && Contains(RightDir, d));
}

std::vector<int> cgMoveGenerator::FindMoves(const std::vector<int>& directions, int pos) {
  std::vector<int> out;
  for (int d : directions) {
    if (!cgGlobal::IsBlocked(pos, d) && OnBoard(pos + d)) {
      int c = pos;
      do {
        out.push_back(c + d);
        // Tests the square just added, so an edge square is kept and the ray ends there.
        if (cgGlobal::IsBlocked(c + d, d)) break;
        c += d;
      } while (OnBoard(c + d));
    }
    // Added even for an empty ray, so there is one marker per direction.
    out.push_back(cgMoveSet::RayEnd);
  }
  return out;
}

std::vector<int> cgMoveGenerator::EmulateRookAt(int pos) { return FindMoves({-8, -1, 1, 8}, pos); }
std::vector<int> cgMoveGenerator::EmulateBishopAt(int pos) { return FindMoves({-9, -7, 7, 9}, pos); }
std::vector<int> cgMoveGenerator::EmulateQueenAt(int pos) {
  return FindMoves({-9, -8, -7, -1, 1, 7, 8, 9}, pos);
}

std::vector<int> cgMoveGenerator::EmulateKingAt(int pos) {
  std::vector<int> out;
  for (int d : {-9, -8, -7, -1, 1, 7, 8, 9})
    if (OnBoard(pos + d) && !cgGlobal::IsBlocked(pos, d)) out.push_back(pos + d);
  return out;
}

std::vector<int> cgMoveGenerator::EmulateKnightAt(int pos) {
  // Each jump is walked as three single steps, because the edge test only understands those. From
  // 7, the path 8, 8, 1 stops at 23, although the sum 24 would pass OnBoard.
  static constexpr int paths[8][3] = {{-8, -8, -1}, {-8, -8, 1}, {-1, -1, -8}, {-1, -1, 8},
                                      {8, 8, 1},    {8, 8, -1},  {1, 1, -8},   {1, 1, 8}};
  std::vector<int> out;
  for (const auto& path : paths) {
    int c = pos;
    bool complete = true;
    for (int step : path) {
      if (cgGlobal::IsBlocked(c, step) || !OnBoard(c + step)) {
        complete = false;
        break;
      }
      c += step;
    }
    if (complete) out.push_back(c);
  }
  return out;
}

std::vector<int> cgMoveGenerator::EmulatePawnAt(int pos, bool white) {
  const int f = white ? -8 : 8;
  std::vector<int> out;
  if (OnBoard(pos + f)) out.push_back(pos + f);
  if (white ? Contains(cgGlobal::WhitePawnRow, pos) : Contains(cgGlobal::BlackPawnRow, pos)) {
    // Needs no board test, since a start-rank pawn has two rows ahead. White on 52 gives 44, 36,
    // -1, -2, 45, 43.
    out.push_back(pos + 2 * f);
    out.push_back(cgMoveSet::RayEnd);
  }
  out.push_back(cgMoveSet::CapturesFollow);
  const int first = white ? -7 : 7;
  const int second = white ? -9 : 9;
  for (int d : {first, second})
    if (OnBoard(pos + d) && !cgGlobal::IsBlocked(pos, d)) out.push_back(pos + d);
  return out;
}

cgMoveSetTable::cgMoveSetTable() {
  for (int i = 0; i < 64; ++i) {
    const auto sq = static_cast<uint8_t>(i);
    sets_[5][i] = cgMoveSet(cgMoveGenerator::EmulateQueenAt(i), sq, 5);
    sets_[2][i] = cgMoveSet(cgMoveGenerator::EmulateRookAt(i), sq, 2);
    sets_[4][i] = cgMoveSet(cgMoveGenerator::EmulateBishopAt(i), sq, 4);
    sets_[3][i] = cgMoveSet(cgMoveGenerator::EmulateKnightAt(i), sq, 3);
    sets_[6][i] = cgMoveSet(cgMoveGenerator::EmulateKingAt(i), sq, 6);
    sets_[1][i] = cgMoveSet(cgMoveGenerator::EmulatePawnAt(i, true), sq, 1);
    sets_[0][i] = cgMoveSet(cgMoveGenerator::EmulatePawnAt(i, false), sq, -1);
  }
}

const cgMoveSet* cgMoveSetTable::Find(int key) const {
  // Maps -100 to square 0 and -163 to square 63.
  if (key <= -100 && key >= -163) return &sets_[0][-100 - key];
  if (key < 100 || key > 663) return nullptr;
  const int kind = key / 100;
  const int square = key % 100;
  // Rejects the gaps between kinds: 563 is kind 5 on square 63, while 564 names no square.
  if (square > 63) return nullptr;
  return &sets_[kind][square];
}
