#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/testing.h"
#include "platform/scene/world.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Records every hook in one shared journal.
struct Journal : ComponentOf<Journal> {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Awake() override { Add("awake"); }
  void OnShow() override { Add("show"); }
  void OnHide() override { Add("hide"); }
  void Start() override { Add("start"); }
  void Update() override { Add("update"); }
  void OnDestroy() override { Add("destroy"); }
  void Add(const char* what) {
    if (log) log->push_back(tag + ":" + what);
  }
};

}  // namespace

TEST(SceneMath, EulerFollowsZXYOrderOfALeftHandedYUpSpace) {
  // Straight down with +Z up on the screen.
  const Quat down = EulerToQuat({90, 0, 0});
  ExpectNear(down * Vec3(0, 0, 1), {0, -1, 0});
  ExpectNear(down * Vec3(0, 1, 0), {0, 0, 1});
  // Yaw is applied last: (90, 180, 0) looks down with -Z up.
  ExpectNear(EulerToQuat({90, 180, 0}) * Vec3(0, 1, 0), {0, 0, -1});
  // Z before X: the roll is inside the pitch.
  const Quat zx = EulerToQuat({90, 0, 90});
  ExpectNear(zx * Vec3(1, 0, 0), EulerToQuat({90, 0, 0}) * (EulerToQuat({0, 0, 90}) * Vec3(1, 0, 0)));

  const Vec3 cases[] = {{45, -90, 0}, {20, 180, 0}, {330, 45, 10}, {10, 350, 0}, {90, 30, 0}};
  for (Vec3 c : cases) {
    const Vec3 back = QuatToEuler(EulerToQuat(c));
    // Same rotation, angles reported in [0, 360).
    ExpectNear(EulerToQuat(back) * Vec3(0.3f, 0.5f, 0.8f), EulerToQuat(c) * Vec3(0.3f, 0.5f, 0.8f));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  ExpectNear(QuatToEuler(EulerToQuat({-10, 0, 0})), {350, 0, 0}, 1e-3f);
}

TEST(SceneNodes, HooksFollowTheShownStateAndDestructionWaitsForTheSafePoint) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  std::vector<std::string> log;
  Node* parent = s.CreateNode("Parent");
  Node* child = s.CreateNode("Child", parent);
  auto* j = child->AddComponent<Journal>();
  j->log = &log;
  j->tag = "c";
  log.clear();  // a component added to a shown node is shown at once (Awake before OnShow)

  world.Step();
  EXPECT_THAT(log, ElementsAre("c:start", "c:update"));
  log.clear();

  parent->SetActive(false);
  world.Step();
  parent->SetActive(false);  // no second hide
  EXPECT_THAT(log, ElementsAre("c:hide"));
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  log.clear();

  child->SetActive(false);
  parent->SetActive(true);  // the child stays hidden under its own flag
  EXPECT_TRUE(log.empty());
  child->SetActive(true);
  EXPECT_THAT(log, ElementsAre("c:show"));
  log.clear();

  NodeRef ref(child);
  Node::Destroy(parent);
  EXPECT_THAT(log, ElementsAre("c:hide"));  // hidden at once
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(s.Find("Child"), nullptr);
  log.clear();
  world.Step();
  EXPECT_THAT(log, ElementsAre("c:destroy"));  // freed at the safe point, never updated again
  EXPECT_TRUE(s.Roots().empty());
}

TEST(SceneNodes, ComponentThatDestroysItsOwnNodeDuringUpdateIsSafe) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  struct SelfDestroy : ComponentOf<SelfDestroy> {
    int* updates = nullptr;
    void Update() override {
      ++*updates;
      Node::Destroy(NodePtr());
    }
  };
  int updates = 0;
  Node* a = s.CreateNode("A");
  a->AddComponent<SelfDestroy>()->updates = &updates;
  Node* b = s.CreateNode("B", a);
  b->AddComponent<SelfDestroy>()->updates = &updates;  // skipped: its parent went first
  world.Step(3);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(s.Roots().empty());
}

