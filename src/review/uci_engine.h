#pragma once
// Stockfish (or any UCI engine) as the review's judge: one position at a time at a fixed node
// budget, on one thread, so a review gives the same marks on every machine. Stepped once per
// frame; it never waits. An engine that dies, stays silent past a time limit or answers what is
// no UCI ends the analysis with a problem text; the caller shows it and the game goes on.
//
//   UciEngine e(starter->Start(), {});
//   e.Analyse(fen);
//   ... every frame: e.Step(now); if (auto r = e.TakeResult()) use r->score, r->bestMove;
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine_channel.h"

// An engine's score from the side to move's view: centipawns, or mate in `value` moves (negative:
// the side to move is mated; 0: it is mated now).
struct EngineScore {
  bool mate = false;
  int value = 0;
  bool operator==(const EngineScore&) const = default;
};

struct PositionAnalysis {
  EngineScore score;
  std::string bestMove;  // long algebraic ("e2e4", "e7e8q"); empty when the side to move has none
  std::vector<std::string> pv;
  int depth = 0;
};

// Reads "info ... score cp 31 ... pv e2e4 e7e5" into `into`; false when the line carries no score.
bool ReadInfoLine(std::string_view line, PositionAnalysis& into);
// "e2e4", "e7e8q": the shape of a long algebraic move.
bool LooksLikeUciMove(std::string_view text);

class UciEngine {
 public:
  struct Options {
    long nodes = 120000;          // per position
    int hashMegabytes = 16;
    double startSeconds = 20.0;   // for "uciok" and "readyok"
    double searchSeconds = 60.0;  // for one position's "bestmove"
    int maxStrayLines = 500;      // lines that are no UCI answer before the engine counts as broken
  };

  UciEngine(std::unique_ptr<platform::EngineChannel> channel, Options options);
  ~UciEngine();
  UciEngine(const UciEngine&) = delete;
  UciEngine& operator=(const UciEngine&) = delete;

  // Starts the search of a FEN position; only when Idle().
  void Analyse(const std::string& fen);
  // Moves the conversation on; `now` is steady seconds (platform::CurrentClock().SteadySeconds()).
  void Step(double now);
  // Ready for a position (after the handshake) and not searching.
  bool Idle() const { return state_ == State::Idle && !result_; }
  bool Failed() const { return state_ == State::Failed; }
  // Why the analysis ended, in English; empty unless Failed().
  const std::string& Problem() const { return problem_; }
  std::optional<PositionAnalysis> TakeResult();
  // The name the engine gave ("Stockfish 16"), once known.
  const std::string& Name() const { return name_; }

 private:
  enum class State { Handshake, Readying, Idle, Searching, Failed };
  void Fail(std::string why);
  void Line(const std::string& line, double now);
  void Stray(const std::string& line);

  std::unique_ptr<platform::EngineChannel> channel_;
  Options options_;
  State state_ = State::Handshake;
  double deadline_ = -1.0;  // set at the first Step of a wait
  int stray_ = 0;
  std::string problem_, name_;
  PositionAnalysis current_;
  bool haveScore_ = false;
  std::optional<PositionAnalysis> result_;
};
