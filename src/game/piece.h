#pragma once
// One piece of the game layer, the occupancy grid cell and the two marker grids the rules use.
#include <array>
#include <cstdint>
#include <string>

#include "chess/chess_types.h"

class BoardPresenter;

constexpr int MassSize = 8;

// Engine square of a board square: a8 = 0, h8 = 7, a1 = 56, h1 = 63.
constexpr uint8_t AIIndexOf(int x, int y) { return static_cast<uint8_t>(x - 8 * y + 56); }

// What a move changes on a piece, as one value: a snapshot of the game keeps one per piece.
struct PieceState {
  PieceType pieceType = PieceType::Pawn;
  bool isPlayer = true;  // White
  int x = 0;
  int y = 0;
  int moveCount = 0;  // 0: never moved (castling, the pawn's double step)
  bool isDead = false;
  bool isPawn = false;  // was ever a pawn; stays after promotion

  bool operator==(const PieceState&) const = default;
};

class Piece : public PieceState {
 public:
  // Creation order on the board; the view keys its nodes by it.
  int id = 0;
  std::string name;          // the node name, e.g. Player_Knight_X1_Y0
  bool selectShown = false;  // white selection ring
  bool greenShown = false;   // green ring: can be taken en passant / can castle
  bool modelShown = true;    // debug removal hides only the model

  explicit Piece(BoardPresenter* presenter = nullptr) : presenter_(presenter) {}

  uint8_t AIIndex() const { return AIIndexOf(x, y); }

  void Initialize(PieceType type, bool player, int px, int py);
  void ChangeIsDead(bool dead);
  void ChangeIsDeadDebug(bool dead);
  void SetSelectEffect(bool disp);
  void SetEnpassantEffect(bool kingCheck);
  void ChangeDimension(bool mode2D);

 private:
  BoardPresenter* presenter_;
};

// What the rules see on one square.
struct MoveCheck {
  bool pieceExist = false;
  bool isPlayer = false;
  PieceType pieceType = PieceType::Pawn;
  Piece* piece = nullptr;

  bool operator==(const MoveCheck&) const = default;
};

// Destination marker of one square. Active means a legal (or candidate) destination.
struct MoveEffect {
  bool active = false;
  int x = 0;
  int y = 0;
  bool enpassantPlace = false;
  bool castlingNG = false;
  bool castlingPlace = false;
  // How the view draws it: a capture, and a move onto a square the opponent controls.
  bool attack = false;
  bool danger = false;

  uint8_t AIIndex() const { return AIIndexOf(x, y); }

  // Each does nothing at all when kingCheck (the silent walk of a check test) is set.
  void SetMoveSprite(bool kingCheck, bool moveDominance) {
    if (kingCheck) return;
    active = true, attack = false, danger = moveDominance, enpassantPlace = false, castlingPlace = false;
  }
  void SetAttackSprite(bool kingCheck) {
    if (kingCheck) return;
    active = true, attack = true, danger = false, enpassantPlace = false, castlingPlace = false;
  }
  void SetEnpassantSprite(bool kingCheck) {
    if (kingCheck) return;
    active = true, attack = false, danger = false, enpassantPlace = true, castlingPlace = false;
  }
  void SetCastlingSprite(bool kingCheck) {
    if (kingCheck) return;
    active = true, attack = false, danger = false, castlingPlace = true, enpassantPlace = false;
  }
  void SetFalseSprite(bool kingCheck) {
    if (kingCheck) return;
    active = false;
  }
};

// Square control of one square for the overlay.
struct DominanceEffect {
  int x = 0;
  int y = 0;
  int playerDominance = 0;
  int enemyDominance = 0;
  bool playerPawnAttack = false;
  bool enemyPawnAttack = false;
  int spriteIndex = -1;

  void ResetDominance() {
    playerDominance = enemyDominance = 0;
    playerPawnAttack = enemyPawnAttack = false;
  }
  void AddDominance(bool player, bool dominanceCheckMode, bool pawnAttack) {
    if (!dominanceCheckMode) return;
    if (player) {
      ++playerDominance;
      if (pawnAttack) playerPawnAttack = true;
    } else {
      ++enemyDominance;
      if (pawnAttack) enemyPawnAttack = true;
    }
  }
  // Picks the picture from the two counts; -1 hides the marker.
  void SetSprite();
  // The side opposite to `player` controls the square.
  bool CheckDominace(bool player) const { return player ? enemyDominance >= 1 : playerDominance >= 1; }
  // ... and a pawn is among its controllers (the en passant danger of a double step).
  bool CheckDominancePawn(bool player) const {
    return CheckDominace(player) && (player ? enemyPawnAttack : playerPawnAttack);
  }
};

template <class T>
using BoardGrid = std::array<std::array<T, MassSize>, MassSize>;  // indexed [y][x]
