#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/input.h"
#include "platform/scene/scene.h"
#include "platform/scene/testing.h"
#include "platform/service.h"
#include "platform/ui/line_breaks.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"

using namespace platform;

namespace {

class UiTest : public ::testing::Test {
 protected:
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* canvas = s.CreateCanvas("Canvas");
  // Canvas point of a node's centre.
  static Vec2 Centre(Node* n) {
    Vec2 c[4];
    n->WorldCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }
};

}  // namespace

TEST_F(UiTest, RectsFollowAnchorsPivotAndParents) {
  Node* panel = s.CreateUiNode("Panel", canvas);
  panel->Place({0, 100}, {600, 400});  // centre anchors: relative to the canvas centre
  Vec2 c[4];
  panel->WorldCorners(c);
  EXPECT_FLOAT_EQ(c[0].x, 60);
  EXPECT_FLOAT_EQ(c[0].y, 640 + 100 - 200);
  EXPECT_FLOAT_EQ(c[2].x, 660);

  Node* bar = s.CreateUiNode("Bar", panel);  // stretched along the top edge, 50 high
  bar->Rect().anchorMin = {0, 1};
  bar->Rect().anchorMax = {1, 1};
  bar->Rect().pivot = {0.5f, 1};
  bar->Rect().sizeDelta = {-20, 50};
  bar->Rect().anchoredPosition = {0, -10};
  EXPECT_EQ(bar->RectSize(), Vec2(580, 50));
  bar->WorldCorners(c);
  EXPECT_FLOAT_EQ(c[1].y, 940 - 10);
  EXPECT_FLOAT_EQ(c[0].x, 70);

  // localPosition is the pivot relative to the parent's pivot, as layouts write it.
  Node* promo = s.CreateUiNode("Promotion", canvas);
  promo->Place({0, 0}, {400, 100});
  promo->SetLocalPosition({0, 292.5f, 0});
  EXPECT_FLOAT_EQ(Centre(promo).y, 640 + 292.5f);
  promo->SetLocalEulerAngles({0, 0, 180});  // upside down, same place
  EXPECT_FLOAT_EQ(Centre(promo).y, 640 + 292.5f);
  EXPECT_TRUE(promo->ContainsCanvasPoint({360 + 190, 640 + 292.5f}));
  promo->SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_FALSE(promo->ContainsCanvasPoint({360 + 190, 640 + 292.5f}));
}

TEST_F(UiTest, TopmostTargetGetsTheTapAndBlocksTheWorld) {
  int under = 0, over = 0;
  Node* a = MakeButton(s, canvas, "Under", "A", {0, 0}, {300, 120});
  a->GetComponent<Button>()->onClick.AddListener([&] { ++under; });
  world.Tap({360, 640});
  EXPECT_EQ(under, 1);

  // A later canvas with a higher order covers the button, like a dialog's back filter.
  Node* top = s.CreateCanvas("Dialog", 10);
  Node* filter = MakePanel(s, top, "Back Filter", {0, 0}, {720, 1280}, Color(0, 0, 0, 0.5f));
  Node* b = MakeButton(s, filter, "Over", "B", {0, -300}, {300, 120});
  b->GetComponent<Button>()->onClick.AddListener([&] { ++over; });
  world.Tap({360, 640});
  EXPECT_EQ(under, 1);  // the filter took it
  world.Tap({360, 340});
  EXPECT_EQ(over, 1);

  // The world sees no press over UI.
  Input::QueuePointerDown({360, 640});
  world.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::PointerOverUI());
  Input::QueuePointerUp({360, 640});
  world.Step();
  top->SetActive(false);
  a->SetActive(false);
  Input::QueuePointerDown({360, 640});
  world.Step();
  EXPECT_FALSE(Input::PointerOverUI());
  Input::QueuePointerUp({360, 640});
  world.Step();

  // A release away from the pressed button is no click; a disabled button never clicks.
  a->SetActive(true);
  world.Drag({360, 640}, {360, 1000}, 3);
  EXPECT_EQ(under, 1);
  a->GetComponent<Button>()->interactable = false;
  world.Tap({360, 640});
  EXPECT_EQ(under, 1);
  auto* group = a->AddComponent<CanvasGroup>();
  a->GetComponent<Button>()->interactable = true;
  group->interactable = false;
  world.Tap({360, 640});
  EXPECT_EQ(under, 1);
  group->interactable = true;
  world.Tap({360, 640});
  EXPECT_EQ(under, 2);
}

