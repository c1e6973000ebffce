// Camera rig, free camera limits, slides as the view draws them, and the name tags and counters.
#include <cmath>

#include "platform/ui/layout_check.h"
#include "view_fixture.h"
#include "records/save_data.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {
bool Near(Vec3 a, Vec3 b) { return glm::length(a - b) < 0.05f; }
}  // namespace

TEST_F(GameScreenTest, HumanPlaysBlackTurnsTheViewAndTheTags) {
  Open({.mode2D = true, .white = false});
  Node& pivot = board().observationCamera->GetNode();
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), {90, 180, 0}));
  // The 3D home pose and the light were turned too; board coordinates stay White's.
  EXPECT_NEAR(board().observationCameraDefaultRot.y, 180.0f, 0.1f);
  EXPECT_NEAR(board().directionalLight->GetNode().LocalEulerAngles().y, NormalizeAngle(35 + 180), 0.1f);
  EXPECT_TRUE(At(4, 7)->isPlayer == false && At(4, 7)->pieceType == PieceType::King);
  // The human's tag has the Black picture with light text; the counter groups swapped.
  EXPECT_LT(hud().playerNameTag->color.r, 0.3f);
  EXPECT_GT(hud().enemyNameTag->color.r, 0.8f);
  EXPECT_GT(hud().playerNameText->color.r, 0.8f);
  EXPECT_EQ(hud().blackPieceCountObject->Rect().anchoredPosition, hud().humanCounterPos);
  EXPECT_EQ(hud().whitePieceCountObject->Rect().anchoredPosition, hud().opponentCounterPos);
  // A Black human's 2D pieces stand upright for them: the sprite's up points to -Z.
  const Vec3 up = board().PieceSprite(At(0, 0)->id)->GetNode().Up();
  EXPECT_LT(up.z, -0.9f);
}

TEST_F(GameScreenTest, TwoPlayerTagsShowNoOpponentName) {
  Open();
  EXPECT_EQ(hud().enemyNameText->text, "");
  EXPECT_EQ(hud().enemyLevelText->text, "");
  EXPECT_EQ(hud().playerNameText->text, "You");
  EXPECT_TRUE(hud().playerTag3->ActiveSelf());
  EXPECT_FALSE(hud().enemyTag3->ActiveSelf());
  Play("e2e4");
  EXPECT_FALSE(hud().playerTag3->ActiveSelf());
  EXPECT_TRUE(hud().enemyTag3->ActiveSelf());
}

struct CameraCase {
  bool mode2D;
  bool freeAfterNinth;
};

class CameraPresetTest : public GameScreenTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraPresetTest, NinthPressReturnsHome) {
  Open({.mode2D = GetParam().mode2D});
  Node& pivot = board().observationCamera->GetNode();
  const Vec3 home = pivot.LocalEulerAngles();
  board().ChangeCamera();
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), {45, 0, 0}));
  EXPECT_TRUE(ObservationCamera::Mode2D);
  for (int i = 0; i < 7; ++i) board().ChangeCamera();
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), {20, NormalizeAngle(90), 0}));
  board().ChangeCamera();
  EXPECT_EQ(board().cameraCount, 0);
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), home));
  EXPECT_EQ(!ObservationCamera::Mode2D, GetParam().freeAfterNinth);
}

INSTANTIATE_TEST_SUITE_P(Views, CameraPresetTest,
                         ::testing::Values(CameraCase{false, true}, CameraCase{true, false}),
                         [](const auto& info) { return info.param.mode2D ? "In2D" : "In3D"; });

