#pragma once
// SAN and FEN of the game screen's own position, by the controller's rules (a typed move, the
// move list's "Copy FEN", the command line's `d`), and the controller's position as a
// rules::Position for everything that checks it by the rules of chess.
#include <memory>
#include <string>
#include <string_view>

#include "rules/position.h"
#include "rules/rule_move.h"

class PieceManager;
class cgBoard;

// SAN of a legal move in pm's position, with "+" or "#". The position is left as it was.
std::string WriteSan(PieceManager& pm, const RuleMove& move);
// Reads a SAN text against pm's position (the side to move). The position is not changed.
SanRead ReadSan(PieceManager& pm, std::string_view text);

// The position as FEN: pieces, side to move, castling rights, the en passant square after a
// double step, the fifty-move counter and the move number, which counts the Black turns a
// handicap start has passed over so far, as PGN numbers them.
std::string FenOf(const PieceManager& pm);

// The controller's position: its live pieces, the side to move, the rights of unmoved kings and
// rooks, the en passant square, count50, the move number and White's handicap moves still to make.
rules::Position PositionOf(const PieceManager& pm);

// Puts a position on the controller and its engine board as if the game had reached it (no
// record, nothing played yet): the pieces, the side to move, castling rights as moved or unmoved
// kings and rooks, the en passant chance as the double step just played on the engine board,
// count50. False, and nothing changed, when the game cannot hold it: more pieces than the game's
// 32, or White part-way through a handicap start's moves.
bool SetUpPosition(PieceManager& pm, const rules::Position& p);
// The computer's own board in that position, as SetUpPosition leaves it.
std::unique_ptr<cgBoard> EngineBoardOf(const rules::Position& p);