TEST_F(UiTest, AMoveInTheFrameOfThePressOrTheReleaseMovesNeither) {
  // A window system may report the pointer elsewhere right after a press or a release (entering
  // the window).
  int clicks = 0;
  Node* a = MakeButton(s, canvas, "A", "A", {0, 0}, {300, 120});
  a->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Input::QueuePointerDown({360, 640});
  Input::QueuePointerMove({360, 1100});
  world.Step();
  EXPECT_EQ(Input::MousePosition(), Vec2(360, 640));
  Input::QueuePointerUp({360, 640});
  world.Step(2);
  EXPECT_EQ(clicks, 1);
  Input::QueuePointerDown({360, 640});
  world.Step();
  Input::QueuePointerUp({360, 640});
  Input::QueuePointerMove({360, 1100});
  world.Step();
  EXPECT_EQ(clicks, 2) << "released on the button, the move came after";
  EXPECT_EQ(Input::MousePosition(), Vec2(360, 640));
  world.Step();
  EXPECT_EQ(Input::MousePosition(), Vec2(360, 1100));
  Input::QueuePointerDown({360, 640});
  Input::QueuePointerMove({360, 1100});
  Input::QueuePointerUp({360, 1100});
  world.Step(3);
  EXPECT_EQ(clicks, 2) << "released away from the button";
}

TEST_F(UiTest, ButtonTintsWhilePressed) {
  Node* a = MakeButton(s, canvas, "A", "A", {0, 0}, {300, 120});
  auto* img = a->GetComponent<Image>();
  Input::QueuePointerMove({360, 640});
  Input::QueuePointerDown({360, 640});
  world.Step();
  world.Step();
  EXPECT_EQ(img->stateTint, a->GetComponent<Button>()->pressedColor);
  EXPECT_EQ(img->color, Color::White());
  Input::QueuePointerUp({360, 640});
  world.Step(2);
  EXPECT_NE(img->stateTint, a->GetComponent<Button>()->pressedColor);
}

TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn) {
  Node* holder = s.CreateUiNode("Colours", canvas);
  auto* group = holder->AddComponent<ToggleGroup>();
  Toggle* white = MakeToggle(s, holder, "White", "White", {0, 100}, {300, 80}, group);
  Toggle* black = MakeToggle(s, holder, "Black", "Black", {0, -100}, {300, 80}, group);
  std::vector<std::string> events;
  white->onValueChanged.AddListener([&](bool on) { events.push_back(std::string("w") + (on ? "1" : "0")); });
  black->onValueChanged.AddListener([&](bool on) { events.push_back(std::string("b") + (on ? "1" : "0")); });
  white->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(white->graphic->ActiveSelf());

  world.Tap(Centre(&black->GetNode()));
  EXPECT_THAT(events, ::testing::ElementsAre("w0", "b1"));
  EXPECT_FALSE(white->IsOn());
  EXPECT_FALSE(white->graphic->ActiveSelf());
  world.Tap(Centre(&black->GetNode()));  // no switching the last one off
  EXPECT_TRUE(black->IsOn());
  EXPECT_EQ(events.size(), 2u);

  // A copied pair forms its own group.
  Node* copy = s.Instantiate(*holder, canvas);
  auto* cg = copy->GetComponent<ToggleGroup>();
  EXPECT_EQ(cg->Toggles().size(), 2u);
  Toggle* cw = copy->Find("White")->GetComponent<Toggle>();
  cw->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(black->IsOn());
  EXPECT_FALSE(copy->Find("Black")->GetComponent<Toggle>()->IsOn());
}