TEST(SceneNodes, FindByNameAndByPath) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* dialog = s.CreateUiNode("Dialog");
  Node* frame = s.CreateUiNode("Frame", dialog);
  Node* ok = s.CreateUiNode("Ok", frame);
  Node* filter = s.CreateUiNode("Back Filter", dialog);
  filter->SetActive(false);
  EXPECT_EQ(dialog->Find("Frame/Ok"), ok);
  EXPECT_EQ(dialog->Find("Back Filter"), filter);  // hidden nodes are found
  EXPECT_EQ(dialog->Find("Ok"), nullptr);          // Find looks at direct children
  EXPECT_EQ(dialog->FindInChildren("Ok"), ok);
  EXPECT_EQ(s.Find("Dialog/Frame/Ok"), ok);
  EXPECT_EQ(s.Find("Ok"), ok);
  EXPECT_EQ(s.Find("Dialog/Nothing"), nullptr);
  EXPECT_EQ(ok->Path(), "Dialog/Frame/Ok");
}

TEST(SceneNodes, CopyIsDeepAndPointsAtItsOwnParts) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  struct Piece : ComponentOf<Piece> {
    Node* animator = nullptr;   // inside the template
    Node* board = nullptr;      // outside it
    MeshRenderer* renderer = nullptr;
    int type = 0;
    void Remap(const CopyContext& ctx) override {
      animator = ctx.Map(animator);
      board = ctx.Map(board);
      renderer = ctx.Map(renderer);
    }
  };
  Node* board = s.CreateNode("Board");
  Node* original = s.CreateNode("Piece", board);
  original->SetLocalPosition({1, 2, 3});
  original->SetLocalEulerAngles({0, 180, 0});
  original->SetLayer(8);
  Node* anim = s.CreateNode("Animator", original);
  auto* mr = anim->AddComponent<MeshRenderer>();
  mr->materials = {Material::Make("white", Color::White())};
  auto* p = original->AddComponent<Piece>();
  p->animator = anim;
  p->board = board;
  p->renderer = mr;
  p->type = 4;

  Node* copy = s.Instantiate(*original, board);
  auto* cp = copy->GetComponent<Piece>();
  ASSERT_NE(cp, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->Name(), "Piece");
  EXPECT_EQ(copy->Layer(), 8);
  ExpectNear(copy->LocalPosition(), {1, 2, 3});
  EXPECT_EQ(cp->type, 4);
  EXPECT_EQ(cp->animator, copy->Find("Animator"));
  EXPECT_NE(cp->animator, anim);
  EXPECT_EQ(cp->renderer, copy->Find("Animator")->GetComponent<MeshRenderer>());
  EXPECT_EQ(cp->board, board);  // references outside the copied tree stay
  EXPECT_EQ(cp->renderer->materials[0], mr->materials[0]);  // materials are shared, as assets are
  // Editing the copy leaves the template alone.
  copy->Find("Animator")->SetActive(false);
  EXPECT_TRUE(anim->ActiveSelf());
}

TEST(SceneScreens, ChangeReplacesAllButPersistentRootsAtTheSafePoint) {
  ScopedHeadlessScene world;
  ClearScreens();
  Scene& s = world.scene();
  int titleBuilds = 0;
  RegisterScreen("Boot", [](Scene& sc) { sc.CreateNode("MainManager")->SetPersistent(true); });
  RegisterScreen("Title", [&](Scene& sc) {
    ++titleBuilds;
    sc.CreateCanvas("Canvas");
  });
  RegisterScreen("Game", [](Scene& sc) { sc.CreateNode("Board"); });
  EXPECT_EQ(ScreenIndex("Title"), 1);
  EXPECT_EQ(ScreenNameAt(2), "Game");

  ASSERT_TRUE(s.LoadScreenNow("Boot"));
  ASSERT_TRUE(s.LoadScreen(1));
  EXPECT_EQ(s.ScreenName(), "Boot");  // not before the safe point
  world.Step();
  EXPECT_EQ(s.ScreenName(), "Title");
  EXPECT_EQ(titleBuilds, 1);
  EXPECT_NE(s.Find("MainManager"), nullptr);
  EXPECT_NE(s.Find("Canvas"), nullptr);

  Node* loose = s.CreateNode("Holder");
  Node* kept = s.CreateNode("Fade", loose);
  kept->SetPersistent(true);  // moves to the root
  EXPECT_EQ(kept->Parent(), nullptr);

  s.LoadScreen("Game");
  world.Step();
  EXPECT_EQ(s.ScreenName(), "Game");
  EXPECT_EQ(s.Find("Canvas"), nullptr);
  EXPECT_EQ(s.Find("Holder"), nullptr);
  EXPECT_NE(s.Find("Fade"), nullptr);
  EXPECT_NE(s.Find("MainManager"), nullptr);
  EXPECT_NE(s.Find("Board"), nullptr);

  ScopedDebugBuild debug(true);
  LogCapture cap;
  EXPECT_FALSE(s.LoadScreen("Nowhere"));
  EXPECT_TRUE(cap.Contains("Nowhere"));
  world.Step();
  EXPECT_EQ(s.ScreenName(), "Game");
  ClearScreens();
}

