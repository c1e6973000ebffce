// Per-frame costs of the runtime without a window: a UI screen's frame (updates, input routing,
// draw list) and the board's touch ray, plus copying a piece. The window's own frame time,
// the time to the first frame and peak memory come from `tavelon --stats` under Xvfb.
#include <benchmark/benchmark.h>

#include "platform/scene/testing.h"
#include "platform/scene/world.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// Twelve rows of a button and a toggle run from y = 520 down to 520 - 11 * 90 = -470, with a
// scrolling list below them. Labels mix Japanese and Latin text.
void BuildMenu(Scene& s) {
  Node* canvas = s.CreateCanvas("Canvas");
  MakePanel(s, canvas, "Background", {0, 0}, {720, 1280}, Color::Rgb(240, 236, 226));
  for (int i = 0; i < 12; ++i) {
    const float y = 520.0f - static_cast<float>(i) * 90.0f;
    MakeButton(s, canvas, "Button", "対局を始める Start " + std::to_string(i), {-160, y}, {300, 80});
    MakeToggle(s, canvas, "Toggle", "設定 Option", {180, y}, {280, 70});
  }
  ScrollRect* list = MakeScrollView(s, canvas, "List", {0, -560}, {680, 120}, {680, 800});
  for (int i = 0; i < 10; ++i) {
    Node* row = MakeButton(s, list->content, "Row", "保存 " + std::to_string(i), {0, 0}, {660, 76});
    // Anchored to the top centre of the content, so y counts down from its upper edge: row 0 is at
    // -40 and row 9 at -760. Ten rows 80 apart fill the content's 800, far more than the 120 in
    // view.
    row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1};
    row->Rect().anchoredPosition = {0, -40.0f - 80.0f * static_cast<float>(i)};
  }
}

void BM_UiScreenFrame(benchmark::State& state) {
  ScopedHeadlessScene world;
  BuildMenu(world.scene());
  size_t quads = 0;
  for (auto _ : state) {
    // Queued before the step so that this frame has a pointer event to route.
    Input::QueuePointerMove({200, 600});
    world.Step();
    // 0.625 is 450 / 720, a 720-wide layout shown in a 450-wide window.
    quads = BuildUiDrawList(world.scene(), 0.625f).size();
    benchmark::DoNotOptimize(quads);
  }
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_UiScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardTouchRay(benchmark::State& state) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* pivot = s.CreateNode("Pivot");
  pivot->SetLocalEulerAngles({45, 0, 0});
  Node* camNode = s.CreateNode("Camera", pivot);
  camNode->SetLocalPosition({0, 0, -7});
  auto* cam = camNode->AddComponent<Camera>();
  // Gives 64 markers and 32 pieces, two ranks on each side, so the ray has 96 boxes to consider.
  // Subtracting 3.5 centres the board on the origin: columns run from -1.55575 to 1.55575. Markers
  // are 0.44 wide on a pitch of 0.4445, so neighbours do not overlap.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      Node* marker = s.CreateNode("Marker", nullptr);
      marker->SetLocalPosition({(x - 3.5f) * 0.4445f, 0.3f, (y - 3.5f) * 0.4445f});
      marker->SetLayer(9);
      marker->AddComponent<BoxCollider>()->size = {0.44f, 0.05f, 0.44f};
      if (y < 2 || y > 5) {
        Node* piece = s.CreateNode("Piece");
        piece->SetLocalPosition({(x - 3.5f) * 0.4445f, 0, (y - 3.5f) * 0.4445f});
        piece->SetLayer(8);
        piece->AddComponent<BoxCollider>()->size = {0.3f, 0.6f, 0.3f};
      }
    }
  float x = 100;
  for (auto _ : state) {
    // Sweeps across the screen in steps of 7 and returns to 100 after 625, so the rays do not all
    // meet the same boxes.
    x = x > 620 ? 100 : x + 7;
    // The mask lets through layers 8 and 9, the pieces and the markers.
    auto hit = Physics::Raycast(cam->ScreenPointToRay({x, 640}), 10, (1u << 8) | (1u << 9));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_BoardTouchRay)->Unit(benchmark::kMicrosecond);

// The original has a child with a mesh and a renderer, so a copy covers a small tree and not a
// single node.
void BM_CopyAndDestroyPieces(benchmark::State& state) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* board = s.CreateNode("Board");
  Node* original = s.CreateNode("Piece", board);
  original->AddComponent<BoxCollider>();
  Node* anim = s.CreateNode("Animator", original);
  anim->AddComponent<MeshFilter>()->mesh = MakeLathe({{0, 0}, {0.2f, 0}, {0.1f, 0.4f}, {0, 0.5f}});
  anim->AddComponent<MeshRenderer>();
  for (auto _ : state) {
    std::vector<Node*> copies;
    for (int i = 0; i < 32; ++i) copies.push_back(s.Instantiate(*original, board));
    for (Node* c : copies) Node::Destroy(c);
    // Kept inside the loop, so that clearing up after the 32 destroyed copies is part of the
    // measured time.
    s.SafePoint();
  }
}
BENCHMARK(BM_CopyAndDestroyPieces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