TEST_F(UiTest, DropdownOpensAListAndChoosesTheTappedEntry) {
  Dropdown* d = MakeDropdown(s, canvas, "Level", {0, 300}, {400, 80}, {"Lv 1", "Lv 2", "Lv 3"});
  int chosen = -1;
  d->onValueChanged.AddListener([&](int v) { chosen = v; });
  EXPECT_EQ(d->captionText->text, "Lv 1");
  world.Tap(Centre(&d->GetNode()));
  ASSERT_TRUE(d->IsExpanded());
  Node* item = d->ListNode()->Find("Items/Item 2");
  ASSERT_NE(item, nullptr);
  world.Tap(Centre(item));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(d->Value(), 2);
  EXPECT_EQ(d->captionText->text, "Lv 3");
  EXPECT_FALSE(d->IsExpanded());

  // A tap beside the list closes it without a change.
  world.Tap(Centre(&d->GetNode()));
  ASSERT_TRUE(d->IsExpanded());
  chosen = -1;
  world.Tap({30, 30});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(chosen, -1);
  d->SetValueWithoutNotify(7);  // clamped
  EXPECT_EQ(d->Value(), 2);
}

TEST_F(UiTest, InputFieldTakesTypedTextUntilEnter) {
  InputField* f = MakeInputField(s, canvas, "Title", "タイトル", {0, 0}, {500, 80});
  f->characterLimit = 5;
  std::string ended;
  f->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  EXPECT_TRUE(f->placeholder->GetNode().ActiveSelf());
  world.Tap({360, 640});
  ASSERT_TRUE(f->IsFocused());
  EXPECT_TRUE(Input::TextInputActive());
  Input::QueueText("対局a\tb");
  world.Step();
  EXPECT_EQ(f->GetText(), "対局ab");  // the tab never enters
  world.Key(Key::Backspace);
  EXPECT_EQ(f->GetText(), "対局a");  // one character, not one byte
  Input::QueueText("123456");
  world.Step();
  EXPECT_EQ(f->GetText(), "対局a12");  // the limit counts characters
  world.Key(Key::Enter);
  EXPECT_FALSE(f->IsFocused());
  EXPECT_FALSE(Input::TextInputActive());
  EXPECT_EQ(ended, "対局a12");
  EXPECT_EQ(f->textComponent->text, "対局a12");
  // A tap elsewhere also ends an edit.
  world.Tap({360, 640});
  ASSERT_TRUE(f->IsFocused());
  ended.clear();
  world.Tap({360, 100});
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(ended, "対局a12");
}

