// Move rules of the game layer: the marker grid, check, castling, en passant and square control.
// Every answer is written into moveEffectList; the view only mirrors it.
#include <array>

#include "game/piece_manager.h"

namespace {

bool OnBoard(int x, int y) { return x >= 0 && x < MassSize && y >= 0 && y < MassSize; }

}  // namespace

// The order is fixed: the grid must hold the other pieces before CheckMove can find blocks and
// captures, CheckMoveAfter then strikes out the moves that expose the own king, and only that
// filtered result reaches the view.
void PieceManager::PieceMoveCheck(Piece& piece) {
  CreateMoveCheckList(&piece);
  CheckMove(piece);
  CheckMoveAfter(piece);
  SyncMarkers();
}

void PieceManager::ClearMoveEffect() {
  for (auto& row : moveEffectList)
    for (auto& m : row) m.SetFalseSprite(false);
  for (auto& row : moveCheckList)
    for (auto& c : row) {
      // Only these two fields are cleared; isPlayer and pieceType keep their old values, so a
      // reader must test pieceExist before trusting them.
      c.pieceExist = false;
      c.piece = nullptr;
    }
}

// Rebuilds the occupancy grid from the piece list and wipes the markers with it. The excluded
// piece is left off, so its own square counts as empty; null puts every live piece on the grid.
void PieceManager::CreateMoveCheckList(Piece* exclude) {
  ClearMoveEffect();
  for (Piece* p : pieceList) {
    if (p->isDead || p == exclude) continue;
    MoveCheck& c = moveCheckList[p->y][p->x];
    c.pieceExist = true;
    c.isPlayer = p->isPlayer;
    c.pieceType = p->pieceType;
    c.piece = p;
  }
  // CheckPawn may have lit this pawn as an en passant target for the previous selection.
  if (enpassantTargetPiece) enpassantTargetPiece->SetSelectEffect(false);
}

void PieceManager::CheckMove(Piece& piece) {
  switch (piece.pieceType) {
    case PieceType::Pawn: CheckPawn(piece); break;
    case PieceType::Rook: CheckRook(piece); break;
    case PieceType::Knight: CheckKnight(piece); break;
    case PieceType::Bishop: CheckBishop(piece); break;
    case PieceType::Queen: CheckQueen(piece); break;
    case PieceType::King: CheckKing(piece); break;
    case PieceType::Max: break;
  }
}

// Walks the points in order and stops at the first occupied one, so a line must come nearest
// square first and unrelated squares must come in separate calls. In the check and control passes
// it runs silently, and the results are the king flags, castlingNG and the control counts.
void PieceManager::CheckGo(std::span<const MG::Point> points, bool isPlayer, bool pawnAttack, bool pawnMove) {
  const bool silent = kingCheckMode || dominanceCheckMode;
  for (size_t i = 0; i < points.size(); ++i) {
    const MG::Point p = points[i];
    if (!OnBoard(p.x, p.y)) continue;
    const MoveCheck& cell = moveCheckList[p.y][p.x];
    MoveEffect& marker = moveEffectList[p.y][p.x];
    if (cell.pieceExist) {
      // While nante is below handiTurn no capture is marked and no check is found: a piece of the
      // other side merely blocks, like an own one. A pawn's forward step is blocked by either side
      // in the same way.
      if (!pawnMove && nante >= handiTurn && cell.isPlayer != isPlayer) {
        marker.SetAttackSprite(silent);
        AddDominanceAt(p.x, p.y, isPlayer, pawnAttack);
        if (kingCheckMode && cell.pieceType == PieceType::King) {
          // isPlayerCheck, set by CheckKingCheck, names the side whose king is being tested, and
          // so which flag that caller will read.
          if (isPlayerCheck) playerKingCheck = true;
          else enemyKingCheck = true;
        }
      } else if (!silent) {
        marker.SetFalseSprite(false);
      }
      return;
    }
    // Set in silent passes too, because CheckCastlingCheck gathers its answer from this flag.
    marker.castlingNG = true;
    // A pawn's empty diagonal is controlled but is no destination, so it gets no move marker.
    if (pawnAttack) {
      AddDominanceAt(p.x, p.y, isPlayer, true);
      continue;
    }
    // Danger is read from the counts that the last CheckDominance left.
    bool danger = false;
    if (!silent) {
      // A pawn's double step is in danger when an enemy pawn controls the square it skips.
      if (pawnMove && i == 1) danger = dominanceEffectList[points[0].y][points[0].x].CheckDominancePawn(isPlayer);
      else danger = dominanceEffectList[p.y][p.x].CheckDominace(isPlayer);
    }
    marker.SetMoveSprite(silent, danger);
    // A pawn does not control the squares straight ahead of it.
    if (!pawnMove) AddDominanceAt(p.x, p.y, isPlayer, false);
  }
}

