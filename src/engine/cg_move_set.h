#pragma once
// Precomputed move sets: for every square and piece kind, the squares the piece could reach on an
// empty board, laid out so that generation only walks short flat arrays.
//
// Layout of `moves`:
//   rook, bishop, queen: one ray per direction, nearest square first, each closed by -1;
//   knight, king: destination squares only;
//   pawn: [one step] [two steps, -1 (start rank only)] -2 [diagonal capture squares].
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class cgMoveSet {
 public:
  static constexpr int MaxEntries = 36;  // queen: 27 squares and 8 ray markers
  // The markers of the layout.
  static constexpr int8_t RayEnd = -1;
  static constexpr int8_t CapturesFollow = -2;

  uint8_t from = 0;
  std::array<int8_t, MaxEntries> moves{};
  int8_t type = 0;  // 1..6 for the White kinds, -1 for the Black pawn
  std::array<int8_t, MaxEntries> positionalValues{};
  uint8_t count = 0;  // entries used in `moves` and `positionalValues`

  cgMoveSet() = default;
  cgMoveSet(const std::vector<int>& movesp, uint8_t fromp, int8_t typesp);

  std::span<const int8_t> Moves() const { return {moves.data(), count}; }

 private:
  int8_t _findPositionalValueAt(int at) const;
};

// Builds the move-set layouts; used once, when the table is built.
class cgMoveGenerator {
 public:
  static std::vector<int> FindMoves(const std::vector<int>& directions, int indexPosition);
  static std::vector<int> EmulateRookAt(int pos);
  static std::vector<int> EmulateBishopAt(int pos);
  static std::vector<int> EmulateQueenAt(int pos);
  static std::vector<int> EmulateKingAt(int indexPosition);
  static std::vector<int> EmulateKnightAt(int indexPosition);
  static std::vector<int> EmulatePawnAt(int indexPosition, bool white);
};

// All move sets, flat by kind and square. Keys as the engine names them: 100 + i White pawn,
// -100 - i Black pawn, 200 + i rook, 300 + i knight, 400 + i bishop, 500 + i queen, 600 + i king.
class cgMoveSetTable {
 public:
  cgMoveSetTable();
  // The set of a piece code on a square (Black pieces other than pawns use the White set).
  // The code must not be 0.
  const cgMoveSet& For(int piece, int index) const {
    return sets_[piece == -1 ? 0 : (piece < 0 ? -piece : piece)][index];
  }
  // nullptr when no set has that key.
  const cgMoveSet* Find(int key) const;

 private:
  std::array<std::array<cgMoveSet, 64>, 7> sets_{};  // [0] Black pawn, [1..6] White kinds
};