TEST_F(UiTest, ScrollViewDragsClipsAndTakesThePressFromItsButtons) {
  ScrollRect* sr = MakeScrollView(s, canvas, "List", {0, 0}, {600, 400}, {600, 1200});
  sr->horizontal = false;
  sr->inertia = false;
  int clicks = 0;
  Node* row = MakeButton(s, sr->content, "Row", "row", {0, 0}, {600, 100});
  row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1};
  row->Rect().anchoredPosition = {0, -50};
  row->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  sr->SetNormalizedPosition({0, 1});  // top
  EXPECT_NEAR(sr->NormalizedPosition().y, 1.0f, 1e-5f);
  const Vec2 rowAt = Centre(row);
  world.Tap(rowAt);
  EXPECT_EQ(clicks, 1);

  world.Drag(rowAt, rowAt + Vec2(0, 400), 8);  // drag up: content moves up by 400 of 800
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(sr->NormalizedPosition().y, 0.5f, 1e-3f);
  world.Drag({360, 500}, {360, 1270}, 8);  // past the end: clamped
  EXPECT_NEAR(sr->NormalizedPosition().y, 0.0f, 1e-4f);

  // The row is now above the view: clipped from drawing and from taps.
  sr->SetNormalizedPosition({0, 0.5f});
  auto quads = BuildUiDrawList(s);
  bool shown = false;
  for (auto& q : quads)
    if (q.node == row) shown = shown || !(q.clip.w <= 840.0f + 1e-3f && q.pos[0].y > q.clip.w);
  EXPECT_FALSE(shown);
  world.Tap(Centre(row));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TextIsLaidOutOnceUntilSomethingItDependsOnChanges) {
  Text* t = MakeText(s, canvas, "Label", "対局 Start", {0, 0}, {300, 60}, 40);
  t->bestFit = true;  // several trial layouts count as one
  const uint64_t before = Text::LayoutCount();
  for (int i = 0; i < 5; ++i) BuildUiDrawList(s);
  EXPECT_EQ(Text::LayoutCount() - before, 1u);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"text", [&] { t->text = "対局を始めましょう Let us start"; }},
      {"rect", [&] { t->GetNode().Rect().sizeDelta.x = 200; }},
      {"font size", [&] { t->fontSize = 30; }},
      {"wrap", [&] { t->wrap = false; }},
      {"ellipsis", [&] { t->ellipsis = true; }},
  };
  for (const Change& c : changes) {
    const uint64_t at = Text::LayoutCount();
    c.apply();
    BuildUiDrawList(s);
    BuildUiDrawList(s);
    EXPECT_EQ(Text::LayoutCount() - at, 1u) << c.what;
  }
  // Colour and tint change the picture, not the layout.
  const uint64_t at = Text::LayoutCount();
  t->color = Color::Rgb(200, 0, 0);
  BuildUiDrawList(s);
  EXPECT_EQ(Text::LayoutCount(), at);
}

TEST_F(UiTest, ScrollViewLaysOutDrawsAndHitTestsOnlyTheRowsInView) {
  ScrollRect* sr = MakeScrollView(s, canvas, "List", {0, 0}, {600, 395}, {600, 100 * 100});
  sr->horizontal = false;
  sr->inertia = false;
  std::vector<Node*> rows;
  int clicked = -1;
  for (int i = 0; i < 100; ++i) {
    Node* row = MakeButton(s, sr->content, "Row", "row " + std::to_string(i), {0, 0}, {600, 90});
    row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1};
    row->Rect().pivot = {0.5f, 1};
    row->Rect().anchoredPosition = {0, -100.0f * static_cast<float>(i)};
    // A shadow that hangs 8 below the row's own rect.
    Node* shadow = MakePanel(s, row, "Shadow", {0, -8}, {600, 90}, Color(0, 0, 0, 0.2f));
    shadow->GetComponent<Image>()->raycastTarget = false;
    row->GetComponent<Button>()->onClick.AddListener([&clicked, i] { clicked = i; });
    rows.push_back(row);
  }
  sr->SetNormalizedPosition({0, 1});  // rows 0 to 3 in view (the view is 395 high)
  auto rowsDrawn = [&] {
    std::set<int> drawn;
    for (const UiQuad& q : BuildUiDrawList(s))
      for (int i = 0; i < 100; ++i)
        if (q.node && (q.node == rows[static_cast<size_t>(i)] || q.node->IsDescendantOf(rows[static_cast<size_t>(i)]))) drawn.insert(i);
    return drawn;
  };
  const uint64_t layoutsBefore = Text::LayoutCount();
  EXPECT_EQ(rowsDrawn(), (std::set<int>{0, 1, 2, 3}));
  EXPECT_LE(Text::LayoutCount() - layoutsBefore, 4u);  // the labels of the rows in view only

  // Later frames do not even visit the hidden rows, for drawing or for the pointer.
  UiWalkCounters() = {};
  Input::QueuePointerMove(Centre(rows[1]));
  world.Step(1);
  BuildUiDrawList(s);
  EXPECT_GE(UiWalkCounters().skippedSubtrees, 2u * 95u);
  EXPECT_LT(UiWalkCounters().visited, 2u * 60u);
  EXPECT_EQ(s.Events().Raycast(Centre(rows[1])).node, rows[1]);

  // A row just above the view still shows the shadow that hangs into it.
  sr->SetNormalizedPosition({0, 1.0f - 594.0f / (10000.0f - 395.0f)});  // row 5's bottom 4 above the top
  std::set<int> drawn = rowsDrawn();
  EXPECT_TRUE(drawn.count(5)) << "the shadow of row 5";
  EXPECT_FALSE(drawn.count(4));
  EXPECT_TRUE(drawn.count(6));

  // Scrolled to the end, the last rows come into view and take taps.
  sr->SetNormalizedPosition({0, 0});
  drawn = rowsDrawn();
  EXPECT_TRUE(drawn.count(99));
  EXPECT_FALSE(drawn.count(0));
  world.Tap(Centre(rows[98]));
  EXPECT_EQ(clicked, 98);
}

