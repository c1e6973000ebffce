// Touch play through the real camera rays: selection, markers, the marker-over-piece rule, moves.
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;
using view_test::Options;

class TouchTest : public GameScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TouchTest, FoolsMateByTapsEndsTheGameWithTheResultPanel) {
  Open({.mode2D = GetParam()});
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(m);
  EXPECT_TRUE(pm().isCheckmate);
  EXPECT_TRUE(hud().changeResultUI.root->ActiveSelf());
  EXPECT_EQ(hud().changeResultUI.resultTextObj->text, "Checkmate");
  // Four half-moves were played, so the game can be saved.
  EXPECT_TRUE(hud().changeResultUI.kifuSaveButton->ActiveSelf());
  // After the game nothing on the board reacts.
  TapPiece(4, 1);
  EXPECT_EQ(pm().hitPieceCurrent, nullptr);
}

TEST_P(TouchTest, ShownMarkerOnAnOccupiedSquareTakesTheTouchFromThePiece) {
  Open({.mode2D = GetParam()});
  Play("e2e4");
  Play("d7d5");
  Piece* blackPawn = At(3, 4);
  ASSERT_NE(blackPawn, nullptr);
  TapPiece(4, 3);  // select e4: d5 shows a capture marker over the black pawn
  ASSERT_TRUE(board().moveEffectNodes[4][3]->ActiveSelf());
  TapSquare(3, 4);
  for (int i = 0; i < 120 && pm().animationCount > 0; ++i) world.Step(1);
  EXPECT_TRUE(blackPawn->isDead);
  EXPECT_EQ(At(3, 4)->isPlayer, true);
  EXPECT_EQ(hud().whitePieceCountList[0].count, 1);
}

INSTANTIATE_TEST_SUITE_P(Views, TouchTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "2D" : "3D"; });

TEST_F(GameScreenTest, OpponentPieceShowsItsMovesButTheNextTouchClearsThem) {
  Open();
  TapPiece(4, 6);  // Black's e7 pawn on White's turn
  EXPECT_TRUE(board().moveEffectNodes[5][4]->ActiveSelf());
  EXPECT_TRUE(board().PieceRing(At(4, 6)->id)->Enabled());
  TapSquare(4, 5);  // its marker: no move, the markers go
  EXPECT_NE(At(4, 6), nullptr);
  EXPECT_EQ(pm().nante, 0);
  EXPECT_FALSE(board().moveEffectNodes[5][4]->ActiveSelf());
}

TEST_F(GameScreenTest, WithMarksOffTheEmptyLookingSquareStillMoves) {
  Open({.mark = false});
  TapPiece(6, 0);  // knight g1
  ASSERT_TRUE(board().moveEffectNodes[2][5]->ActiveSelf());
  EXPECT_FALSE(board().MarkerRenderer(5, 2)->Enabled());
  TapSquare(5, 2);
  EXPECT_EQ(At(5, 2)->pieceType, PieceType::Knight);
}

TEST_F(GameScreenTest, MarkerKindsAndTheDangerColour) {
  Open();
  Play("e2e4");
  Play("d7d5");
  TapPiece(5, 0);  // bishop f1: c4 is covered by the d5 pawn
  EXPECT_EQ(board().MarkerRenderer(2, 3)->color, BoardView::moveDominanceColor);
  EXPECT_EQ(board().MarkerRenderer(4, 1)->color, Color::White());
  TapPiece(4, 3);  // pawn e4: the capture on d5 is cyan with the capture picture at half scale
  SpriteRenderer* cap = board().MarkerRenderer(3, 4);
  EXPECT_EQ(cap->color, Color::Cyan());
  EXPECT_EQ(cap->sprite, board().attackSprite);
  EXPECT_FLOAT_EQ(cap->GetNode().LocalScale().x, BoardView::attackSpriteScale);
}

TEST_F(GameScreenTest, PressOnTheHudDoesNotTouchTheBoard) {
  Open();
  // The footer covers no square, but the settings/camera row sits over the canvas: a press on a
  // button must not select what lies behind it in the world.
  Node* cam = hud().canvas->FindInChildren("Camera Button");
  ASSERT_NE(cam, nullptr);
  Vec2 c[4];
  cam->WorldCorners(c);
  const Vec2 centre = (c[0] + c[2]) * 0.5f;
  Input::QueuePointerMove(centre);
  Input::QueuePointerDown(centre);
  world.Step(1);
  EXPECT_TRUE(Input::PointerOverUI());
  Input::QueuePointerUp(centre);
  world.Step(1);
  EXPECT_EQ(pm().hitPieceCurrent, nullptr);
}