TEST(ScenePhysics, RaysHitTheNearestColliderOfTheMaskOnShownNodes) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  // A camera above the board looking straight down, as the 2D view does.
  Node* camNode = s.CreateNode("Camera");
  camNode->SetLocalPosition({0, 10, 0});
  camNode->SetLocalEulerAngles({90, 0, 0});
  auto* cam = camNode->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 4;

  auto addBox = [&](const char* name, Vec3 pos, int layer) {
    Node* n = s.CreateNode(name);
    n->SetLocalPosition(pos);
    n->SetLayer(layer);
    n->AddComponent<BoxCollider>()->size = {1, 0.2f, 1};
    return n;
  };
  Node* piece = addBox("Piece", {0, 0.5f, 0}, 8);
  Node* marker = addBox("Marker", {0, 1.0f, 0}, 9);  // above the piece: hit first
  Node* far = addBox("Far", {2, 0.5f, 2}, 8);

  const Ray centre = cam->ScreenPointToRay({CanvasWidth / 2, CanvasHeight / 2});
  ExpectNear(centre.direction, {0, -1, 0});
  auto hit = Physics::Raycast(centre, 20, (1u << 8) | (1u << 9));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, marker);
  EXPECT_NEAR(hit->point.y, 1.1f, 1e-3f);
  hit = Physics::Raycast(centre, 20, 1u << 8);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, piece);
  EXPECT_FALSE(Physics::Raycast(centre, 5, 1u << 8));  // too short
  marker->SetActive(false);
  EXPECT_EQ(Physics::Raycast(centre, 20)->node, piece);

  // +Z is up on the screen: a point above the centre finds the box at +Z.
  const Vec3 onScreen = cam->WorldToScreenPoint({2, 0.5f, 2});
  EXPECT_GT(onScreen.y, CanvasHeight / 2);
  EXPECT_GT(onScreen.x, CanvasWidth / 2);
  auto farHit = Physics::Raycast(cam->ScreenPointToRay(Vec2(onScreen)), 20, 1u << 8);
  ASSERT_TRUE(farHit);
  EXPECT_EQ(farHit->node, far);

  // A turned, scaled collider is hit where it really is.
  Node* tilted = addBox("Tilted", {-2, 0, 0}, 10);
  tilted->SetLocalEulerAngles({0, 45, 0});
  tilted->SetLocalScale({2, 1, 0.2f});
  // A yaw of +45 turns +X towards -Z.
  Ray r{{-2 + 0.6f, 5, -0.6f}, {0, -1, 0}};  // along the box's long side
  EXPECT_TRUE(Physics::Raycast(r, 20, 1u << 10));
  Ray miss{{-2 + 0.6f, 5, 0.6f}, {0, -1, 0}};  // beside its thin side
  EXPECT_FALSE(Physics::Raycast(miss, 20, 1u << 10));
}

TEST(SceneWorld, PerspectiveCameraRayGoesThroughTheLookedAtPoint) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* pivot = s.CreateNode("Pivot");
  pivot->SetLocalEulerAngles({45, 0, 0});
  Node* camNode = s.CreateNode("Camera", pivot);
  camNode->SetLocalPosition({0, 0, -6});
  auto* cam = camNode->AddComponent<Camera>();
  cam->fieldOfView = 40;
  // The pivot's origin is straight ahead of the camera, in the middle of the view.
  const Vec3 p = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(p.x, CanvasWidth / 2, 0.01f);
  EXPECT_NEAR(p.y, CanvasHeight / 2, 0.01f);
  EXPECT_NEAR(p.z, 6, 1e-3f);
  const Ray r = cam->ScreenPointToRay({CanvasWidth / 2, CanvasHeight / 2});
  ExpectNear(r.At(6), {0, 0, 0}, 1e-3f);
}

TEST(SceneWorld, LatheMeshIsClosedAroundItsAxis) {
  auto m = MakeLathe({{0, 0}, {0.2f, 0}, {0.15f, 0.5f}, {0, 0.6f}}, 16);
  ASSERT_FALSE(m->indices.empty());
  EXPECT_EQ(m->indices.size() % 3, 0u);
  EXPECT_NEAR(m->BoundsMax().y, 0.6f, 1e-5f);
  EXPECT_NEAR(m->BoundsMax().x, 0.2f, 1e-5f);
  EXPECT_NEAR(m->BoundsMin().z, -0.2f, 1e-2f);
  for (auto& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3f);
  // Two material slots by combining.
  auto two = Combine({{m, Mat4(1.0f)}, {MakeBox({0.4f, 0.1f, 0.4f}), Mat4(1.0f)}});
  EXPECT_EQ(two->SubMeshCount(), 2);
}