TEST_F(UiTest, EllipsisKeepsAHugeTextInsideItsRect) {
  Text* t = MakeText(s, canvas, "Title", std::string(100000, 'x'), {0, 0}, {300, 46}, 30);
  t->wrap = true;
  t->bestFit = true;
  t->minFontSize = 18;
  t->ellipsis = true;
  const TextLayout l = t->Layout();
  ASSERT_FALSE(l.lines.empty());
  EXPECT_LE(l.height, 46.0f + 0.5f);
  EXPECT_EQ(l.lines.back().text.substr(l.lines.back().text.size() - 3), "…");
  for (const TextLine& line : l.lines) EXPECT_LE(line.width, 300.0f + 0.5f);
  Vec2 c[4];
  t->GetNode().WorldCorners(c);
  for (const UiQuad& q : BuildUiDrawList(s)) {
    if (q.node != &t->GetNode()) continue;
    EXPECT_GE(q.pos[0].y, c[0].y - 0.5f);
    EXPECT_LE(q.pos[1].y, c[1].y + 0.5f);
  }
  EXPECT_EQ(t->text.size(), 100000u);  // cut where it is shown, kept whole

  // Unwrapped, a line too wide is cut; a text that fits is left alone.
  struct Case {
    std::string text;
    bool wrap;
    std::vector<std::string> lines;
  };
  ApproxTextEngine e;  // 100 / 5.5 = 10 units a Latin character at this size
  const float size = 100.0f / 5.5f;
  const Case cases[] = {
      {"short", false, {"short"}},
      {"abcdefghijklmnopqrstuvwxyz", false, {"abcdefghijklmnopq…"}},
      {"one two three four five six seven eight nine ten eleven twelve", true, {"one two three four", "five six seven…"}},
  };
  for (const Case& k : cases) {
    t->text = k.text;
    t->fontSize = size;
    t->bestFit = false;
    t->wrap = k.wrap;
    t->GetNode().Rect().sizeDelta = {180, 2 * e.LineHeight(size)};
    std::vector<std::string> got;
    for (const TextLine& line : t->Layout().lines) got.push_back(line.text);
    EXPECT_EQ(got, k.lines) << k.text;
  }
}

TEST_F(UiTest, PagedScrollViewEasesToTheNearestPage) {
  ScrollRect* sr = MakeScrollView(s, canvas, "Pages", {0, 0}, {600, 600}, {1800, 600});
  sr->vertical = false;
  sr->inertia = false;
  sr->horizontalPages = 3;
  world.Drag({600, 640}, {600 - 330, 640}, 6);  // a bit more than half a page
  world.Step(120);
  EXPECT_NEAR(sr->NormalizedPosition().x, 0.5f, 1e-4f);
  world.Drag({600, 640}, {600 - 200, 640}, 6);  // less than half: back to page 1
  world.Step(120);
  EXPECT_NEAR(sr->NormalizedPosition().x, 0.5f, 1e-4f);
}

