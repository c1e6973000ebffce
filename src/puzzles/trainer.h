#pragma once
// The puzzle trainer without a screen: one puzzle played move by move (a wrong move, the hint's
// two steps, the solution played out), the player's puzzle rating (Glicko-2) and progress kept
// under keys of our own, the next puzzle chosen near the rating, and the daily puzzle.
#include <optional>
#include <string>
#include <vector>

#include "platform/store.h"
#include "puzzles/puzzle.h"
#include "records/glicko2.h"
#include "rules/position.h"

namespace puzzles {

// One puzzle being solved.
class PuzzleSession {
 public:
  enum class Answer { Correct, Solved, Wrong, NotYourTurn };
  explicit PuzzleSession(const Puzzle& puzzle);

  const Puzzle& GetPuzzle() const { return puzzle_; }
  const rules::Position& Current() const { return position_; }
  // The solver is to move and the puzzle is not over.
  bool SolverToMove() const { return !finished_ && ply_ % 2 == 0; }
  // The player's move. Correct: the defender's reply is next (Reply()); Solved: done; Wrong: the
  // puzzle counts as failed, the position stays for the refutation to be shown. Another mate
  // than the solution's, where the solution mates, is as good.
  Answer Try(rules::Move move);
  // The defender's reply after a correct move; plays it.
  std::optional<rules::Move> Reply();
  // The hint, asked once: the piece to move; asked again: also its square.
  void Hint();
  std::optional<rules::Square> HintFrom() const;
  std::optional<rules::Square> HintTo() const;
  int HintLevel() const { return hint_; }
  // Plays the rest of the line: the solver's and the defender's moves in order (each played).
  std::vector<rules::Move> PlaySolution();
  // The last move on the board (the opponent's before the first try).
  std::optional<rules::Move> LastMove() const { return last_; }

  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  bool UsedSolution() const { return solution_; }
  // The result for the rating: 1 solved cleanly, 0.5 with the hint, 0 failed or shown.
  double Score() const;

 private:
  const Puzzle& puzzle_;
  rules::Position position_;
  std::optional<rules::Move> last_;
  int ply_ = 0;
  int hint_ = 0;
  bool finished_ = false, failed_ = false, solution_ = false;
  bool hinted_ = false;  // the hint was asked at some move
};

// What the trainer keeps of the player.
struct PuzzleProgress {
  Glicko2Rating rating{800.0, 350.0, 0.06};  // a beginner's start
  int solved = 0;
  int failed = 0;
  int streak = 0;
  int bestStreak = 0;
  std::vector<int> history;                  // the rating after each result, the latest last
  std::vector<std::string> done;             // ids played, oldest first
  std::vector<std::pair<std::string, int>> solvedByTheme;
  std::string lastDaily;                     // the date "2027-01-03" of the last daily puzzle played
  // The puzzles' own ratings as the player's results moved them (by id); a puzzle not in it
  // keeps the rating it was shipped with.
  std::vector<std::pair<std::string, Glicko2Rating>> learned;
};

// A puzzle's rating as learned from the results, or as shipped.
Glicko2Rating PuzzleRating(const Puzzle& p, const PuzzleProgress& progress);

// Keys of our own beside the described ones.
PuzzleProgress LoadProgress(platform::KeyValueStore& store);
// The result of one puzzle, in one transaction: the player's rating against the puzzle's, and the
// puzzle's against the player's (a failure counts as the puzzle's win); false (nothing changed)
// when the store could not keep it.
bool RecordResult(platform::KeyValueStore& store, const Puzzle& p, double score, bool daily,
                  const std::string& date, PuzzleProgress& progress);

// The next puzzle: not played yet (or, once all are, the longest ago), of the theme when one is
// given, its rating (as learned) the nearest to the player's; `pick` (0..) chooses among the closest few.
const Puzzle* NextPuzzle(const std::vector<Puzzle>& set, const PuzzleProgress& progress, const std::string& theme,
                         int pick);
// The same puzzle for every player on a given date ("2027-01-03").
const Puzzle* DailyPuzzle(const std::vector<Puzzle>& set, const std::string& date);

}  // namespace puzzles
