#pragma once
// Material values, castling terms, move-ordering weights and the piece-square tables. The same
// tables order the generated moves, so they live here once.
#include <array>
#include <cstdint>

class cgValueModifiers {
 public:
  static constexpr int Value_Pawn = 1000;
  static constexpr int Value_Knight = 3000;
  static constexpr int Value_Bishop = 3050;
  static constexpr int Value_Rook = 5000;
  static constexpr int Value_Queen = 9000;
  // Outweighs everything else, so losing the king decides the search.
  static constexpr int Value_King = 50000;
  static constexpr int16_t Value_CastlingLongRights = 15;
  static constexpr int16_t Value_CastlingShortRights = 22;
  static constexpr int8_t Value_Castle = 85;
  static constexpr int8_t AlphaBeta_Weight_Capture = 127;
  static constexpr int8_t AlphaBeta_Weight_LongCastle = 30;
  static constexpr int8_t AlphaBeta_Weight_ShortCastle = 30;
  static constexpr int8_t AlphaBeta_Weight_Check = 50;
  static constexpr int8_t AlphaBeta_Strong_Delineation = 20;

  using Table = std::array<int8_t, 64>;

  // Indexed by square (0 = a8 ... 63 = h1) for both colours alike: not mirrored for Black.
  static constexpr Table Positions_Pawn = {
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      3, 3, 5,  5,  5,  5,  3, 3,  //
      0, 3, 12, 15, 23, 12, 5, 0,  //
      0, 0, 15, 15, 22, 12, 7, 0,  //
      5, 5, 15, 15, 15, 15, 5, 5,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,
  };
  static constexpr Table Positions_Knight = {
      0, -5, 0,  0,  0,  0,  -5, 0,  //
      0, 0,  0,  5,  5,  0,  0,  0,  //
      0, 5,  25, 15, 15, 25, 5,  0,  //
      0, 5,  15, 30, 30, 15, 5,  0,  //
      0, 5,  15, 30, 30, 15, 5,  0,  //
      0, 5,  15, 15, 15, 15, 5,  0,  //
      0, 0,  0,  5,  5,  0,  0,  0,  //
      0, -5, 0,  0,  0,  0,  -5, 0,
  };
  static constexpr Table Positions_Bishop = {
      -20, 0,  0,  0,   0,  0,   0,  -20,  //
      0,   22, 5,  5,   5,  5,   22, 0,    //
      10,  0,  12, 15,  15, 12,  5,  10,   //
      5,   10, 12, 25,  25, 12,  10, 5,    //
      5,   10, 12, 25,  25, 12,  10, 5,    //
      10,  5,  12, 12,  15, 12,  5,  10,   //
      0,   22, 5,  5,   5,  5,   22, 0,    //
      -20, 0,  0,  -10, 0,  -10, 0,  -20,
  };
  static constexpr Table Positions_Rook = {
      0, 5, 15, 18, 18, 15, 5, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 0, 0,  0,  0,  0,  0, 0,  //
      0, 5, 7,  18, 18, 7,  5, 0,
  };
  // Orders queen moves only; the evaluation counts the queen by material alone.
  static constexpr Table Positions_Queen = {
      0,  0, 0,  0,  1, 0, 0, 0,   //
      0,  2, 15, 0,  6, 0, 0, 0,   //
      3,  5, 0,  5,  5, 5, 3, 3,   //
      12, 0, 0,  0,  0, 0, 0, 15,  //
      0,  0, 0,  0,  0, 0, 0, 0,   //
      5,  5, 15, 15, 5, 5, 0, 0,   //
      0,  0, 12, 12, 5, 0, 0, 0,   //
      0,  0, 0,  0,  1, 0, 0, 0,
  };
};