TEST_F(UiTest, AnimationPlayerAppliesKeyframesOverTime) {
  Node* dialog = s.CreateUiNode("Dialog", canvas);
  Node* frame = MakePanel(s, dialog, "Frame", {0, 0}, {500, 300}, Color::White(), 20);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Open";
  clip->tracks.push_back({"Frame", AnimProperty::Scale, {{0, Vec3(0.5f)}, {0.25f, Vec3(1.1f)}, {0.5f, Vec3(1.0f)}}});
  clip->tracks.push_back({"Frame", AnimProperty::Alpha, {{0, Vec3(0)}, {0.5f, Vec3(1)}}});
  RegisterAnimationClip("Animation/TestOpen", clip);
  auto* player = dialog->AddComponent<AnimationPlayer>();
  ASSERT_TRUE(player->Play("Animation/TestOpen"));
  EXPECT_FLOAT_EQ(frame->LocalScale().x, 0.5f);  // the first frame at once
  EXPECT_FLOAT_EQ(frame->GetComponent<CanvasGroup>()->alpha, 0.0f);
  world.loop().Step(15);  // 0.25 s
  EXPECT_NEAR(frame->LocalScale().x, 1.1f, 1e-3f);
  EXPECT_NEAR(frame->GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-3f);
  player->speed = 1.5f;
  world.loop().Step(30);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_NEAR(frame->LocalScale().x, 1.0f, 1e-5f);
  // Alpha fades the drawn colour of the whole frame.
  frame->GetComponent<CanvasGroup>()->alpha = 0.25f;
  for (auto& q : BuildUiDrawList(s)) {
    if (q.node == frame) EXPECT_NEAR(q.color.a, 0.25f, 1e-5f);
  }
  EXPECT_FALSE(player->Play("Animation/Missing"));
}

TEST(TextLayout, WrapsLatinAtSpacesAndJapaneseAnywhere) {
  ApproxTextEngine e;  // Latin 0.55 em, wide characters 1 em
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 100, {"one two", "three"}},  // 10 px a character at size 18.18...
      {"こんにちは世界", 55, {"こんに", "ちは世", "界"}},
      {"a\nb", 0, {"a", "b"}},
      {"abcdefghijklmnop", 60, {"abcdef", "ghijkl", "mnop"}},  // a word wider than the line is cut
      {"白の番です。Check!", 70, {"白の番", "です。", "Check!"}},
  };
  for (const Case& c : cases) {
    TextLayout l = LayoutText(e, c.text, 100.0f / 5.5f, c.width);
    std::vector<std::string> got;
    for (auto& line : l.lines) got.push_back(line.text);
    EXPECT_EQ(got, c.lines) << c.text;
    for (auto& line : l.lines) {
      if (c.width > 0) EXPECT_LE(line.width, c.width + 0.01f) << c.text;
    }
  }
  EXPECT_EQ(DecodeUtf8("\xff" "a").size(), 2u);  // a broken byte is one replacement character
}

