#pragma once
// The review of one game: every position analysed by the engine, one after the other, and each
// half-move judged as soon as the positions on both sides of it are known, so the first moves can
// be looked at while the rest is still running. Stepped once per frame; it never waits.
//
//   GameReview review(ReviewGameOf(pgnGame), platform::CurrentEngineStarter());
//   ... every frame: review.Step(); draw review.Progress(), review.Moves();
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine_channel.h"
#include "review/judgement.h"
#include "review/reasons.h"
#include "rules/position.h"

// One half-move of the game to review.
struct ReviewPly {
  rules::Position before;
  rules::Move move;
  std::string san;
};

struct ReviewGame {
  rules::Position start;
  std::vector<ReviewPly> plies;
  // The position after the last move.
  rules::Position Final() const { return plies.empty() ? start : plies.back().before.Play(plies.back().move); }
};

// A game given as its start and long algebraic moves; none when a move is not legal.
std::optional<ReviewGame> ReviewGameOfMoves(const rules::Position& start, const std::vector<std::string>& uci);
// A game of the game's own record (saved slots, the log, PGN read in) from the setup's start;
// none when the record does not replay.
std::optional<ReviewGame> ReviewGameOfRecord(std::string_view record, int drop, int handicap);

// A half-move as the review shows it.
struct ReviewedMove {
  JudgedMove judged;
  std::string bestSan;  // the engine's move in SAN ("" when it played it or there was none)
  Reason reason;        // for a marked move
};

class GameReview {
 public:
  enum class State { Running, Done, Failed };

  GameReview(ReviewGame game, platform::EngineStarter* starter, UciEngine::Options options = {});
  // With the analyses of the first positions already known (stored); the engine runs only for
  // the rest, and not at all when they cover the game. Known analyses that do not fit the game
  // are dropped and the engine runs from the start.
  GameReview(ReviewGame game, std::vector<PositionAnalysis> known, platform::EngineStarter* starter = nullptr,
             UciEngine::Options options = {});
  // Whether every position came from the known analyses.
  bool FromStore() const { return fromStore_; }
  ~GameReview();
  GameReview(const GameReview&) = delete;
  GameReview& operator=(const GameReview&) = delete;

  // One frame's share of the work: reads what the engine wrote, starts the next position.
  void Step();
  State GetState() const { return state_; }
  // Why it failed, in English for the log; the screen shows its own text.
  const std::string& Problem() const { return problem_; }
  bool NoEngine() const { return noEngine_; }
  // 0..1: the positions analysed of all.
  double Progress() const;
  const ReviewGame& Game() const { return game_; }
  // The half-moves judged so far, from the first.
  const std::vector<ReviewedMove>& Moves() const { return moves_; }
  const std::vector<PositionAnalysis>& Positions() const { return positions_; }
  SideAccuracy Accuracy() const;

 private:
  void Accept(PositionAnalysis a);

  ReviewGame game_;
  std::unique_ptr<UciEngine> engine_;
  State state_ = State::Running;
  bool noEngine_ = false;
  bool asked_ = false;
  bool fromStore_ = false;
  std::string problem_;
  std::vector<PositionAnalysis> positions_;
  std::vector<ReviewedMove> moves_;
};