TEST_F(GameScreenTest, DragBeyondThePitchLimitStillTurnsTheYaw) {
  Open({.mode2D = false});
  Node& pivot = board().observationCamera->GetNode();
  const Vec3 before = pivot.LocalEulerAngles();
  // Dragging down tilts towards straight down; far enough it passes the limit and the pitch stays.
  world.Drag({100, 700}, {400, 100}, 10);
  const Vec3 after = pivot.LocalEulerAngles();
  EXPECT_LE(after.x, board().observationCamera->maxCameraAngleX + 0.01f);
  EXPECT_GT(std::abs(after.y - before.y), 10.0f);
  // While a panel covers the board nothing moves.
  ObservationCamera::OnObject = true;
  world.Drag({100, 700}, {600, 700}, 10);
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), after));
  ObservationCamera::OnObject = false;
}

TEST_F(GameScreenTest, PressOnAPieceHoldsTheCameraUntilRelease) {
  Open({.mode2D = false});
  Node& pivot = board().observationCamera->GetNode();
  const Vec3 before = pivot.LocalEulerAngles();
  const Vec2 knight = board().SquareToCanvas(6, 0, 0.15f);
  world.Drag(knight, knight + Vec2(250, 0), 10);
  EXPECT_TRUE(Near(pivot.LocalEulerAngles(), before));
  EXPECT_FALSE(ObservationCamera::StopCamera);
}

TEST_F(GameScreenTest, KnightHopsAndTheCapturedPieceFades) {
  Open({.anime = true});
  Piece* knight = At(6, 0);
  Node* node = board().PieceNode(knight->id);
  TapPiece(6, 0);
  TapSquare(5, 2);
  float highest = 0;
  while (pm().animationCount > 0) {
    highest = std::max(highest, node->LocalPosition().y);
    world.Step(1);
  }
  // n = sqrt(5) squares: h = 0.2 + 0.2 n, reached halfway.
  EXPECT_NEAR(highest, 0.2f + 0.2f * std::sqrt(5.0f), 0.05f);
  EXPECT_NEAR(node->LocalPosition().y, 0.0f, 1e-4f);

  Play("d7d5");
  Play("e2e4");
  Piece* pawn = At(4, 3);  // White's e4 pawn, taken by d5
  TapPiece(3, 4);
  TapSquare(4, 3);
  world.Step(8);
  ASSERT_GT(pm().animationCount, 0);
  const float scale = board().PieceModel(pawn->id)->LocalScale().x;
  EXPECT_GT(scale, 0.0f);
  EXPECT_LT(scale, 1.0f);
  while (pm().animationCount > 0) world.Step(1);
  EXPECT_TRUE(pawn->isDead);
  EXPECT_FALSE(board().PieceNode(pawn->id)->ActiveSelf());
  // Its look is restored for a take-back.
  EXPECT_FLOAT_EQ(board().PieceModel(pawn->id)->LocalScale().x, 1.0f);
}

