#pragma once
// Small chess types shared by the game, the records and the screens.
#include <cstdint>

enum class PieceType : int { Pawn = 0, Rook = 1, Knight = 2, Bishop = 3, Queen = 4, King = 5, Max = 6 };

// Piece codes of a position (64 of them in the engine's square order) and of the engine board's
// squares: PieceType + 1 for a White piece, its negative for the Black one, 0 for an empty square.
enum PieceCode : int8_t {
  NO_PIECE = 0,
  W_PAWN = 1,
  W_ROOK = 2,
  W_KNIGHT = 3,
  W_BISHOP = 4,
  W_QUEEN = 5,
  W_KING = 6,
  B_PAWN = -W_PAWN,
  B_ROOK = -W_ROOK,
  B_KNIGHT = -W_KNIGHT,
  B_BISHOP = -W_BISHOP,
  B_QUEEN = -W_QUEEN,
  B_KING = -W_KING,
};
static_assert(W_KING == static_cast<int>(PieceType::King) + 1);

// Who plays whom; "Player" is the human side, "Engine" the computer.
enum class VSMode : int { PlayerVsPlayer = 0, PlayerVsEngine = 1, EngineVsPlayer = 2, EngineVsEngine = 3 };

// How a game ended; also the index of the result texts and the uploaded end reason.
enum class ResultType : int {
  Checkmate = 0,
  Resign = 1,
  Stalemate = 2,
  PowerLack = 3,
  ThreefoldRepetition = 4,
  Count50 = 5,
};

// Special moves counted per game and over the player's lifetime.
enum class SpecialMove : int { Enpassant = 0, Castling = 1, Promotion = 2, Stalemate = 3, Max = 4 };

// Lessons, as bit flags stored OR-ed together.
enum class BeginnerType : int {
  None = 0,
  PieveMove = 1,
  NormalRule = 2,
  Promotion = 4,
  Enpassant = 8,
  Castling = 16,
  Stalemate = 32,
  Clear = 64,
};
constexpr BeginnerType operator|(BeginnerType a, BeginnerType b) {
  return static_cast<BeginnerType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr BeginnerType operator&(BeginnerType a, BeginnerType b) {
  return static_cast<BeginnerType>(static_cast<int>(a) & static_cast<int>(b));
}

// Which lesson button the guide arrow points at.
enum class ArrowType : int { PieceMove = 0, NormalRule = 1, SpecialRule = 2, End = 3 };

// Names of the enumerators, as stored keys spell them.
constexpr const char* PieceTypeName(PieceType t) {
  switch (t) {
    case PieceType::Pawn: return "Pawn";
    case PieceType::Rook: return "Rook";
    case PieceType::Knight: return "Knight";
    case PieceType::Bishop: return "Bishop";
    case PieceType::Queen: return "Queen";
    case PieceType::King: return "King";
    case PieceType::Max: return "Max";
  }
  return "";
}
constexpr const char* SpecialMoveName(SpecialMove m) {
  switch (m) {
    case SpecialMove::Enpassant: return "Enpassant";
    case SpecialMove::Castling: return "Castling";
    case SpecialMove::Promotion: return "Promotion";
    case SpecialMove::Stalemate: return "Stalemate";
    case SpecialMove::Max: return "Max";
  }
  return "";
}
