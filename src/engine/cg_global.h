#pragma once
// Square names, directions and board edges shared by the whole engine.
//
// Square index: file + 8 * (7 - rank), so a8 = 0, h8 = 7, a1 = 56, h1 = 63; going up the board
// (towards rank 8) subtracts 8. 65 means no square.
#include <array>
#include <cstdint>
#include <string>

struct cgSimpleMove;

// The squares by name, in index order.
// clang-format off
enum cgSquare : uint8_t {
  SQ_A8, SQ_B8, SQ_C8, SQ_D8, SQ_E8, SQ_F8, SQ_G8, SQ_H8,
  SQ_A7, SQ_B7, SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G7, SQ_H7,
  SQ_A6, SQ_B6, SQ_C6, SQ_D6, SQ_E6, SQ_F6, SQ_G6, SQ_H6,
  SQ_A5, SQ_B5, SQ_C5, SQ_D5, SQ_E5, SQ_F5, SQ_G5, SQ_H5,
  SQ_A4, SQ_B4, SQ_C4, SQ_D4, SQ_E4, SQ_F4, SQ_G4, SQ_H4,
  SQ_A3, SQ_B3, SQ_C3, SQ_D3, SQ_E3, SQ_F3, SQ_G3, SQ_H3,
  SQ_A2, SQ_B2, SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G2, SQ_H2,
  SQ_A1, SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1, SQ_H1,
};
enum cgFile : uint8_t { FILE_A, FILE_B, FILE_C, FILE_D, FILE_E, FILE_F, FILE_G, FILE_H };
// clang-format on
static_assert(SQ_H1 == 63);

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