void PieceManager::AddDominanceAt(int x, int y, bool isPlayer, bool pawnAttack) {
  dominanceEffectList[y][x].AddDominance(isPlayer, dominanceCheckMode, pawnAttack);
}

// The player's side moves towards higher y, the other towards lower. The forward squares go in one
// call so that a piece on the first also bars the second; each diagonal gets its own call, and one
// beyond the edge is dropped by CheckGo.
void PieceManager::CheckPawn(Piece& piece) {
  const int dir = piece.isPlayer ? 1 : -1;
  std::array<MG::Point, 2> forward{MG::Point(piece.x, piece.y + dir), MG::Point(piece.x, piece.y + 2 * dir)};
  // The double step only from the home rank: the en passant lesson's pawns stand on rank 5 unmoved.
  const bool doubleStep = piece.moveCount <= 0 && piece.y == (piece.isPlayer ? 1 : 6);
  CheckGo(std::span<const MG::Point>(forward.data(), doubleStep ? 2 : 1), piece.isPlayer, false, true);
  const MG::Point left(piece.x - 1, piece.y + dir);
  CheckGo(std::span<const MG::Point>(&left, 1), piece.isPlayer, true, false);
  const MG::Point right(piece.x + 1, piece.y + dir);
  CheckGo(std::span<const MG::Point>(&right, 1), piece.isPlayer, true, false);

  Piece* target = enpassantTargetPiece;
  // The target must stand beside this pawn on the same rank. With dir 1, a pawn on (4, 4) and a
  // target on (3, 4), the marker goes on (3, 5), while the pawn taken stays on (3, 4).
  if (target && target->isPlayer != piece.isPlayer && !dominanceCheckMode && target->y == piece.y &&
      (target->x - piece.x == 1 || piece.x - target->x == 1)) {
    target->SetEnpassantEffect(kingCheckMode || notDispSelectEffect);
    const int ty = piece.y + dir;
    if (OnBoard(target->x, ty)) moveEffectList[ty][target->x].SetEnpassantSprite(kingCheckMode);
  }
}

// Collects the squares from the piece to the edge, nearest first, at most MassSize - 1 of them.
// CheckGo then cuts the line at the first piece.
void PieceManager::RayWalk(Piece& piece, int dx, int dy) {
  std::array<MG::Point, MassSize> ray;
  size_t n = 0;
  for (int k = 1; k < MassSize; ++k) {
    const int x = piece.x + dx * k, y = piece.y + dy * k;
    if (!OnBoard(x, y)) break;
    ray[n++] = MG::Point(x, y);
  }
  CheckGo(std::span<const MG::Point>(ray.data(), n), piece.isPlayer);
}

void PieceManager::CheckRook(Piece& piece) {
  RayWalk(piece, 1, 0);
  RayWalk(piece, -1, 0);
  RayWalk(piece, 0, 1);
  RayWalk(piece, 0, -1);
}

void PieceManager::CheckBishop(Piece& piece) {
  RayWalk(piece, 1, 1);
  RayWalk(piece, -1, 1);
  RayWalk(piece, 1, -1);
  RayWalk(piece, -1, -1);
}

void PieceManager::CheckQueen(Piece& piece) {
  CheckRook(piece);
  CheckBishop(piece);
}

void PieceManager::CheckKnight(Piece& piece) {
  static constexpr std::array<MG::Point, 8> jumps{MG::Point(-2, 1),  MG::Point(-1, 2),  MG::Point(2, 1),
                                                  MG::Point(1, 2),   MG::Point(-2, -1), MG::Point(-1, -2),
                                                  MG::Point(2, -1),  MG::Point(1, -2)};
  for (const MG::Point& j : jumps) {
    const MG::Point p(piece.x + j.x, piece.y + j.y);
    // One call per jump: in a shared span the first occupied square would end the walk and lose
    // the remaining jumps.
    CheckGo(std::span<const MG::Point>(&p, 1), piece.isPlayer);
  }
}

