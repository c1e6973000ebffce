// The boards draw a BoardState with no game behind it: what a game's screen, a replay or a lesson
// fills is all they need, and touches come back as events.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/scene/testing.h"
#include "platform/service.h"
#include "platform/store.h"
#include "rules/position.h"
#include "view/board_view.h"
#include "view/state_board.h"

using namespace platform;

namespace {

rules::Square Sq(const char* name) { return rules::SquareOfName(name); }

// A position in check after 1. f3 e5 2. g4 Qh4, with the hint and the arrows of a review.
BoardState CheckedState() {
  BoardState s;
  s.position = *rules::Position::FromFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  s.lastMove = std::pair(Sq("d8"), Sq("h4"));
  s.check = Sq("e1");
  s.hint = std::pair(Sq("g1"), Sq("h3"));
  // The king's ways out and the capture of the queen, as the game marks them.
  s.destinations = {Sq("f2"), Sq("h4")};
  s.targets = {BoardState::Target::Move, BoardState::Target::Capture};
  s.marks = {{Sq("f2"), Color::Rgb(80, 120, 220, 150)}};
  s.arrows = {{Sq("h4"), Sq("e1"), Color::Rgb(220, 60, 50, 200)}, {Sq("g2"), Sq("g3"), Color::Rgb(80, 160, 90, 200)}};
  return s;
}

Vec3 OnBoard(const BoardView& b, const Node* n) { return n->LocalPosition() - b.pieceOriginalPos; }
Vec3 AtSquare(const BoardView& b, rules::Square s) {
  return b.GetPiecePos(static_cast<float>(rules::FileOf(s)), static_cast<float>(rules::RankOf(s)), b.pieceOriginalPos) -
         b.pieceOriginalPos;
}

// The 3D board reads its settings (coordinates, marks) from the store.
class BoardStateTest : public ::testing::Test {
 protected:
  ScopedHeadlessScene world;
  std::unique_ptr<KeyValueStore> store_ = MakeMemoryStore();
  ScopedService<KeyValueStore> storeService_{store_.get()};
};

TEST_F(BoardStateTest, TheGameBoardDrawsTheLastMoveTheHintAndTheCheckOfAState) {
  BoardView board;
  board.Build(world.scene());
  board.InitCamera(true);
  board.SetDimension(true);
  board.Show(CheckedState());
  struct {
    const Node* node;
    const char* square;
  } drawn[] = {{board.prevMoveEffectPiece1, "d8"}, {board.prevMoveEffectPiece2, "h4"}, {board.hintFrom_, "g1"},
               {board.hintTo_, "h3"},            {board.checkMark, "e1"}};
  for (const auto& d : drawn) {
    ASSERT_TRUE(d.node->ActiveSelf()) << d.square;
    const Vec3 at = OnBoard(board, d.node), want = AtSquare(board, Sq(d.square));
    EXPECT_NEAR(at.x, want.x, 1e-4f) << d.square;
    EXPECT_NEAR(at.z, want.z, 1e-4f) << d.square;
  }
  // Each destination is marked by its kind: a capture by the smaller capture picture.
  ASSERT_TRUE(board.moveEffectNodes[1][5]->ActiveSelf());
  ASSERT_TRUE(board.moveEffectNodes[3][7]->ActiveSelf());
  EXPECT_FALSE(board.moveEffectNodes[2][4]->ActiveSelf());
  EXPECT_EQ(board.MarkerRenderer(5, 1)->sprite, board.moveSprite);
  EXPECT_EQ(board.MarkerRenderer(7, 3)->sprite, board.attackSprite);
  EXPECT_NEAR(board.MarkerRenderer(7, 3)->GetNode().LocalScale().x, BoardView::attackSpriteScale, 1e-6f);
  // A state without them clears them; the board shown follows the state.
  BoardState plain;
  plain.mode2D = false;
  board.Show(plain);
  for (const auto& d : drawn) EXPECT_FALSE(d.node->ActiveSelf()) << d.square;
  EXPECT_FALSE(board.moveEffectNodes[3][7]->ActiveSelf());
  EXPECT_FALSE(board.Mode2DShown());
  EXPECT_TRUE(board.board3D->ActiveSelf());
  EXPECT_FALSE(board.board2D->ActiveSelf());
}

TEST_F(BoardStateTest, TheGameBoardReportsTouchesAsEvents) {
  BoardView board;
  board.Build(world.scene());
  board.InitCamera(true);
  board.SetDimension(true);
  std::vector<std::pair<int, int>> squares;
  int closed = 0;
  board.events.piecePressed = [](int) {};
  board.events.squarePressed = [&](int x, int y) { squares.emplace_back(x, y); };
  board.events.pressedWhileClosed = [&] { ++closed; };
  auto press = [&](int x, int y) {
    Input::QueuePointerMove(board.SquareToCanvas(x, y));
    Input::QueuePointerDown(board.SquareToCanvas(x, y));
    world.Step(1);
    board.UpdateRay();
    Input::QueuePointerUp(board.SquareToCanvas(x, y));
    world.Step(1);
    board.UpdateRay();
  };
  BoardState s;
  s.mode2D = true;
  board.Show(s);
  press(4, 3);
  EXPECT_EQ(closed, 1) << "a board that takes no touch only says it was pressed";
  EXPECT_TRUE(squares.empty());
  s.touch.accepts = true;
  board.Show(s);
  press(4, 3);
  press(0, 7);
  EXPECT_EQ(squares, (std::vector<std::pair<int, int>>{{4, 3}, {0, 7}}));
}

TEST_F(BoardStateTest, TheFlatBoardDrawsArrowsMarksAndTheCheck) {
  Scene& s = world.scene();
  Node* canvas = s.CreateCanvas("Canvas");
  StateBoard* board = StateBoard::Build(s, canvas, "Board", {0, 0}, {640, 640});
  const BoardState state = CheckedState();
  board->Show(state);
  auto back = [&](const char* sq) { return board->SquareNode(Sq(sq))->GetComponent<Image>()->color; };
  const Color plainDark = back("a1");
  EXPECT_NE(back("e1"), plainDark) << "the king in check is red";
  EXPECT_GT(back("e1").r, back("e1").b);
  EXPECT_NE(back("f2"), plainDark) << "a mark tints its square";
  EXPECT_GT(back("f2").b, plainDark.b);
  EXPECT_NE(back("h4"), plainDark) << "the last move";
  int arrows = 0;
  for (int i = 0; i < 4; ++i)
    if (Node* line = board->GetNode().Find("Arrow Line " + std::to_string(i)); line && line->ActiveSelf()) ++arrows;
  EXPECT_EQ(arrows, 2);
  // The arrow from h4 to e1 lies between the two squares' centres.
  Node* line = board->GetNode().Find("Arrow Line 0");
  const Vec2 mid = (board->SquareCentre(Sq("h4")) + board->SquareCentre(Sq("e1"))) * 0.5f;
  EXPECT_NEAR(line->Rect().anchoredPosition.x, mid.x, 0.5f);
  EXPECT_NEAR(line->Rect().anchoredPosition.y, mid.y, 0.5f);
  // Without them the squares have their own colours again.
  board->Show(BoardState{});
  EXPECT_EQ(back("e1"), plainDark);
  EXPECT_FALSE(line->ActiveSelf());
}

}  // namespace
