// The 3D board in every window shape: the home camera shows the whole board with its frame and
// the pieces inside the canvas and clear of the name tags; a turned camera keeps the board's
// centre in view.
#include <algorithm>
#include <cmath>

#include "platform/ui/layout_check.h"
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {

struct WindowShape {
  int width, height;
};

// Canvas rectangle (left, bottom, right, top) of a UI node.
Vec4 CanvasRect(const Node& n) {
  Vec2 c[4];
  n.WorldCorners(c);
  Vec4 r{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Vec2& p : c) r = {std::min(r.x, p.x), std::min(r.y, p.y), std::max(r.z, p.x), std::max(r.w, p.y)};
  return r;
}

bool Overlap(Vec4 a, Vec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

class BoardFramingTest : public GameScreenTest, public ::testing::WithParamInterface<WindowShape> {
 protected:
  void TearDown() override { SetCanvasLandscape(false); }

  // Where every corner of a mesh's bounds lands on the canvas; false when one is behind the camera.
  bool Project(const Node& node, std::vector<Vec2>& out) {
    const auto* filter = node.GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return true;
    const Vec3 lo = filter->mesh->BoundsMin(), hi = filter->mesh->BoundsMax();
    const Mat4 m = node.WorldMatrix();
    for (int k = 0; k < 8; ++k) {
      const Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
      const Vec3 s = board().mainCamera->WorldToScreenPoint(Vec3(m * Vec4(p, 1)));
      if (s.z <= 0) return false;
      out.push_back({s.x, s.y});
    }
    return true;
  }
};

TEST_P(BoardFramingTest, HomeViewShowsTheWholeBoardClearOfTheTagsAndATurnKeepsItsCentre) {
  const WindowShape shape = GetParam();
  Open({.mode2D = false});
  if (SetCanvasForWindow(shape.width, shape.height)) world.scene().Relayout();
  world.Step(2);
  ASSERT_EQ(CanvasLandscape(), shape.width > shape.height);

  // The frame, the squares and every piece (each by the corners of its bounds).
  std::vector<Vec2> points;
  for (const char* part : {"Frame", "Squares"}) {
    const Node* n = board().board3D->Find(part);
    ASSERT_NE(n, nullptr) << part;
    ASSERT_TRUE(Project(*n, points)) << part;
  }
  for (Piece* p : pm().pieceList) {
    if (Node* model = board().PieceModel(p->id)) {
      ASSERT_TRUE(Project(*model, points)) << p->name;
    }
  }
  Vec4 box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Vec2& p : points) box = {std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x), std::max(box.w, p.y)};
  EXPECT_GE(box.x, 0.0f);
  EXPECT_GE(box.y, 0.0f);
  EXPECT_LE(box.z, CanvasWidth);
  EXPECT_LE(box.w, CanvasHeight);
  for (const Image* tag : {hud().playerNameTag, hud().enemyNameTag}) {
    const Vec4 r = CanvasRect(tag->GetNode());
    EXPECT_FALSE(Overlap(box, r)) << tag->GetNode().Name() << ": board " << box.x << "," << box.y << " to " << box.z
                                  << "," << box.w << ", tag " << r.x << "," << r.y << " to " << r.z << "," << r.w;
  }
  // Nothing the HUD draws on the canvas (the column's panels and buttons, the move list) covers
  // the board as the view reports it, and that report holds the frame and the pieces.
  const LayoutRegion region = screen->BoardRegion();
  EXPECT_LE(region.box.x, box.x + 0.5f);
  EXPECT_LE(region.box.y, box.y + 0.5f);
  EXPECT_GE(region.box.z, box.z - 0.5f);
  EXPECT_GE(region.box.w, box.w - 0.5f);
  LayoutCheckOptions check;
  check.regions = {region};
  for (const std::string& p : CheckLayout(world.scene(), check))
    if (p.find(" covers ") != std::string::npos) ADD_FAILURE() << p;
  // Not lost in a corner either: the board takes most of its place.
  const Vec4 area = hud().BoardArea();
  EXPECT_GT((box.z - box.x) / (area.z - area.x), 0.85f);

  // Turned by the player, in steps round the board and up and down, and by every preset.
  const Vec3 centre = board().boardRoot->Position();
  auto centreShows = [&](const std::string& how) {
    const Vec3 s = board().mainCamera->WorldToScreenPoint(centre);
    EXPECT_GT(s.z, 0.0f) << how;
    EXPECT_TRUE(s.x > 0 && s.x < CanvasWidth && s.y > 0 && s.y < CanvasHeight)
        << how << ": the board's centre at " << s.x << "," << s.y;
  };
  const Vec2 empty = CanvasLandscape() ? Vec2(40, 40) : Vec2(40, 300);  // beside the board
  const Node& pivot = board().observationCamera->GetNode();
  for (int step = 0; step < 6; ++step) {
    const Vec3 before = pivot.LocalEulerAngles();
    world.Drag(empty, empty + Vec2(140, step % 2 ? 60.0f : -60.0f), 8);
    const float turned = NormalizeAngle(pivot.LocalEulerAngles().y - before.y);
    EXPECT_GT(std::min(turned, 360 - turned), 10.0f) << "drag " << step << " turned nothing";
    centreShows("after drag " + std::to_string(step));
  }
  for (int preset = 0; preset < 8; ++preset) {
    board().ChangeCamera();
    centreShows("preset " + std::to_string(preset + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardFramingTest,
                         ::testing::Values(WindowShape{450, 800}, WindowShape{800, 450}, WindowShape{1280, 720},
                                           WindowShape{1920, 1080}, WindowShape{1200, 700}, WindowShape{700, 1200}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
