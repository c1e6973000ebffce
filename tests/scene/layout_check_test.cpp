// The layout look finds each kind of fault on a small canvas, and lets a sound layout pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/testing.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

class LayoutCheckTest : public ::testing::Test {
 public:
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* canvas = s.CreateCanvas("Canvas");
  Node* card = MakePanel(s, canvas, "Card", {0, 0}, {600, 600}, Color::Rgb(255, 253, 249));

  Text* Label(const std::string& name, Vec2 pos, Vec2 size, float font = 30, Color c = Color::Rgb(52, 46, 42)) {
    Text* t = MakeText(s, card, name, "Play", pos, size, font, c);
    t->wrap = false;
    return t;
  }
  std::string Problems(float pixelsPerUnit = 0.625f) {
    LayoutCheckOptions o;
    o.pixelsPerUnit = pixelsPerUnit;
    o.minTargetPixels = 44;
    std::string all;
    for (const std::string& p : CheckLayout(s, o)) all += p + "\n";
    return all;
  }
};

}  // namespace

TEST(ContrastRatioTest, KnownPairs) {
  EXPECT_NEAR(ContrastRatio(Color::Black(), Color::White()), 21.0f, 0.01f);
  // Swapping the two colours must not change the ratio.
  EXPECT_NEAR(ContrastRatio(Color::White(), Color::Black()), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio(Color::Rgb(120, 50, 200), Color::Rgb(120, 50, 200)), 1.0f, 0.001f);
  // #767676 on white is the lightest grey that passes 4.5:1.
  EXPECT_NEAR(ContrastRatio(Color::Rgb(118, 118, 118), Color::White()), 4.54f, 0.02f);
}

TEST_F(LayoutCheckTest, ASoundLayoutPasses) {
  Label("A", {0, 100}, {200, 50});
  // A count kept inside its tile's corner, and a centred label whose rect is wider than its chip.
  Node* tile = MakePanel(s, card, "Tile", {-200, 200}, {64, 68}, Color::Rgb(236, 230, 218));
  MakeText(s, tile, "Count", "x2", {12, -20}, {38, 26}, 22, Color::Rgb(52, 46, 42))->alignment = TextAnchor::MiddleRight;
  Node* chip = MakePanel(s, card, "Chip", {150, 200}, {120, 40}, Color::Rgb(236, 230, 218));
  MakeText(s, chip, "Text", "Win", {0, 0}, {160, 36}, 22, Color::Rgb(52, 46, 42));
  Label("B", {0, 0}, {200, 50});
  MakeButton(s, card, "Button", "Start", {0, -120}, {240, 80}, Color::Rgb(47, 93, 80), Color::White(), 20);
  EXPECT_EQ(Problems(), "");
}

TEST_F(LayoutCheckTest, EachFaultIsNamed) {
  struct Case {
    const char* what;
    std::function<void(LayoutCheckTest&)> make;
    const char* expect;
  };
  const Case cases[] = {
      {"overlap", [](LayoutCheckTest& t) { t.Label("A", {0, 0}, {200, 50}), t.Label("B", {0, 30}, {200, 50}); },
       "overlaps"},
      {"too wide", [](LayoutCheckTest& t) { t.Label("A", {0, 0}, {30, 50}); }, "cut off at the side"},
      {"too low", [](LayoutCheckTest& t) { t.Label("A", {0, 0}, {200, 10}); }, "cut off below"},
      {"too small", [](LayoutCheckTest& t) { t.Label("A", {0, 0}, {200, 50}, 16); }, "under 12 px"},
      // A button of 60 units is 37.5 px tall at 0.625 px a unit: under a fingertip.
      {"small target",
       [](LayoutCheckTest& t) {
         MakeButton(t.s, t.card, "Button", "Go", {0, 0}, {240, 60}, Color::Rgb(47, 93, 80), Color::White(), 20);
       },
       "under 44 px"},
      {"faint grey", [](LayoutCheckTest& t) { t.Label("A", {0, 0}, {200, 50}, 30, Color::Rgb(170, 170, 170)); },
       "contrast"},
      {"off the canvas", [](LayoutCheckTest& t) { t.Label("A", {0, 700}, {200, 50}); }, "leaves the"},
      {"at the edge",
       [](LayoutCheckTest& t) {
         MakeButton(t.s, t.card, "Button", "Again", {250, 0}, {220, 80}, Color::Rgb(47, 93, 80), Color::White(), 20);
       },
       "touches the window's edge"},
      // A count in a tile's corner whose right-aligned text reaches past the tile.
      {"off its tile",
       [](LayoutCheckTest& t) {
         Node* tile = MakePanel(t.s, t.card, "Tile", {0, 0}, {64, 68}, Color::Rgb(236, 230, 218));
         MakeText(t.s, tile, "Count", "x2", {18, -22}, {44, 28}, 22, Color::Rgb(52, 46, 42))->alignment =
             TextAnchor::MiddleRight;
       },
       "runs off the panel it is written on (Tile)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = card->ChildCount() - 1; i >= 0; --i) Node::Destroy(card->Child(i));
    world.Step(1);
    c.make(*this);
    EXPECT_NE(Problems().find(c.expect), std::string::npos) << Problems();
  }
}

TEST_F(LayoutCheckTest, AnOverlayIsALayerOfItsOwnAndHiddenPartsDoNotCount) {
  Label("Under", {0, 0}, {200, 50});
  // A dialog over the card: its backdrop and its text may cover the screen under it.
  Node* dialog = s.CreateUiNode("Dialog", canvas);
  dialog->Stretch();
  MakePanel(s, dialog, "Back Filter", {0, 0}, {720, 1280}, Color(0, 0, 0, 0.5f))->AddComponent<Button>();
  // This text shares y -15 to 25 with "Under", so a clean result shows that the two layers are not
  // compared.
  MakeText(s, dialog, "Over", "Sure?", {0, 10}, {200, 50}, 30, Color::White());
  // A hidden label where it would overlap.
  Label("Hidden", {0, 10}, {200, 50})->GetNode().SetActive(false);
  EXPECT_EQ(Problems(), "");
  // Text drawn 12 px tall passes only in a window large enough.
  Label("Small", {0, -200}, {200, 50}, 16);
  EXPECT_EQ(Problems(1.0f), "");
  EXPECT_NE(Problems(0.625f), "");
}
