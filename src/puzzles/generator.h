#pragma once
// Makes puzzles from games it plays: the game's own gentle and plain levels against Stockfish held
// to a few nodes, so that the mistakes are a beginner's. After a move that throws the game away,
// Stockfish (two best lines, a fixed node budget, its table cleared before every position) must
// find one move that wins clearly, a mate or at least a minor piece, while every other move does
// not; the defender's replies are its best. The same seed gives the same puzzles.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine_channel.h"
#include "puzzles/puzzle.h"
#include "rules/position.h"

namespace puzzles {

// A score from the side to move's view.
struct LineScore {
  bool mate = false;
  int value = 0;  // centipawns, or moves to mate (negative: being mated)
  // Comparable across kinds: a mate in n is worth more than any centipawn score.
  int Rank() const { return mate ? (value > 0 ? 100000 - value : -100000 - value) : value; }
};
struct EngineLine {
  LineScore score;
  std::vector<std::string> pv;  // UCI
};

// Stockfish over a channel, one position at a time, waiting for each answer (the generator and
// the checks are tools, not the game's frame loop).
class EngineSession {
 public:
  explicit EngineSession(std::unique_ptr<platform::EngineChannel> channel, double timeoutSeconds = 120.0);
  // False with Problem() when the engine did not answer as UCI asks.
  bool Ready();
  // The `lines` best lines of a position at `nodes`, best first; none when the engine failed.
  std::optional<std::vector<EngineLine>> Analyse(const std::string& fen, long nodes, int lines);
  // The engine's move at `nodes` ("" when it has none); none when the engine failed.
  std::optional<std::string> Best(const std::string& fen, long nodes);
  const std::string& Problem() const { return problem_; }

 private:
  bool WaitFor(std::string_view prefix, std::vector<std::string>* seen);
  std::unique_ptr<platform::EngineChannel> channel_;
  double timeout_;
  int multiPv_ = 1;
  std::string problem_;
};

struct GenerateOptions {
  uint64_t seed = 1;
  int firstGame = 0;
  int games = 10;
  long screenNodes = 20000;   // every position of a game
  long checkNodes = 400000;   // a candidate and its line
  int maxPlies = 160;
  std::function<void(int game, size_t found)> progress;
};

// The puzzles of games firstGame .. firstGame + games - 1, in game order; their ids are
// "<seed>-<game>-<ply>". Each game is made on its own, so a run split into parts gives the same
// puzzles; a position two games reach is left for the caller to drop. None with `problem` set
// when the engine failed.
std::optional<std::vector<Puzzle>> Generate(EngineSession& engine, const GenerateOptions& options,
                                            std::string* problem);

// Whether a puzzle holds for the engine: its first move is the engine's choice and wins by the
// puzzle's margin (a mate for a mate theme, else at least a minor piece), and the second best
// move does not. `why` says what failed.
bool Confirm(EngineSession& engine, const Puzzle& p, long nodes, std::string* why);

// A first rating from the solution's length, its kind and the engine's margin.
int FirstRating(const Puzzle& p, const LineScore& best, const LineScore& second);

}  // namespace puzzles
