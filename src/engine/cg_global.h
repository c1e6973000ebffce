#pragma once
// Square names, directions and board edges shared by the whole engine.
//
// Square index: file + 8 * (7 - rank), so a8 = 0, h8 = 7, a1 = 56, h1 = 63; going up the board
// (towards rank 8) subtracts 8. 65 means no square.
#include <array>
#include <cstdint>
#include <string>

struct cgSimpleMove;

class cgGlobal {
 public:
  static constexpr uint8_t NoSquare = 65;

  static constexpr std::array<int, 3> LeftDir = {-9, -1, 7};
  static constexpr std::array<int, 3> RightDir = {-7, 1, 9};
  static constexpr std::array<int, 3> TopDir = {-9, -8, -7};
  static constexpr std::array<int, 3> BotDir = {7, 8, 9};
  static constexpr std::array<int, 8> LeftBorder = {0, 8, 16, 24, 32, 40, 48, 56};
  static constexpr std::array<int, 8> RightBorder = {7, 15, 23, 31, 39, 47, 55, 63};
  static constexpr std::array<int, 8> TopBorder = {0, 1, 2, 3, 4, 5, 6, 7};
  static constexpr std::array<int, 8> BotBorder = {56, 57, 58, 59, 60, 61, 62, 63};
  static constexpr std::array<int, 8> WhitePawnRow = {48, 49, 50, 51, 52, 53, 54, 55};
  static constexpr std::array<int, 8> BlackPawnRow = {8, 9, 10, 11, 12, 13, 14, 15};

  static const std::array<std::string, 65> SquareNames;

  // A step d from s would wrap around the a- or h-file.
  static bool IsBlocked(int s, int d);
  // "e2->e4"; "" for no move. Debug output only.
  static std::string MoveToString(const cgSimpleMove& move);

  // Engine square of a game square (x = file, y = rank, both 0..7) and back.
  static constexpr uint8_t IndexOf(int x, int y) { return static_cast<uint8_t>(x - 8 * y + 56); }
  static constexpr int FileOf(int index) { return index % 8; }
  static constexpr int RankOf(int index) { return 7 - index / 8; }
};
