#pragma once
// A flat board that draws one BoardState value and reports the squares touched: for the screens
// that show a position without a game behind it (the puzzles). It decides no rule; its owner fills
// the state from its own and answers the touches.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui.h"
#include "rules/position.h"

struct BoardState {
  struct Arrow {
    rules::Square from = rules::NoSquare, to = rules::NoSquare;
    platform::Color color;
  };
  struct Mark {
    rules::Square square = rules::NoSquare;
    platform::Color color;
  };
  rules::Position position;
  bool flipped = false;  // Black at the bottom
  rules::Square selected = rules::NoSquare;
  std::vector<rules::Square> destinations;
  std::optional<std::pair<rules::Square, rules::Square>> lastMove;
  rules::Square check = rules::NoSquare;  // the king in check
  std::vector<Arrow> arrows;
  std::vector<Mark> marks;
  bool coordinates = true;

  // The game screen's board draws these as well; the flat board has no use for them.
  bool mode2D = false;  // the flat board, else the 3D one
  // How each of `destinations` is marked (same order); Special: a castling or an en passant.
  enum class Target : int8_t { Move, Capture, Special, Danger };
  std::vector<Target> targets;
  // The square-control overlay: a picture of the seven per square (a1 = 0), -1 for none.
  std::array<int8_t, 64> control = [] {
    std::array<int8_t, 64> none;
    none.fill(-1);
    return none;
  }();
  std::optional<std::pair<rules::Square, rules::Square>> hint;
  // Each piece's node by id, on its square; a dead piece is not touched.
  struct PieceAt {
    int id = -1;
    int x = 0, y = 0;
    bool alive = true;
  };
  std::vector<PieceAt> pieces;
  // What a touch may do this frame, as the game has it.
  struct Touch {
    bool accepts = false;       // else a press only asks whose turn it is
    int selected = -1;          // the piece whose destinations are shown, -1 for none
    bool moveOK = false;        // the selected piece may move now
    bool hypothetical = false;  // the game is asking itself a move (no drag starts)
    bool animating = false;     // a piece is sliding
  } touch;
};

// A piece can also be dragged: it follows the pointer and, let go, is reported as a drop.
class StateBoard : public platform::ComponentOf<StateBoard>, public platform::PointerHandler {
 public:
  static constexpr platform::Color SelectColor = platform::Color::Rgb(140, 190, 120);
  static constexpr platform::Color LastMoveColor = platform::Color::Rgb(236, 206, 96);
  static constexpr platform::Color CheckColor = platform::Color::Rgb(220, 60, 50);

  // A board of `size` at `pos` under `parent`; its squares are fractions of it, so a new size or
  // place (another orientation) needs nothing more.
  static StateBoard* Build(platform::Scene& s, platform::Node* parent, std::string name, platform::Vec2 pos,
                           platform::Vec2 size);
  void Show(const BoardState& state);
  const BoardState& Shown() const { return state_; }
  // A square touched, in the board's own squares (a1 = 0) whichever side is below.
  std::function<void(rules::Square)> onSquare;
  // A piece dragged from `from` and let go over `to` (NoSquare: off the board). Unanswered, the
  // piece goes back with the next Show.
  std::function<void(rules::Square from, rules::Square to)> onDrop;
  // The square under a canvas point, NoSquare off the board.
  rules::Square SquareAt(platform::Vec2 canvasPoint) const;
  // The square a piece is being dragged from, NoSquare while none is.
  rules::Square Dragging() const { return dragFrom_; }

  // The cells' buttons take the presses; a drag over them comes here.
  bool WantsPress() const override { return false; }
  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const platform::PointerEventData& e) override;
  void OnDrag(const platform::PointerEventData& e) override;
  void OnEndDrag(const platform::PointerEventData& e) override;
  // The centre of a square in the board's own space (arrows, tests).
  platform::Vec2 SquareCentre(rules::Square s) const;
  // The node of a square ("Square e4"), for tests and scripts.
  platform::Node* SquareNode(rules::Square s) const { return cells_[static_cast<size_t>(s)]; }

  void OnCanvasChanged() override { Show(state_); }

 private:
  struct Cell {
    platform::Image* back = nullptr;
    platform::Image* piece = nullptr;
    platform::Image* dot = nullptr;
  };
  struct ArrowNodes {
    platform::Node* line = nullptr;
    platform::Node* head = nullptr;
  };
  void PlaceCells();
  void DrawArrow(ArrowNodes& a, const BoardState::Arrow& arrow);

  BoardState state_;
  std::vector<Cell> squares_;  // by board square
  std::vector<platform::Node*> cells_;
  std::vector<ArrowNodes> arrows_;
  std::vector<platform::Text*> files_, ranks_;
  bool placedFlipped_ = false;
  platform::Image* dragPiece_ = nullptr;  // the dragged piece, over every square
  rules::Square dragFrom_ = rules::NoSquare;
};