void PieceManager::CheckKing(Piece& piece) {
  static constexpr std::array<MG::Point, 8> steps{MG::Point(-1, 1),  MG::Point(0, 1),  MG::Point(1, 1),
                                                  MG::Point(-1, 0),  MG::Point(1, 0),  MG::Point(-1, -1),
                                                  MG::Point(0, -1),  MG::Point(1, -1)};
  for (const MG::Point& s : steps) {
    const MG::Point p(piece.x + s.x, piece.y + s.y);
    CheckGo(std::span<const MG::Point>(&p, 1), piece.isPlayer);
  }

  // Besides the rule that neither a moved king nor one in check may castle, the mode flags stop a
  // recursion: CheckCastlingCheck runs the other king through this method, which would otherwise
  // start the same test again.
  if (piece.moveCount > 0 || isCheck || castlingCheckMode || kingCheckMode || dominanceCheckMode) return;
  // Must come before the rook loop, which reads the castlingNG flags this call refreshes.
  CheckCastlingCheck(piece.isPlayer);
  const auto& own = piece.isPlayer ? piecePlayerList : pieceEnemyList;
  auto empty = [&](int x, int y) { return !moveCheckList[y][x].pieceExist; };
  auto safe = [&](int x, int y) { return !moveEffectList[y][x].castlingNG; };
  for (Piece* rook : own) {
    if (rook->isDead || rook->pieceType != PieceType::Rook || rook->moveCount > 0) continue;
    const int g = rook->y;
    // File 7 is the king's side, where the king lands on file 6. Any other unmoved rook is handled
    // as the queen's side: files 1 to 3 must be empty, but only 2 and 3 unattacked, since the king
    // never crosses file 1.
    if (rook->x == 7) {
      if (empty(5, g) && empty(6, g) && safe(5, g) && safe(6, g)) {
        rook->SetEnpassantEffect(kingCheckMode || notDispSelectEffect);
        moveEffectList[g][6].SetCastlingSprite(kingCheckMode);
      }
    } else if (empty(1, g) && empty(2, g) && empty(3, g) && safe(2, g) && safe(3, g)) {
      rook->SetEnpassantEffect(kingCheckMode || notDispSelectEffect);
      moveEffectList[g][2].SetCastlingSprite(kingCheckMode);
    }
  }
}

// Flags the empty squares reached by the opponents of the given side. The pass may also leave a
// king flag set, which does no harm because CheckKingCheck clears both before it starts.
void PieceManager::CheckCastlingCheck(bool isPlayer) {
  const bool keepKingCheckMode = kingCheckMode;
  kingCheckMode = true;
  castlingCheckMode = true;
  for (auto& row : moveEffectList)
    for (auto& m : row) m.castlingNG = false;
  for (Piece* p : isPlayer ? pieceEnemyList : piecePlayerList)
    if (!p->isDead) CheckMove(*p);
  kingCheckMode = keepKingCheckMode;
  castlingCheckMode = false;
}

// Turns candidate moves into legal ones: each marked move is played on the grid, the own king is
// tested, and everything is put back before the next. The piece's own x and y stay unchanged, as
// the test walks only the opponents and recognises the king by its grid cell.
void PieceManager::CheckMoveAfter(Piece& piece) {
  // The destinations are copied out first because CheckKingCheck runs the opponents over this same
  // marker grid.
  std::array<MG::Point, MassSize * MassSize> targets;
  size_t n = 0;
  for (int y = 0; y < MassSize; ++y)
    for (int x = 0; x < MassSize; ++x)
      if (moveEffectList[y][x].active) targets[n++] = MG::Point(x, y);

  MoveCheck& own = moveCheckList[piece.y][piece.x];
  const MoveCheck ownSaved = own;
  // The origin stays empty for all trials, so a line opened by the piece leaving is seen.
  own.pieceExist = false;
  own.piece = nullptr;

  for (size_t i = 0; i < n; ++i) {
    const int x = targets[i].x, y = targets[i].y;
    MoveEffect& marker = moveEffectList[y][x];
    MoveCheck& cell = moveCheckList[y][x];
    const MoveCheck cellSaved = cell;
    Piece* captured = cell.pieceExist ? cell.piece : nullptr;
    bool capturedWasDead = false;
    if (captured) {
      capturedWasDead = captured->isDead;
      // CheckKingCheck goes through the piece lists, not the grid, so a captured attacker must
      // count as dead or it would still give check.
      captured->isDead = true;
    }
    cell.pieceExist = true;
    cell.isPlayer = piece.isPlayer;
    cell.pieceType = piece.pieceType;
    cell.piece = &piece;

    Piece* passed = nullptr;
    bool passedWasDead = false;
    MoveCheck passedSaved;
    // En passant empties a square other than the destination. Removing the passed pawn as well
    // exposes a check along the rank that both pawns have just left.
    if (piece.pieceType == PieceType::Pawn && marker.enpassantPlace && enpassantTargetPiece) {
      passed = enpassantTargetPiece;
      passedWasDead = passed->isDead;
      passed->isDead = true;
      passedSaved = moveCheckList[passed->y][passed->x];
      moveCheckList[passed->y][passed->x].pieceExist = false;
      moveCheckList[passed->y][passed->x].piece = nullptr;
    }

    MoveCheck* rookFrom = nullptr;
    MoveCheck* rookTo = nullptr;
    MoveCheck rookFromSaved, rookToSaved;
    if (piece.pieceType == PieceType::King && marker.castlingPlace) {
      // The rook moves with the king: from file 7 to 5 when the king lands on 6, otherwise from 0
      // to 3.
      const bool king = x == 6;
      rookFrom = &moveCheckList[y][king ? 7 : 0];
      rookTo = &moveCheckList[y][king ? 5 : 3];
      rookFromSaved = *rookFrom;
      rookToSaved = *rookTo;
      Piece* rook = rookFrom->piece;
      rookFrom->pieceExist = false;
      rookFrom->piece = nullptr;
      rookTo->pieceExist = true;
      rookTo->isPlayer = piece.isPlayer;
      rookTo->pieceType = PieceType::Rook;
      rookTo->piece = rook;
    }

    if (CheckKingCheck(piece.isPlayer)) marker.SetFalseSprite(false);

    if (rookFrom) {
      *rookTo = rookToSaved;
      *rookFrom = rookFromSaved;
    }
    if (passed) {
      moveCheckList[passed->y][passed->x] = passedSaved;
      passed->isDead = passedWasDead;
    }
    cell = cellSaved;
    if (captured) captured->isDead = capturedWasDead;
  }
  own = ownSaved;
}

