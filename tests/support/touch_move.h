#pragma once
// Plays one long-algebraic move ("e2e4", "e7e8q") on the controller the way a player's touches do:
// the piece, then its destination marker, then the promotion choice. False when refused.
#include <string>

#include "game/piece_manager.h"

namespace testsupport {

inline bool TouchMove(PieceManager& pm, const std::string& m) {
  if (m.size() < 4) return false;
  const int fx = m[0] - 'a', fy = m[1] - '1', tx = m[2] - 'a', ty = m[3] - '1';
  if (fx < 0 || fx > 7 || fy < 0 || fy > 7 || tx < 0 || tx > 7 || ty < 0 || ty > 7) return false;
  Piece* piece = pm.GetPieceFromXY(fx, fy);
  if (!piece) return false;
  pm.PressBoard(piece, nullptr);
  const MoveEffect& marker = pm.moveEffectList[ty][tx];
  if (!pm.moveOK || pm.hitPieceCurrent != piece || !marker.active) return false;
  pm.PressBoard(nullptr, &marker);
  if (pm.stopTurn && m.size() == 5) {
    switch (m[4]) {
      case 'q': pm.PromotionQueen(); break;
      case 'r': pm.PromotionRook(); break;
      case 'b': pm.PromotionBishop(); break;
      case 'n': pm.PromotionKnight(); break;
    }
  }
  return true;
}

}  // namespace testsupport
