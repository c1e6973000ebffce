#pragma once
// Standard algebraic notation (SAN) over the game's own rules: a move of the game written as
// "Nbd7", "exd6", "e8=Q", "O-O-O", "Qh4#", and such text read back into the game's move.
//
//   NotationBoard board;                        // the standard start (or odds / handicap)
//   SanRead r = board.Read("Nf3");              // lenient: e8Q, exd6e.p., 0-0, a missing + ...
//   if (r.move) { std::string san = board.San(*r.move); board.Play(*r.move); }
//
// For a live game, ReadSan(pm, text) and WriteSan(pm, move) work on the game screen's own
// controller; they leave its position as it was.
//
// The legal moves, check and mate all come from the game controller's rules (LegalRuleMoves and
// a hypothetical move), so notation never disagrees with what a touch may play.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rule_moves.h"

class PieceManager;

// What reading a SAN text gave: the move, or why there is none.
struct SanRead {
  enum class Error { None = 0, Malformed, NoSuchMove, Ambiguous, NeedsPromotion };
  std::optional<RuleMove> move;
  Error error = Error::None;
  // For Ambiguous: the SAN of the moves the text could mean.
  std::vector<std::string> candidates;
};

// SAN of a legal move in pm's position, with "+" or "#". The position is left as it was.
std::string WriteSan(PieceManager& pm, const RuleMove& move);
// Reads a SAN text against pm's position (the side to move). The position is not changed.
SanRead ReadSan(PieceManager& pm, std::string_view text);

// The position as FEN: pieces, side to move, castling rights, the en passant square after a
// double step, the fifty-move counter and the move number, which counts the Black turns a
// handicap start has passed over so far, as PGN numbers them.
std::string FenOf(const PieceManager& pm);

// A quiet board of the game's rules that follows one game move by move: for the move list, PGN
// export and import. It owns a controller of its own that never shows, stores or uploads
// anything, and that plays by the ordinary rules whatever the game screen is doing.
class NotationBoard {
 public:
  // `drop` and `handicap` as the game-setup choices (Drop 0..7, Handicap 0..2).
  explicit NotationBoard(int drop = 0, int handicap = 0);
  ~NotationBoard();
  NotationBoard(const NotationBoard&) = delete;
  NotationBoard& operator=(const NotationBoard&) = delete;

  int Drop() const { return drop_; }
  int Handicap() const { return handicap_; }
  PieceManager& Position() { return *pm_; }
  const PieceManager& Position() const { return *pm_; }
  bool WhiteToMove() const;
  // Half-moves played.
  int Plies() const;
  // White's opening moves in a row are not over yet: the Black turn after this move is skipped.
  bool NextBlackTurnSkipped() const;
  // Black turns skipped so far by the handicap.
  int SkippedTurns() const;
  // The rules ended the game (checkmate, stalemate, lack of material, repetition, fifty moves).
  bool Ended() const;
  // The end reason (ResultType) once Ended().
  int EndReason() const;

  std::vector<RuleMove> Legal();
  std::string San(const RuleMove& move);
  SanRead Read(std::string_view text);
  void Play(const RuleMove& move);
  // The move a token of the game's own record stands for, when it is legal here.
  std::optional<RuleMove> MoveOfToken(std::string_view token);
  std::string Fen() const;

 private:
  int drop_, handicap_;
  std::unique_ptr<PieceManager> pm_;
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
