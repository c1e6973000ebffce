#include "engine/cg_board.h"

#include "engine/cg_value_modifiers.h"

namespace {
// Long enough for a long game plus a deep search without growing.
constexpr size_t kStackReserve = 512;

// The counters of rooks and kings that have left their home squares (castling rights): a move
// of `piece` from `from` adds `delta` (1 by move, -1 by revert).
void CountHomeMove(cgBoard& b, int8_t piece, uint8_t from, int delta) {
  if (piece == B_ROOK && from == SQ_A8)
    b._blackARookMoves = static_cast<uint16_t>(b._blackARookMoves + delta);
  else if (piece == B_ROOK && from == SQ_H8)
    b._blackHRookMoves = static_cast<uint16_t>(b._blackHRookMoves + delta);
  else if (piece == W_ROOK && from == SQ_A1)
    b._whiteARookMoves = static_cast<uint16_t>(b._whiteARookMoves + delta);
  else if (piece == W_ROOK && from == SQ_H1)
    b._whiteHRookMoves = static_cast<uint16_t>(b._whiteHRookMoves + delta);
  if (piece == W_KING) b._whiteKingMoves = static_cast<uint16_t>(b._whiteKingMoves + delta);
  if (piece == B_KING) b._blackKingMoves = static_cast<uint16_t>(b._blackKingMoves + delta);
}
}  // namespace

cgBoard::cgBoard() : squares(defaultStartPosition) { InitCommon(); }

cgBoard::cgBoard(const Squares& positions) : squares(positions) { InitCommon(); }

void cgBoard::InitCommon() {
  allHypotheticalMoves();
  moves.reserve(kStackReserve);
}

const cgMoveSetTable& cgBoard::allHypotheticalMoves() {
  static const cgMoveSetTable table;
  return table;
}

const cgSimpleMove& cgBoard::move(const cgSimpleMove& in, std::optional<PieceType> pieceType) {
  moves.push_back(in);
  cgSimpleMove& m = moves.back();
  if (m.to == cgGlobal::NoSquare) return m;  // a pass: nothing changes, not even the turn

  m.queened = false;
  m.capturedType = squares[m.to];
  squares[m.to] = squares[m.from];
  squares[m.from] = 0;

  // A pawn becomes a rook, knight, bishop or queen; anything else asked for gives a queen.
  int8_t promoted = W_QUEEN;
  if (pieceType && *pieceType >= PieceType::Rook && *pieceType <= PieceType::Queen)
    promoted = static_cast<int8_t>(static_cast<int>(*pieceType) + 1);
  if (m.to <= SQ_H8 && squares[m.to] == W_PAWN) {
    m.queened = true;
    squares[m.to] = promoted;
  } else if (m.to >= SQ_A1 && squares[m.to] == B_PAWN) {
    m.queened = true;
    squares[m.to] = static_cast<int8_t>(-promoted);
  }

  if (m.IsCastling()) {
    squares[m.secondTo] = squares[m.secondFrom];
    squares[m.secondFrom] = 0;
    // The king's colour says who castled (the same as the side to move in every real game).
    if (squares[m.to] > 0)
      whiteHasCastled = true;
    else
      blackHasCastled = true;
  } else if (m.IsEnPassant()) {
    m.capturedType = squares[m.attackingSquare];
    squares[m.attackingSquare] = 0;
  }

  CountHomeMove(*this, squares[m.to], m.from, 1);

  if (handiTurn <= static_cast<int>(moves.size())) _whiteTurnToMove = !_whiteTurnToMove;
  return m;
}

void cgBoard::revert() {
  if (moves.empty()) return;
  const cgSimpleMove m = moves.back();
  if (m.to == cgGlobal::NoSquare) {
    moves.pop_back();
    return;
  }

  squares[m.from] = squares[m.to];
  if (m.IsEnPassant()) {
    squares[m.attackingSquare] = m.capturedType;
    squares[m.to] = 0;
  } else {
    squares[m.to] = m.capturedType;
  }
  // The promoting pawn's colour follows from the half of the board it came from.
  if (m.queened) squares[m.from] = m.from > 30 ? B_PAWN : W_PAWN;

  const int8_t piece = squares[m.from];
  CountHomeMove(*this, piece, m.from, -1);

  if (m.IsCastling()) {
    squares[m.secondFrom] = squares[m.secondTo];
    squares[m.secondTo] = 0;
    if (piece > 0)
      whiteHasCastled = false;
    else
      blackHasCastled = false;
  }

  const int sizeBefore = static_cast<int>(moves.size());
  moves.pop_back();
  if (handiTurn <= sizeBefore) _whiteTurnToMove = !_whiteTurnToMove;
}

bool cgBoard::longCastlingRights(bool white) const {
  return white ? (_whiteKingMoves == 0 && _whiteARookMoves == 0 && !whiteHasCastled)
               : (_blackKingMoves == 0 && _blackARookMoves == 0 && !blackHasCastled);
}

bool cgBoard::shortCastlingRights(bool white) const {
  return white ? (_whiteKingMoves == 0 && _whiteHRookMoves == 0 && !whiteHasCastled)
               : (_blackKingMoves == 0 && _blackHRookMoves == 0 && !blackHasCastled);
}

namespace {
// Material plus square entry for every piece code (-6..6, offset by 6) and square, signed for the
// piece's colour, so that scoring a position is one lookup per square.
struct PieceSquareScores {
  std::array<std::array<int, 64>, 13> score{};
  PieceSquareScores() {
    using V = cgValueModifiers;
    for (int i = 0; i < 64; ++i) {
      const int amounts[7] = {0,
                              V::Value_Pawn + V::Positions_Pawn[i],
                              V::Value_Rook + V::Positions_Rook[i],
                              V::Value_Knight + V::Positions_Knight[i],
                              V::Value_Bishop + V::Positions_Bishop[i],
                              V::Value_Queen,
                              V::Value_King};
      for (int code = 1; code <= 6; ++code) {
        score[6 + code][i] = amounts[code];
        score[6 - code][i] = -amounts[code];
      }
    }
  }
};
const PieceSquareScores kScores;
}  // namespace

int cgBoard::Evaluate() const {
  using V = cgValueModifiers;
  int v = 0;
  for (int i = 0; i < 64; ++i) v += kScores.score[6 + squares[i]][i];
  if (_whiteKingMoves == 0 && _whiteARookMoves == 0 && !whiteHasCastled) v += V::Value_CastlingLongRights;
  if (_blackKingMoves == 0 && _blackARookMoves == 0 && !blackHasCastled) v -= V::Value_CastlingLongRights;
  if (_whiteKingMoves == 0 && _whiteHRookMoves == 0 && !whiteHasCastled) v += V::Value_CastlingShortRights;
  if (_blackKingMoves == 0 && _blackHRookMoves == 0 && !blackHasCastled) v -= V::Value_CastlingShortRights;
  if (blackHasCastled) v -= V::Value_Castle;
  if (whiteHasCastled) v += V::Value_Castle;
  return v;
}
