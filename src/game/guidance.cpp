// What the board tells a beginner: the king in check, and why a touch was refused. Every answer
// comes from the move rules of piece_rules.cpp, asked on the current position.
#include "game/piece_manager.h"

Piece* PieceManager::KingOf(bool white) const {
  for (Piece* p : white ? piecePlayerList : pieceEnemyList)
    if (!p->isDead && p->pieceType == PieceType::King) return p;
  return nullptr;
}

void PieceManager::ShowCheckState(bool announce) {
  if (hypothetical) return;
  CreateMoveCheckList(nullptr);
  Piece* king = KingOf(whiteTurn);
  const bool checked = king && CheckKingCheck(whiteTurn);
  presenter->ShowCheck(checked, king ? king->x : -1, king ? king->y : -1);
  // At mate the result panel says it; the red square stays under it.
  if (checked && announce && !gameSet) presenter->ShowCheckBanner();
}

const char* PieceManager::RefusalReason(Piece& piece, int x, int y) {
  const bool side = piece.isPlayer;
  // The destinations the piece would have if its own king did not matter.
  const bool keepNotDisp = notDispSelectEffect;
  notDispSelectEffect = true;  // no green rings while asking
  CreateMoveCheckList(&piece);
  CheckMove(piece);
  bool reachable = false;
  bool anyMove = false;
  for (int yy = 0; yy < MassSize; ++yy)
    for (int xx = 0; xx < MassSize; ++xx)
      if (moveEffectList[yy][xx].active) {
        anyMove = true;
        if (xx == x && yy == y) reachable = true;
      }
  // Pinned: the piece itself stands between its king and an attacker.
  const bool exposed = CheckKingCheck(side);
  CreateMoveCheckList(nullptr);
  const bool inCheck = CheckKingCheck(side);
  ClearMoveEffect();
  notDispSelectEffect = keepNotDisp;

  if (x < 0) {
    // The piece has no legal move at all.
    if (inCheck) return ReasonInCheck;
    if (anyMove && exposed && piece.pieceType != PieceType::King) return ReasonPinned;
    return ReasonNoMove;
  }
  if (!reachable) return ReasonCantMove;
  // The move itself is one the piece makes, but it would leave the king attacked.
  if (inCheck) return ReasonInCheck;
  if (piece.pieceType == PieceType::King) return ReasonKingAttacked;
  if (exposed) return ReasonPinned;
  return ReasonCantMove;
}