// Japanese line starts: 。、 small kana and the prolonged sound mark stay on the line before,
// where a break between any two wide characters would put them first on the next.
TEST(TextLayout, JapanesePunctuationAndSmallKanaNeverStartALine) {
  ApproxTextEngine e;
  struct Case {
    const char* text;
    std::vector<std::string> lines;  // three wide characters fit a line
  };
  const Case cases[] = {
      {"あいう。えお", {"あい", "う。え", "お"}},
      {"かきく、けこ", {"かき", "く、け", "こ"}},
      {"あちょっと", {"あ", "ちょっ", "と"}},
      {"ココラーメン", {"ココ", "ラーメ", "ン"}},
      {"白の番です。", {"白の番", "です。"}},
      {"「黒」の番", {"「黒」", "の番"}},
  };
  const std::u32string noStart = U"。、ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー」";
  for (const Case& c : cases) {
    TextLayout l = LayoutText(e, c.text, 100.0f / 5.5f, 55);
    std::vector<std::string> got;
    for (auto& line : l.lines) got.push_back(line.text);
    EXPECT_EQ(got, c.lines) << c.text;
    for (size_t i = 1; i < got.size(); ++i)
      EXPECT_EQ(noStart.find(DecodeUtf8(got[i]).front()), std::u32string::npos) << c.text << ": " << got[i];
    // The browser build's smaller rule set breaks Japanese text at the same places.
    const std::u32string text = DecodeUtf8(c.text);
    EXPECT_EQ(BasicLineBreaks(text), LineBreaks(text)) << c.text;
  }
}

TEST_F(UiTest, FittedLabelShrinksFirstThenWrapsSoItStaysInsideItsRect) {
  // A button label: 200 x 80, 34 down to 20, one line while it can.
  Text* t = MakeText(s, canvas, "Label", "", {0, 0}, {200, 80}, 34, Color::Black());
  t->bestFit = true;
  t->wrap = false;
  t->minFontSize = 20;
  t->wrapWhenTooLong = true;
  struct Case {
    const char* text;
    size_t lines;
    bool shrunk;
  };
  for (const Case& c : {Case{"OK", 1, false}, Case{"Previous puzzle", 1, true},
                        Case{"Captures left: 1 of the pieces", 2, true}, Case{"駒の動かし方を学ぶ問題の一覧", 2, true}}) {
    SCOPED_TRACE(c.text);
    t->text = c.text;
    const TextLayout l = t->Layout();
    EXPECT_EQ(l.lines.size(), c.lines);
    EXPECT_EQ(t->UsedFontSize() < 34, c.shrunk);
    EXPECT_LE(l.width, 200.5f);
    EXPECT_LE(l.height, 80.5f);
  }
  // Without the fallback the long label runs past its rect at the smallest size.
  t->wrapWhenTooLong = false;
  t->text = "Captures left: 1 of the pieces";
  EXPECT_GT(t->Layout().width, 200.0f);
  EXPECT_EQ(t->Layout().lines.size(), 1u);
}

// Draws every line a third wider than it measures, as a bold face does.
class WideDrawingEngine : public ApproxTextEngine {
 public:
  std::shared_ptr<Texture> RenderLine(std::string_view utf8, float pixelSize, bool) override {
    float w = 0;
    for (char32_t cp : DecodeUtf8(utf8)) w += Advance(cp, pixelSize);
    return std::make_shared<Texture>(static_cast<int>(w * 4 / 3), static_cast<int>(pixelSize * 1.2f));
  }
};

TEST_F(UiTest, FittedTextDrawnWiderThanMeasuredStaysInsideItsRect) {
  WideDrawingEngine engine;
  ScopedService<TextEngine> service(&engine);
  Text* t = MakeText(s, canvas, "Label", "White (first)", {0, 0}, {200, 60}, 30, Color::Black());
  t->bold = true;
  t->wrap = false;
  for (bool fitted : {true, false}) {
    SCOPED_TRACE(fitted);
    t->bestFit = fitted;
    std::vector<UiQuad> quads;
    t->Populate(quads, UiDrawContext{});
    ASSERT_EQ(quads.size(), 1u);
    Vec2 c[4];
    t->GetNode().WorldCorners(c);
    const float width = quads[0].pos[2].x - quads[0].pos[0].x;
    if (fitted) {
      EXPECT_GE(quads[0].pos[0].x, c[0].x - 0.5f);
      EXPECT_LE(quads[0].pos[2].x, c[2].x + 0.5f);
    } else {
      EXPECT_GT(width, 200.0f) << "an unfitted text is drawn as it comes";
    }
  }
}
