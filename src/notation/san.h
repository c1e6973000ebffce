#pragma once
// Standard algebraic notation (SAN) of the games the game keeps: a move written as "Nbd7",
// "exd6", "e8=Q", "O-O-O", "Qh4#", and such text read back into the move.
//
//   NotationBoard board;                        // the standard start (or odds / handicap)
//   SanRead r = board.Read("Nf3");              // lenient: e8Q, exd6e.p., 0-0, a missing + ...
//   if (r.move) { std::string san = board.San(*r.move); board.Play(*r.move); }
//
// The board is a rules::Position: the rules of chess, whatever the game screen is doing. The
// game screen's own position in SAN and FEN (by its own rules) is game/game_notation.h.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/position.h"
#include "rules/rule_move.h"

// A board that follows one game move by move by the rules of chess, and writes the game's own
// record as it goes: for the move list, PGN export and import, and the command line.
class NotationBoard {
 public:
  // `drop` and `handicap` as the game-setup choices (Drop 0..7, Handicap 0..2).
  explicit NotationBoard(int drop = 0, int handicap = 0);

  int Drop() const { return drop_; }
  int Handicap() const { return handicap_; }
  const rules::Position& Current() const { return line_.Current(); }
  const rules::History& Line() const { return line_; }
  // The game's own record of the moves played ("Pe2_Pe4 Pe7_Pe5").
  const std::string& Record() const { return record_; }
  bool WhiteToMove() const;
  // Half-moves played.
  int Plies() const;
  // White's opening moves in a row are not over yet: the Black turn after this move is skipped.
  bool NextBlackTurnSkipped() const;
  // Black turns skipped so far by the handicap.
  int SkippedTurns() const;
  // No move can follow: checkmate or stalemate.
  bool Ended() const;
  // What the rules of chess say of the position, repetition included: besides mate and
  // stalemate, a dead position (neither side can mate), fifty moves or a threefold repetition,
  // after which players may still play on (a claim, or a game from elsewhere that did).
  rules::Status Status() const { return line_.GetStatus(); }
  // The end reason (ResultType) of Status() once it is not Ongoing.
  int EndReason() const;

  std::vector<RuleMove> Legal() const;
  std::string San(const RuleMove& move) const;
  SanRead Read(std::string_view text) const;
  // Plays a legal move (an illegal one is not played).
  void Play(const RuleMove& move);
  // The move a token of the game's own record stands for, when it is legal here.
  std::optional<RuleMove> MoveOfToken(std::string_view token) const;
  std::string Fen() const;

 private:
  int drop_, handicap_;
  int handiTurn_ = 0;
  rules::History line_;
  std::string record_;
};

// One entry of a move list: "12." is `number`, and `halfMove` the index of the move in the record
// (-1 for a Black turn that a handicap start skips, shown as "--").
struct SanListItem {
  int number = 1;
  bool white = true;
  std::string san;
  int halfMove = -1;
};

// The SAN of every half-move of a growing record, for the move list. A record that only grew
// costs the new moves; any other change (a take-back, another game) starts afresh. It stops at a
// token the rules refuse (a damaged record) and shows the moves before it.
class SanMoveList {
 public:
  const std::vector<SanListItem>& Update(std::string_view record, int drop, int handicap);
  const std::vector<SanListItem>& Items() const { return items_; }

 private:
  std::string record_;
  int drop_ = -1, handicap_ = -1;
  int tokens_ = 0;
  bool broken_ = false;
  std::unique_ptr<NotationBoard> board_;
  std::vector<SanListItem> items_;
};