TEST_F(GameScreenTest, PromotionPanelPlacementAndChoice) {
  // The panel stands beside the promotion square (its middle and its corners), never over it.
  const auto clearOf = [&](int x, int y) {
    Vec2 c[4];
    hud().promotionObject->WorldCorners(c);
    const float l = std::min(c[0].x, c[2].x), r = std::max(c[0].x, c[2].x);
    const float b = std::min(c[0].y, c[2].y), t = std::max(c[0].y, c[2].y);
    const Vec2 sq = board().SquareToCanvas(x, y);
    const float half = std::abs(board().SquareToCanvas(x, y == 0 ? 1 : y - 1).y - sq.y) / 2 - 1;
    for (Vec2 p : {sq, sq + Vec2(half, half), sq - Vec2(half, half)})
      if (p.x > l && p.x < r && p.y > b && p.y < t) return false;
    return true;
  };
  Open();
  for (const char* m : {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "h7h6", "b7a8"}) Play(m);
  ASSERT_TRUE(hud().promotionObject->ActiveSelf());
  EXPECT_EQ(hud().promotionObject->Rect().anchoredPosition.x, 0.0f);
  EXPECT_GE(hud().promotionObject->Rect().anchoredPosition.y, GameHud::PromotionTopY) << "over the board's top";
  EXPECT_TRUE(clearOf(0, 7));
  EXPECT_NEAR(hud().promotionObject->LocalEulerAngles().z, 0.0f, 0.1f);
  // The pictures are of the promoting side.
  EXPECT_EQ(hud().promotionPictures[0]->sprite, board().chess2DSpritePlayer[static_cast<size_t>(PieceType::Queen)]);
  hud().promotionObject->FindInChildren("Knight Button")->GetComponent<Button>()->Click();
  EXPECT_FALSE(hud().promotionObject->ActiveSelf());
  EXPECT_EQ(At(0, 7)->pieceType, PieceType::Knight);
  EXPECT_EQ(board().PieceSprite(At(0, 7)->id)->sprite, board().chess2DSpritePlayer[static_cast<size_t>(PieceType::Knight)]);
  // Black promotes on the other side: bottom, upside down.
  for (const char* m : {"h6h5", "h2h3", "h5h4", "g2g4", "h4g3", "a1a2", "g3g2", "a2a3", "g2h1"}) Play(m);
  ASSERT_TRUE(hud().promotionObject->ActiveSelf());
  EXPECT_LE(hud().promotionObject->Rect().anchoredPosition.y, GameHud::PromotionUnderY) << "under the board";
  EXPECT_TRUE(clearOf(7, 0));
  EXPECT_NEAR(hud().promotionObject->LocalEulerAngles().z, 180.0f, 0.1f);
}

TEST_F(GameScreenTest, OverlayShowsControlStatesWhenDominanceIsOn) {
  Open({.dominance = true});
  // f3 is covered by the g1 knight and the e2 and g2 pawns; a3 by b1 and b2 (state 1: White, two or more).
  SpriteRenderer* f3 = board().DominanceRenderer(5, 2);
  EXPECT_TRUE(f3->GetNode().ActiveSelf());
  EXPECT_TRUE(f3->Enabled());
  EXPECT_EQ(f3->sprite, board().dominanceSpriteList[1]);
  EXPECT_FALSE(board().DominanceRenderer(4, 3)->GetNode().ActiveSelf());  // e4: nobody
  // Turning the overlay off (the settings panel writes the setting) hides the pictures.
  SaveData::SetDominance(false);
  world.Step(1);
  EXPECT_FALSE(f3->Enabled());
}

namespace {

// The mean colour of a piece picture's solid pixels.
Color Body(const platform::Sprite& s) {
  const auto& px = s.texture->Pixels();
  double r = 0, g = 0, b = 0, n = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i + 3] > 230) r += px[i], g += px[i + 1], b += px[i + 2], n += 1;
  return n > 0 ? Color(static_cast<float>(r / n / 255), static_cast<float>(g / n / 255), static_cast<float>(b / n / 255))
               : Color::Clear();
}

}  // namespace

// A taken piece of either colour stands out from what it is drawn on: a black one from its plate,
// a white one from the table.
TEST_F(GameScreenTest, TakenPiecesOfBothColoursReadOnTheirBackground) {
  Open({.mode2D = true});
  Play("e2e4");
  Play("d7d5");
  Play("e4d5");  // White takes a black pawn
  Play("d8d5");  // Black takes the white pawn back
  const Color table = board().mainCamera->backgroundColor;
  for (auto* list : {&hud().whitePieceCountList, &hud().blackPieceCountList}) {
    const PieceCount& pawn = (*list)[0];
    ASSERT_EQ(pawn.count, 1);
    const bool plated = pawn.plate && pawn.plate->ActiveInHierarchy();
    const Color under = plated ? pawn.plate->GetComponent<Image>()->color : table;
    const float ratio = ContrastRatio(Body(*pawn.picture->sprite), under);
    EXPECT_GE(ratio, 3.0f) << (list == &hud().whitePieceCountList ? "black" : "white") << " pawn, plate " << plated;
  }
}