TEST_F(GameScreenTest, In3DATouchOnAPawnPicksThePawnNotThePieceInFrontOfIt) {
  Open({.mode2D = false});
  // From White's side the back rank stands between the camera and the pawns. Where a pawn shows
  // above the piece in front of it, the touch must pick the pawn, although that piece's touch box
  // (wider than the model near its top) reaches over the spot.
  const auto height = [&](PieceType t) { return board().chessModel[static_cast<size_t>(t)]->BoundsMax().y; };
  const PieceType backRank[8] = {PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen,
                                 PieceType::King, PieceType::Bishop, PieceType::Knight, PieceType::Rook};
  for (int file = 0; file < 8; ++file) {
    const Vec2 frontTop = board().SquareToCanvas(file, 0, height(backRank[file]));
    const Vec2 pawnTop = board().SquareToCanvas(file, 1, height(PieceType::Pawn));
    if (pawnTop.y <= frontTop.y + 4) continue;  // the pawn is hidden there: nothing to pick
    world.Tap({pawnTop.x, (frontTop.y + pawnTop.y) / 2});
    ASSERT_NE(pm().hitPieceCurrent, nullptr) << "file " << file;
    EXPECT_EQ(pm().hitPieceCurrent, At(file, 1)) << "file " << file;
  }
}

// Dragging a piece: it follows the pointer, a drop on one of its squares plays the move (from
// where it was let go), a drop elsewhere puts it back, still selected for a tap.
class DragTest : public GameScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void Press(Vec2 p) {
    Input::QueuePointerMove(p);
    Input::QueuePointerDown(p);
    world.Step(1);
  }
  void MoveTo(Vec2 a, Vec2 b, int frames) {
    for (int i = 1; i <= frames; ++i) {
      Input::QueuePointerMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
      world.Step(1);
    }
  }
  void Release(Vec2 p) {
    Input::QueuePointerUp(p);
    world.Step(1);
    for (int i = 0; i < 240 && pm().animationCount > 0; ++i) world.Step(1);
  }
  Vec2 Body(int x, int y) { return board().SquareToCanvas(x, y, 0.15f); }
  Vec3 Home(int x, int y) {
    return board().GetPiecePos(static_cast<float>(x), static_cast<float>(y), board().pieceOriginalPos);
  }
};

TEST_P(DragTest, APieceFollowsThePointerAndIsPlayedWhereItIsLetGo) {
  Open({.mode2D = GetParam(), .anime = true});
  Piece* pawn = At(4, 1);
  Node* node = board().PieceNode(pawn->id);
  Press(Body(4, 1));
  MoveTo(Body(4, 1), Body(4, 2), 6);  // held over e3
  EXPECT_EQ(board().DraggedPiece(), pawn->id);
  EXPECT_NEAR(node->LocalPosition().x, Home(4, 2).x, BoardView::ModelSize * 0.3f) << "it follows the pointer";
  MoveTo(Body(4, 2), Body(4, 3), 6);
  Release(Body(4, 3));
  EXPECT_EQ(board().DraggedPiece(), -1);
  EXPECT_EQ(At(4, 3), pawn);
  EXPECT_EQ(pm().nante, 1);
  EXPECT_NEAR(glm::length(node->LocalPosition() - Home(4, 3)), 0.0f, 1e-4f);
  // A capture by drag: e4 takes d5.
  Play("d7d5");
  Piece* black = At(3, 4);
  Press(Body(4, 3));
  MoveTo(Body(4, 3), Body(3, 4), 8);
  Release(Body(3, 4));
  EXPECT_TRUE(black->isDead);
  EXPECT_EQ(At(3, 4), pawn);
}

TEST_P(DragTest, AnIllegalDropSnapsBackAndTheSelectionStaysForATap) {
  Open({.mode2D = GetParam()});
  Piece* pawn = At(4, 1);
  Node* node = board().PieceNode(pawn->id);
  Press(Body(4, 1));
  MoveTo(Body(4, 1), Body(4, 4), 10);  // e5: no move for it
  Release(Body(4, 4));
  EXPECT_EQ(At(4, 1), pawn);
  EXPECT_EQ(pm().nante, 0);
  EXPECT_NEAR(glm::length(node->LocalPosition() - Home(4, 1)), 0.0f, 1e-4f) << "back on its square";
  EXPECT_EQ(pm().hitPieceCurrent, pawn);
  TapSquare(4, 3);
  for (int i = 0; i < 240 && pm().animationCount > 0; ++i) world.Step(1);
  EXPECT_EQ(At(4, 3), pawn);
  // White's piece on Black's turn is not dragged: nothing follows, nothing moves.
  Piece* other = At(3, 1);
  Node* otherNode = board().PieceNode(other->id);
  Press(Body(3, 1));
  MoveTo(Body(3, 1), Body(3, 3), 8);
  EXPECT_EQ(board().DraggedPiece(), -1);
  EXPECT_NEAR(glm::length(otherNode->LocalPosition() - Home(3, 1)), 0.0f, 1e-4f);
  Release(Body(3, 3));
  EXPECT_EQ(At(3, 1), other);
  EXPECT_EQ(pm().nante, 1);
}

INSTANTIATE_TEST_SUITE_P(Views, DragTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "2D" : "3D"; });
