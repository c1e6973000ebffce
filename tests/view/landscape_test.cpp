// The game screen in a wide window: the board fills the height at the left, the camera keeps the
// whole board clear of the tags, and turning the window keeps the game as it stands.
#include <algorithm>

#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {

void Turn(Scene& s, bool wide) {
  if (SetCanvasForWindow(wide ? 1280 : 450, wide ? 720 : 800)) s.Relayout();
}

struct Extent {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

// The board's squares as the camera shows them (outer corners of the corner squares).
Extent Squares(BoardView& b) {
  Extent e;
  for (float x : {-0.5f, 7.5f})
    for (float y : {-0.5f, 7.5f}) {
      const Vec3 local = b.GetPiecePos(x, y, b.pieceOriginalPos);
      const Vec3 world = Vec3(b.boardRoot->WorldMatrix() * Vec4(local, 1));
      const Vec3 p = b.mainCamera->WorldToScreenPoint(world);
      e.Add({p.x, p.y});
    }
  return e;
}

bool Inside(const Extent& e, Vec4 area) { return e.x0 >= area.x && e.y0 >= area.y && e.x1 <= area.z && e.y1 <= area.w; }

Node* TagOf(Image* tag) { return tag->GetNode().Parent(); }

}  // namespace

TEST_F(GameScreenTest, WideTheBoardFillsTheHeightAtTheLeftAndTheTagsStandBesideIt) {
  for (bool mode2D : {true, false}) {
    SCOPED_TRACE(mode2D ? "2D" : "3D");
    Turn(world.scene(), true);
    Open({.mode2D = mode2D, .cpu = true});
    ASSERT_TRUE(CanvasLandscape());
    const Extent e = Squares(board());
    EXPECT_TRUE(Inside(e, hud().BoardArea())) << e.x0 << "," << e.y0 << " " << e.x1 << "," << e.y1;
    // Flat, the board is at least 85% of the height; tilted, its far edge is shorter but the
    // near edge stands as wide.
    if (mode2D) EXPECT_GE((e.y1 - e.y0) / CanvasHeight, 0.85f);
    else EXPECT_GE((e.x1 - e.x0) / CanvasHeight, 0.85f);
    // The tags, counters and buttons stand right of the board.
    for (Node* n : {TagOf(hud().playerNameTag), TagOf(hud().enemyNameTag), hud().whitePieceCountObject,
                    hud().settingButton, hud().prevTwoButton}) {
      Vec2 c[4];
      n->WorldCorners(c);
      EXPECT_GT(c[0].x, e.x1) << n->Path();
      EXPECT_LE(c[2].x, CanvasWidth) << n->Path();
    }
    Turn(world.scene(), false);
  }
}

TEST_F(GameScreenTest, TheHomeCameraShowsTheWholeBoardClearOfTheTagsAndATurnedOneKeepsItsCentre) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "upright");
    Turn(world.scene(), wide);
    Open({.mode2D = false});
    // The frame's corners, top and bottom, in the area clear of the tags.
    const Vec4 area = hud().BoardArea();
    const float f = 4 * view_art::ModelSize + 0.17f;
    for (Vec3 p : {Vec3(-f, 0, -f), Vec3(f, 0, -f), Vec3(-f, 0, f), Vec3(f, 0, f), Vec3(-f, -0.14f, f),
                   Vec3(f, -0.14f, -f)}) {
      const Vec3 s = board().mainCamera->WorldToScreenPoint(Vec3(board().boardRoot->WorldMatrix() * Vec4(p, 1)));
      EXPECT_TRUE(s.x >= area.x && s.x <= area.z && s.y >= area.y && s.y <= area.w) << s.x << "," << s.y;
    }
    // Turned as far as the player can, the board's centre stays inside the canvas.
    Node& pivot = board().observationCamera->GetNode();
    for (Vec3 turn : {Vec3(-10, 30, 0), Vec3(20, 200, 0), Vec3(310, 90, 0), Vec3(90, 45, 0)}) {
      pivot.SetLocalEulerAngles(turn);
      const Vec3 c = board().mainCamera->WorldToScreenPoint(board().boardRoot->Position());
      EXPECT_TRUE(c.x > 0 && c.x < CanvasWidth && c.y > 0 && c.y < CanvasHeight) << turn.x << " " << turn.y;
    }
    Turn(world.scene(), false);
  }
}

TEST_F(GameScreenTest, TurningTheWindowKeepsTheGameTheSelectionAndAnOpenPanel) {
  Open({.mode2D = true});
  Play("e2e4");
  Play("e7e5");
  const std::string record = pm().kifu;
  ASSERT_FALSE(record.empty());
  TapPiece(6, 0);  // the knight on g1 is selected
  ASSERT_NE(pm().hitPieceCurrent, nullptr);
  const Vec2 tagUpright = TagOf(hud().playerNameTag)->Rect().anchoredPosition;

  Turn(world.scene(), true);
  world.Step(2);
  EXPECT_EQ(pm().kifu, record);
  ASSERT_NE(pm().hitPieceCurrent, nullptr);
  EXPECT_EQ(pm().hitPieceCurrent->x, 6);
  EXPECT_NE(TagOf(hud().playerNameTag)->Rect().anchoredPosition, tagUpright);
  // The move goes on from the turned board: the knight to f3 by a tap where f3 is shown now.
  TapSquare(5, 2);
  for (int i = 0; i < 240 && pm().animationCount > 0; ++i) world.Step(1);
  ASSERT_NE(At(5, 2), nullptr);
  EXPECT_EQ(At(5, 2)->pieceType, PieceType::Knight);

  // A panel open while the window turns stays open, and the game under it.
  hud().settingButton->GetComponent<Button>()->Click();
  world.Step(30);
  ASSERT_TRUE(pm().settingOpen);
  Turn(world.scene(), false);
  world.Step(2);
  EXPECT_TRUE(pm().settingOpen);
  EXPECT_TRUE(hud().settingPanel->ActiveInHierarchy());
  EXPECT_EQ(TagOf(hud().playerNameTag)->Rect().anchoredPosition, tagUpright);
  EXPECT_EQ(At(5, 2)->pieceType, PieceType::Knight);
}
