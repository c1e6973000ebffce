#pragma once
// The puzzle trainer's screen: the position from the solver's side with the opponent's last move,
// the player's moves by touch, drag or keyboard, a wrong move answered on the board with its
// reason, the hint (the piece, then its square), the solution played out, the rating and streak,
// a theme filter and the daily puzzle.
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "puzzles/trainer.h"
#include "view/state_board.h"

class PuzzleScreen : public platform::ComponentOf<PuzzleScreen> {
 public:
  void Update() override;
  // The next puzzle near the player's rating (of the chosen theme).
  void Next();
  // The same puzzle for every player today.
  void Daily();
  void Hint();
  void ShowSolution();
  // The next theme of the filter ("" all themes).
  void CycleTheme();
  void TapSquare(rules::Square s);
  // A piece dragged from `from` and let go over `to` (NoSquare: off the board).
  void Drop(rules::Square from, rules::Square to);
  // The move typed in ("e2e4", "Nf3", "exd6"), as Enter plays it; false, with the reason said,
  // when it can not be played.
  bool SubmitEntry();
  const std::string& Entry() const { return entry_; }

  const puzzles::PuzzleSession* Session() const { return session_ ? &*session_ : nullptr; }
  const puzzles::PuzzleProgress& Progress() const { return progress_; }
  const std::string& Theme() const { return theme_; }

  // Widgets (set by the builder).
  StateBoard* board = nullptr;
  platform::Text* status = nullptr;
  platform::Text* rating = nullptr;
  platform::Text* themeText = nullptr;
  platform::Node* hintButton = nullptr;
  platform::Node* solutionButton = nullptr;
  platform::Node* nextButton = nullptr;
  platform::Node* entryBox = nullptr;  // the move being typed, in the rating line's place
  platform::Text* entryText = nullptr;

  std::vector<puzzles::Puzzle> set;

 private:
  void Start(const puzzles::Puzzle& p, bool daily);
  void Finish();
  // The player's move, however it was made.
  void Play(rules::Move move);
  // What a wrong move is told: the reason a beginner knows where one holds, else the reply.
  std::string WrongMoveText(const rules::Position& before, rules::Move played, rules::Move expected) const;
  void Keys();
  void ShowEntry();
  rules::Move Expected() const;
  void Draw();
  void Say(const std::string& text) {
    if (status) status->text = text;
  }
  // The defender's answer to a wrong move: a mate if there is one, else the richest capture.
  std::optional<rules::Move> Refutation(const rules::Position& p) const;

  puzzles::PuzzleProgress progress_;
  std::optional<puzzles::PuzzleSession> session_;
  const puzzles::Puzzle* puzzle_ = nullptr;
  bool daily_ = false;
  bool recorded_ = false;
  std::string theme_;
  int picks_ = 0;
  rules::Square selected_ = rules::NoSquare;
  int replyIn_ = -1;  // frames until the defender's reply is played
  std::vector<rules::Move> toShow_;  // the solution's moves still to play out, one every few frames
  int showIn_ = -1;
  std::optional<rules::Move> refutation_;
  rules::Position shown_;
  std::string entry_;
  bool entryFailed_ = false;
  std::string entryDetail_;
};

void RegisterPuzzleScreen();
