#pragma once
// SAN text on its own, before it meets a position: taken apart for reading, and the pieces of it
// a writer needs. rules::Position reads and writes SAN by the rules of chess with it, the game
// screen by its own rules.
#include <optional>
#include <string>
#include <string_view>

#include "chess/chess_types.h"

namespace rules {

// "Nbd7": a knight from the b-file to d7; "exd6e.p.": a pawn from the e-file; "O-O-O".
struct SanText {
  bool castling = false;
  bool queenSide = false;
  PieceType piece = PieceType::Pawn;
  int fromX = -1, fromY = -1;  // the origin's file and rank where the text gives them
  int toX = 0, toY = 0;
  PieceType promotion = PieceType::Max;
};
// Leniently: spaces, check and mate signs, annotation marks, capture signs, dashes and "e.p." are
// passed over; "0-0" and "o-o" are castling; "e8Q", "e8=Q", "e8(Q)", "e8/Q", "e8q" promote. None
// when the text is no move at all.
std::optional<SanText> ParseSanText(std::string_view text);

// "R", "N", "B", "Q", "K"; "P" for a pawn.
char SanLetter(PieceType t);
// What names a piece's origin when others of its kind reach the same square: nothing, its file
// when no other shares it, else its rank when no other shares that, else the whole square.
std::string SanOrigin(int fromX, int fromY, bool others, bool sameFile, bool sameRank);

}  // namespace rules
