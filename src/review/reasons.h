#pragma once
// Why a marked move was bad, worked out with the rules from the position, in terms a beginner
// knows: a piece left to be taken, a mate allowed or missed, a fork or a pin walked into, a
// promotion or a capture missed. The engine's numbers only pick the reply and the better move;
// what is said about them is checked on the board. Where no simple reason holds, only the
// better move is named. The words themselves are the text table's (common/review_text.h).
#include <string>

#include "chess/chess_types.h"
#include "rules/position.h"

enum class ReasonKind {
  None = 0,
  AllowsMate,        // the reply `reply` mates at once
  MissedMate,        // `better` mated at once
  HangingPiece,      // `piece` on `square` can be taken for free by `by` on `bySquare`
  Fork,              // after `reply`, `by` on `bySquare` attacks `piece` on `square` and `other` on `otherSquare`
  Pin,               // after `reply`, `piece` on `square` is pinned by `by` on `bySquare` to `other` on `otherSquare`
  AllowsForcedMate,  // the opponent can now force mate, starting with `reply`
  MissedPromotion,   // `better` promotes the pawn on `square`
  MissedCapture,     // `better` takes `piece` on `square` for free
  BetterMove,        // only: `better` was better
};

struct Reason {
  ReasonKind kind = ReasonKind::None;
  PieceType piece = PieceType::Max;
  rules::Square square = rules::NoSquare;
  PieceType by = PieceType::Max;
  rules::Square bySquare = rules::NoSquare;
  PieceType other = PieceType::Max;
  rules::Square otherSquare = rules::NoSquare;
  std::string reply;   // the opponent's answer in SAN
  std::string better;  // the better move in SAN
  bool operator==(const Reason&) const = default;
};

// Ordinary piece values in pawns (the king counts as priceless).
int PieceValue(PieceType t);

// The reason of `played` from `before`. `best` is the engine's move there (null when it had none)
// and `reply` its answer to the move played (null when none).
Reason ExplainMove(const rules::Position& before, rules::Move played, rules::Move best, rules::Move reply,
                   bool replyForcesMate);

// The squares the piece on `s` attacks (a slider up to and with the first piece in its way).
std::vector<rules::Square> AttacksFrom(const rules::Position& p, rules::Square s);
// Squares of the pieces of `white` that attack `s` (as attacks go: pins and checks aside).
std::vector<rules::Square> AttackersOf(const rules::Position& p, rules::Square s, bool white);
