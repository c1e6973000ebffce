// Every screen laid out upright and wide, walked widget by widget with the game's own fonts: each
// shown widget lies on the canvas, no text runs out of its rect, and no two widgets of the layer
// on top (the screen, or the panel open over it) overlap. The screens are built headless; only
// the fonts come from the desktop backend.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "platform/sdl/sdl_text.h"
#include "game/piece_manager.h"
#include "records/save_data.h"
#include "shell/dialog.h"
#include "shell/title.h"
#include "view/game_screen.h"

using namespace platform;

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o, float slack) const {
    return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
  }
};

Box BoxOf(const Node& n) {
  Vec2 c[4];
  n.WorldCorners(c);
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vec2& p : c) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

std::string Where(const Node& n, const Box& b) {
  return fmt::format("{} at ({:.0f},{:.0f})-({:.0f},{:.0f})", n.Path(), b.x0, b.y0, b.x1, b.y1);
}

// Shown and not faded out (a CanvasGroup at alpha 0 hides a closing dialog's parts).
bool Visible(const Node& n) {
  if (!n.ActiveInHierarchy()) return false;
  for (const Node* p = &n; p; p = p->Parent())
    if (auto* g = p->GetComponent<CanvasGroup>(); g && g->alpha <= 0.01f) return false;
  return true;
}

bool IsDebugPanel(const Node& n) {
  for (const Node* p = &n; p; p = p->Parent())
    if (p->Name() == "Debug" || p->Name() == "Debug Object") return true;
  return false;
}

class LayoutWalkTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    fonts_ = std::make_unique<SdlTextEngine>();
    if (!fonts_->Ready()) GTEST_SKIP() << "no fonts through fontconfig (install fonts-dejavu-core)";
    fontService_.emplace(fonts_.get());
    Localization::EnsureLoaded();
  }

  void Turn(bool wide) {
    if (SetCanvasForWindow(wide ? 1280 : 450, wide ? 720 : 800)) scene().Relayout();
    world.Step(2);
  }

  // The walk. `layer`: the root whose widgets are checked against each other (the open panel),
  // or null for the whole screen.
  void Walk(const std::string& what, Node* layer) {
    SCOPED_TRACE(what + (CanvasLandscape() ? " (wide)" : " (upright)"));
    std::vector<std::pair<Node*, Box>> widgets;
    for (Node* root : scene().Roots()) {
      if (!root->GetComponent<Canvas>()) continue;
      for (Graphic* g : root->GetComponentsInChildren<Graphic>()) {
        Node& n = g->GetNode();
        if (!Visible(n) || IsDebugPanel(n)) continue;
        const Box b = BoxOf(n);
        if (b.x1 - b.x0 < 1 || b.y1 - b.y0 < 1) continue;
        auto* text = dynamic_cast<Text*>(g);
        if (text && text->text.empty()) continue;
        // On the canvas (the faint shadows and glows of cards may spill a little).
        EXPECT_TRUE(b.x0 >= -1 && b.y0 >= -1 && b.x1 <= CanvasWidth + 1 && b.y1 <= CanvasHeight + 1)
            << Where(n, b) << " leaves the " << CanvasWidth << "x" << CanvasHeight << " canvas";
        if (text) {
          const TextLayout l = text->Layout();
          const Vec2 size = n.RectSize();
          EXPECT_LE(l.width, size.x + 2) << Where(n, b) << ": \"" << text->text << "\" is cut off at the side";
          EXPECT_LE(l.height, size.y * 1.25f + 2) << Where(n, b) << ": \"" << text->text << "\" is cut off below";
        }
        const bool widget = text || n.GetComponent<Selectable>();
        if (widget && (!layer || n.IsDescendantOf(layer))) widgets.push_back({&n, b});
      }
    }
    for (size_t i = 0; i < widgets.size(); ++i)
      for (size_t k = i + 1; k < widgets.size(); ++k) {
        Node* a = widgets[i].first;
        Node* c = widgets[k].first;
        if (a->IsDescendantOf(c) || c->IsDescendantOf(a) || SameControl(*a, *c)) continue;
        EXPECT_FALSE(widgets[i].second.Overlaps(widgets[k].second, 1))
            << Where(*a, widgets[i].second) << " overlaps " << Where(*c, widgets[k].second);
      }
  }

  // Parts of one control: a label and the button or toggle that holds it, a chip's two looks.
  static bool SameControl(const Node& a, const Node& b) {
    auto control = [](const Node& n) -> const Node* {
      for (const Node* p = &n; p; p = p->Parent())
        if (p->GetComponent<Selectable>()) return p;
      return nullptr;
    };
    const Node* ca = control(a);
    return ca && ca == control(b);
  }

  std::unique_ptr<SdlTextEngine> fonts_;
  std::optional<ScopedService<TextEngine>> fontService_;
};

}  // namespace

TEST_F(LayoutWalkTest, TitleAndItsPanelsFitBothWays) {
  for (bool wide : {false, true}) {
    Turn(wide);
    Open("Title");
    Turn(wide);
    Walk("title", nullptr);
    for (const char* panel : {"Game Setting Panel", "Setting Panel/Setting Window", "Certification Window",
                              "Exit Dialog"}) {
      Node* p = Find(panel);
      ASSERT_NE(p, nullptr) << panel;
      if (auto* d = p->GetComponent<DialogOpenClose>()) d->Open();
      else p->SetActive(true);
      if (std::string(panel).starts_with("Setting")) p->Parent()->SetActive(true);
      world.Step(90);  // past the open animation
      Walk(panel, p->Find("Frame") ? p->Find("Frame") : p);
      p->SetActive(false);
      world.Step(1);
    }
    // Turned while open, a panel keeps open and takes its other place.
    Node* setup = Find("Game Setting Panel");
    setup->GetComponent<DialogOpenClose>()->Open();
    world.Step(90);
    Turn(!wide);
    EXPECT_TRUE(setup->ActiveInHierarchy());
    Walk("setup after a turn", setup->Find("Frame"));
    Turn(wide);
  }
}

TEST_F(LayoutWalkTest, GameScreenFitsBothWaysIn2DAnd3D) {
  for (bool mode2D : {true, false}) {
    for (bool wide : {false, true}) {
      SaveData::SetMode2D(mode2D);
      SaveData::SetCPU(true);
      PieceManager::LoadKifuNo = 0;
      PieceManager::SetBeginner(BeginnerType::None, true);
      Turn(wide);
      Open("Game");
      Turn(wide);
      Walk(mode2D ? "game 2D" : "game 3D", nullptr);
    }
  }
}