namespace {

// A layout computed from other widgets' places, as a menu laid out by progress is.
struct FollowsCanvas : ComponentOf<FollowsCanvas> {
  int turns = 0;
  float seenX = 0;
  Node* watched = nullptr;
  void OnCanvasChanged() override {
    ++turns;
    seenX = watched->Rect().anchoredPosition.x;
  }
};

}  // namespace

TEST(SceneLayout, ScreensThatTurnTakeTheirPlacesOfTheCanvasOrientationAndKeepTheirState) {
  ScopedHeadlessScene world;
  ClearScreens();
  Scene& s = world.scene();
  FollowsCanvas* f = nullptr;
  RegisterScreen("Turning", [&](Scene& sc) {
    Node* canvas = sc.CreateCanvas("Canvas");
    Node* board = sc.CreateUiNode("Board", canvas);
    board->Place({0, 40}, {720, 720});
    InLandscape(board, {-280, 0}, {720, 720});
    Node* side = sc.CreateUiNode("Side", canvas);
    side->Place({0, -500}, {700, 120});
    InLandscape(side, {360, -100});
    side->SetActive(false);  // hidden widgets turn too
    sc.CreateUiNode("Still", canvas)->Place({10, 10}, {50, 50});
    f = canvas->AddComponent<FollowsCanvas>();
    f->watched = board;
  }, ScreenShape::Turns);
  RegisterScreen("Upright", [](Scene& sc) { sc.CreateCanvas("Canvas"); });

  EXPECT_FALSE(CanvasLandscape());
  EXPECT_EQ(Vec2(CanvasWidth, CanvasHeight), Vec2(720, 1280));
  ASSERT_TRUE(s.LoadScreenNow("Turning"));
  Node* board = s.Find("Canvas/Board");
  Node* side = s.Find("Canvas/Side");
  EXPECT_EQ(board->Rect().anchoredPosition, Vec2(0, 40));

  // A tall window keeps the canvas; a wide one turns it and the scene.
  EXPECT_FALSE(SetCanvasForWindow(450, 800));
  EXPECT_FALSE(SetCanvasForWindow(0, 0));  // minimised: nothing changes
  ASSERT_TRUE(SetCanvasForWindow(800, 450));
  EXPECT_EQ(Vec2(CanvasWidth, CanvasHeight), Vec2(1280, 720));
  s.Relayout();
  EXPECT_EQ(board->Rect().anchoredPosition, Vec2(-280, 0));
  EXPECT_EQ(side->Rect().anchoredPosition, Vec2(360, -100));
  EXPECT_EQ(side->Rect().sizeDelta, Vec2(700, 120));  // the same size unless given
  EXPECT_FALSE(side->ActiveSelf());
  EXPECT_EQ(s.Find("Canvas/Still")->Rect().anchoredPosition, Vec2(10, 10));
  // Computed layouts run after the places are set.
  EXPECT_EQ(f->turns, 1);
  EXPECT_EQ(f->seenX, -280);
  // A root rect covers the turned canvas.
  Vec2 c[4];
  s.Find("Canvas")->WorldCorners(c);
  EXPECT_EQ(c[2], Vec2(1280, 720));

  // A screen that stands upright only keeps the upright canvas in the wide window...
  ASSERT_TRUE(s.LoadScreenNow("Upright"));
  EXPECT_FALSE(CanvasLandscape());
  EXPECT_FALSE(SetCanvasForWindow(1920, 1080));
  // ...and one that turns is built wide at once, with the same list of widgets.
  ASSERT_TRUE(s.LoadScreenNow("Turning"));
  EXPECT_TRUE(CanvasLandscape());
  board = s.Find("Canvas/Board");
  EXPECT_EQ(board->Rect().anchoredPosition, Vec2(-280, 0));
  ASSERT_TRUE(SetCanvasForWindow(1080, 1920));
  s.Relayout();
  EXPECT_EQ(board->Rect().anchoredPosition, Vec2(0, 40));
  EXPECT_EQ(f->seenX, 0);
  ClearScreens();
}
