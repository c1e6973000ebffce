/*
 * Changes the state of a piece and reports what is visible to the presenter it was built with;
 * without a presenter only the state changes. The fields are set before the call, so the view is
 * given the new values. The square-control marker here only works out its picture number.
 */
#include "game/piece.h"

#include "game/board_presenter.h"

void Piece::Initialize(PieceType type, bool player, int px, int py) {
  pieceType = type;
  isPlayer = player;
  x = px;
  y = py;
  name = std::string(player ? "Player_" : "Enemy_") + PieceTypeName(type) + "_X" + std::to_string(px) + "_Y" +
         std::to_string(py);
  SetSelectEffect(false);
  // Set but never cleared here, so a promoted pawn that gets its new type through this method
  // keeps the flag.
  if (type == PieceType::Pawn) isPawn = true;
}

void Piece::ChangeIsDead(bool dead) {
  isDead = dead;
  if (presenter_) presenter_->SetPieceAlive(*this, !dead);
}

void Piece::ChangeIsDeadDebug(bool dead) {
  isDead = dead;
  modelShown = !dead;
  if (presenter_) presenter_->SetPieceModelShown(*this, !dead);
}

void Piece::SetSelectEffect(bool disp) {
  // A green ring must still be replaced when selectShown already matches, so only an unchanged
  // piece without one returns early.
  if (selectShown == disp && !greenShown) return;
  selectShown = disp;
  greenShown = false;
  if (presenter_) presenter_->SetRing(*this, disp ? RingKind::Select : RingKind::None);
}

void Piece::SetEnpassantEffect(bool kingCheck) {
  if (kingCheck) return;
  selectShown = false;
  greenShown = true;
  if (presenter_) presenter_->SetRing(*this, RingKind::Green);
}

void Piece::ChangeDimension(bool mode2D) {
  // The view shows the 2D picture exactly in 2D and the model exactly in 3D.
  if (presenter_) presenter_->SetDimension(mode2D);
}

// Control by one side separates one attacker from several: 0 against 2 gives 3. Contested squares
// compare the counts: 2 against 1 gives 5.
void DominanceEffect::SetSprite() {
  const int w = playerDominance, b = enemyDominance;
  if (w == 0 && b == 0) spriteIndex = -1;
  else if (b == 0) spriteIndex = w == 1 ? 0 : 1;
  else if (w == 0) spriteIndex = b == 1 ? 2 : 3;
  else if (w == b) spriteIndex = 4;
  else spriteIndex = w > b ? 5 : 6;
}
