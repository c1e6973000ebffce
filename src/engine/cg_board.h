#pragma once
// The engine's own board: 64 piece codes, the stack of moves applied to it, and the counters that
// castling rights and the side to move follow from. The game keeps one in step with play through
// `move` and `revert`; the search pushes and pops hypothetical moves on the same object and always
// leaves it as it found it.
//
// Piece codes: 0 empty; White pawn 1, rook 2, knight 3, bishop 4, queen 5, king 6 (PieceType + 1);
// a Black piece is the negative of the White code.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "chess/chess_types.h"
#include "engine/cg_move.h"
#include "engine/cg_move_set.h"

class cgBoard {
 public:
  using Squares = std::array<int8_t, 64>;

  static constexpr Squares defaultStartPosition = {
      -2, -3, -4, -5, -6, -4, -3, -2,  //
      -1, -1, -1, -1, -1, -1, -1, -1,  //
      0,  0,  0,  0,  0,  0,  0,  0,   //
      0,  0,  0,  0,  0,  0,  0,  0,   //
      0,  0,  0,  0,  0,  0,  0,  0,   //
      0,  0,  0,  0,  0,  0,  0,  0,   //
      1,  1,  1,  1,  1,  1,  1,  1,   //
      2,  3,  4,  5,  6,  4,  3,  2,
  };

  Squares squares{};
  // Every move applied and not yet reverted, oldest first. `move` records on the stacked copy
  // what it captured and whether it promoted; `revert` reads it back from there.
  std::vector<cgSimpleMove> moves;
  bool whiteHasCastled = false;
  bool blackHasCastled = false;
  // Written only by legal move generation; meaningful until its next call.
  uint8_t _enPassantSquare = cgGlobal::NoSquare;
  uint8_t _enPassantCapturesOn = cgGlobal::NoSquare;
  bool _whiteTurnToMove = true;
  // Stacked moves that left the piece on its destination: a rook that started on its corner,
  // or the king. Wider than a byte so that a long game cannot wrap them back to "never moved".
  uint16_t _whiteARookMoves = 0;
  uint16_t _whiteHRookMoves = 0;
  uint16_t _blackARookMoves = 0;
  uint16_t _blackHRookMoves = 0;
  uint16_t _whiteKingMoves = 0;
  uint16_t _blackKingMoves = 0;
  // Handicap opening length: the turn passes only once the stack holds at least this many moves,
  // and no capture is generated before that.
  int handiTurn = 0;

  // The standard start position.
  cgBoard();
  // A board on the given position (copied).
  explicit cgBoard(const Squares& positions);

  // The move sets of every kind and square, built on first use and shared by all boards.
  static const cgMoveSetTable& allHypotheticalMoves();

  // Applies a move and pushes it; `pieceType` is the promotion choice (a queen when absent).
  // Returns the stacked copy, which holds what the move captured and whether it promoted.
  const cgSimpleMove& move(const cgSimpleMove& m, std::optional<PieceType> pieceType = std::nullopt);
  // Pops and undoes the last move; nothing on an empty stack.
  void revert();

  bool longCastlingRights(bool white) const;
  bool shortCastlingRights(bool white) const;
  bool whiteTurnToMove() const { return _whiteTurnToMove; }

  // Material, piece-square bonuses and castling terms, from White's point of view.
  int Evaluate() const;

  // The side's candidate moves, highest positional value first; never empty (the null move when
  // nothing is allowed). Leaves a king step along a slider's line to verifyLegality.
  cgMoveList findLegalMoves(bool asWhite);
  // findLegalMoves without the moves verifyLegality rejects, and without an en passant capture
  // that leaves the mover's king attacked; empty when the side has no move.
  cgMoveList findStrictLegalMoves(bool asWhite);
  // False for the null move and for a king move onto a square the opponent could then move to.
  bool verifyLegality(const cgSimpleMove& testMove);
  // Some move of the other side lands on a king.
  bool isChecked(bool asWhite);
  // The list entries one move set gives in the current position.
  cgMoveList removeIllegalMoves(const cgMoveSet& moveSet, bool isEnemy) const;
  void removeIllegalMoves(const cgMoveSet& moveSet, bool isEnemy, cgMoveList& out) const;

  // The checker's square and, for a slider, the squares between it and `forMove.to`.
  std::vector<uint8_t> _getBlockAttackSquares(const cgSimpleMove& forMove) const;
  // Squares of the ray holding `to`, strictly between the piece and `to`.
  static std::vector<uint8_t> _getRayIn(const cgMoveSet& mset, uint8_t to);
  // The ray holding `includesIndex`, from the piece outward; empty when there is none.
  static std::vector<uint8_t> _getFullRayFor(const cgMoveSet& set, uint8_t includesIndex);
  // Must not be asked for an empty square.
  static const cgMoveSet& _findMoveSetFor(int piece, int indexPosition) {
    return allHypotheticalMoves().For(piece, indexPosition);
  }

  // Whether a piece of the given colour attacks `square` (raw attack, pins ignored).
  bool IsSquareAttacked(uint8_t square, bool byWhite) const;

 private:
  void InitCommon();
};
