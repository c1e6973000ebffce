#pragma once
// The review screen: a finished game judged by the analysis engine while the player looks at it.
// The board with the move played and the better move as arrows, an evaluation graph (a tap goes
// to that move), the move list with its marks, the reason in a beginner's words, each side's
// accuracy, and "Try again" from the position before a marked move. The engine is stepped once
// per frame; nothing waits on it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/ui/ui.h"
#include "review/game_review.h"
#include "review/review_request.h"
#include "view/state_board.h"

// Opens the review screen on `request` (through the screen fade).
void OpenReview(ReviewRequest request);

class ReviewScreen : public platform::ComponentOf<ReviewScreen> {
 public:
  struct ListItem {
    platform::Node* node = nullptr;
    platform::Text* text = nullptr;
  };

  // Moves on the review and brings the widgets up to date.
  void Update() override;
  // Shows the position after half-move `ply` (-1: the start).
  void Go(int ply);
  void Step(int delta) { Go(shown_ + delta); }
  // Try again: the position before the shown move, waiting for the player's move.
  void TryAgain();
  // A tap on a square (x, y) of the board in White's coordinates.
  void TapSquare(int x, int y);

  int Shown() const { return shown_; }
  bool Trying() const { return trying_; }
  const GameReview* Review() const { return review_.get(); }

  // Widgets (set by the builder).
  StateBoard* board = nullptr;
  platform::Node* graph = nullptr;
  std::vector<platform::Node*> bars;
  platform::Node* cursor = nullptr;
  platform::Image* progressFill = nullptr;
  platform::Node* progressBar = nullptr;
  platform::Text* moveText = nullptr;
  platform::Text* reasonText = nullptr;
  platform::Text* accuracyText = nullptr;
  static constexpr float RowHeight = 44;
  platform::Node* listContent = nullptr;
  platform::ScrollRect* listScroll = nullptr;
  std::vector<float> rowOfPly;
  std::vector<ListItem> listItems;
  platform::Node* tryButton = nullptr;
  // Offered when no analysis engine can run or it failed: the review again by the stand-in.
  platform::Node* standInButton = nullptr;
  // The engine the review and Try again use (Stockfish's, or the stand-in).
  platform::EngineStarter* starter = nullptr;
  bool standIn = false;
  std::string returnTo = "Title";
  int slot = 0;  // where the finished analysis is kept (0: nowhere)
  std::string record;
  ReviewRequest request;
  float boardSize = 512, graphWidth = 680, graphHeight = 120;

  std::shared_ptr<GameReview> review_;

 private:
  void Refresh();
  // The board: a position, the move that led to it (tinted), a square chosen in Try again, the
  // move played and the better one as arrows.
  void ShowBoard(const rules::Position& p, std::optional<rules::Move> last = std::nullopt,
                 rules::Square selected = rules::NoSquare, std::optional<rules::Move> played = std::nullopt,
                 std::optional<rules::Move> better = std::nullopt);
  void SyncGraph();
  void SyncList();
  void JudgeTry(double now);

  int shown_ = -1;
  size_t barsShown_ = 0, listShown_ = 0;
  bool trying_ = false;
  bool tryShown_ = false;  // the move found in Try again is on the board
  rules::Square trySelected_ = rules::NoSquare;
  std::shared_ptr<UciEngine> tryEngine_;
  rules::Move tryMove_;
  bool tryAsked_ = false;
  std::string tryMessage_;
  GameReview::State lastState_ = GameReview::State::Running;
  platform::Vec2 drawnBoard_{0, 0};
};

void RegisterReviewScreen();