// Tests the king of the given side against the grid as it stands, which the caller must have
// filled. It always leaves kingCheckMode false, so it must not be called inside another pass that
// needs that mode.
bool PieceManager::CheckKingCheck(bool isPlayer) {
  isPlayerCheck = isPlayer;
  playerKingCheck = false;
  enemyKingCheck = false;
  kingCheckMode = true;
  for (Piece* p : isPlayer ? pieceEnemyList : piecePlayerList)
    if (!p->isDead) CheckMove(*p);
  kingCheckMode = false;
  const bool result = isPlayer ? playerKingCheck : enemyKingCheck;
  playerKingCheck = false;
  enemyKingCheck = false;
  return result;
}

bool PieceManager::CheckMoveOK() const {
  for (const auto& row : moveEffectList)
    for (const auto& m : row)
      if (m.active) return true;
  return false;
}

// True when the side to move has no legal move at all. It does not ask whether the king is in
// check, so stalemate gives true as well. The grid must be filled beforehand; on return it is
// rebuilt with all live pieces and no markers.
bool PieceManager::CheckKingCheckmate() {
  notDispSelectEffect = true;
  for (Piece* p : whiteTurn ? piecePlayerList : pieceEnemyList) {
    if (p->isDead) continue;
    CheckMove(*p);
    CheckMoveAfter(*p);
    // No clearing is needed between pieces: a piece that fails this test has left no active marker
    // behind.
    if (CheckMoveOK()) {
      CreateMoveCheckList(nullptr);
      notDispSelectEffect = false;
      return false;
    }
  }
  CreateMoveCheckList(nullptr);
  notDispSelectEffect = false;
  return true;
}

void PieceManager::CheckDominance(bool clearMove) {
  // Square control only colours the picture; hypothetical play has none.
  if (hypothetical) return;
  // Without this rebuild the counts use the grid as the last caller left it, including any piece
  // it excluded.
  if (clearMove || Beginner) CreateMoveCheckList(nullptr);
  for (auto& row : dominanceEffectList)
    for (auto& d : row) d.ResetDominance();
  // In this mode CheckKing skips castling and CheckPawn skips en passant, as neither adds control
  // of a square.
  dominanceCheckMode = true;
  for (Piece* p : pieceList)
    if (!p->isDead) CheckMove(*p);
  dominanceCheckMode = false;
  for (auto& row : dominanceEffectList)
    for (auto& d : row) d.SetSprite();
  presenter->ShowDominance(dominanceEffectList);
}

// The markers stay in the grid after the call, and the view is given them unless play is
// hypothetical. The result runs rank by rank from y 0, and is empty when the piece cannot move.
std::vector<MG::Point> PieceManager::LegalDestinations(Piece& piece) {
  PieceMoveCheck(piece);
  std::vector<MG::Point> out;
  for (int y = 0; y < MassSize; ++y)
    for (int x = 0; x < MassSize; ++x)
      if (moveEffectList[y][x].active) out.emplace_back(x, y);
  return out;
}

void PieceManager::SyncMarkers() {
  if (!hypothetical) presenter->ShowMoveEffects(moveEffectList);
}
