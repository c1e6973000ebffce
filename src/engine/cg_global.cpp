/*
 * Builds the square-name table and formats moves with it for debug output.
 */
#include "engine/cg_global.h"

#include "engine/cg_move.h"

const std::array<std::string, 65> cgGlobal::SquareNames = [] {
  std::array<std::string, 65> names;
  for (int i = 0; i < 64; ++i)
    names[i] = {static_cast<char>('a' + FileOf(i)), static_cast<char>('1' + RankOf(i))};
  names[64] = "Out ouf bounds";
  return names;
}();

std::string cgGlobal::MoveToString(const cgSimpleMove& move) {
  // Checked before the lookup because NoSquare, 65, lies past the table's last index, 64.
  if (move.IsNull() || move.from > 63 || move.to > 63) return "";
  return SquareNames[move.from] + "->" + SquareNames[move.to];
}
