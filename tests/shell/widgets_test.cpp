/*
 * Exercises the shared interface components one at a time on a small hand-built canvas. A test
 * creates nodes, attaches the component, queues pointer input or calls it directly, and then steps
 * the world, because queued input and animation take effect only as frames run. Sixty frames make
 * one second, and canvas position (360, 640) is the centre, where a node placed at (0, 0) lies.
 * The page and aspect calculations are tested as plain functions, without a world.
 */
#include "common/widgets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shell_fixture.h"

namespace {

using platform::Vec2;
using platform::Vec4;
using shell_test::ShellTest;

class WidgetsTest : public ShellTest {
 protected:
  // Built on first use. The test framework makes a new fixture object for each test, so a canvas
  // is not carried from one test to the next.
  platform::Node* Canvas() {
    if (!canvas_) canvas_ = scene().CreateCanvas("Canvas");
    return canvas_;
  }
  platform::Node* canvas_ = nullptr;
};

TEST_F(WidgetsTest, HeldButtonRepeatsAfterItsFirstDelay) {
  platform::Node* n = scene().CreateUiNode("Repeat", Canvas());
  n->Place({0, 0}, {200, 100});
  n->AddComponent<platform::Image>();
  auto* b = n->AddComponent<ButtonExtention>();
  int fired = 0;
  b->onLongPress.AddListener([&] { ++fired; });
  platform::Input::QueuePointerMove({360, 640});
  platform::Input::QueuePointerDown({360, 640});
  world.Step(1);
  world.Step(28);  // just under half a second held
  EXPECT_EQ(fired, 0);
  world.Step(9);   // 0.5 s + 0.1 s
  EXPECT_EQ(fired, 1);
  // Counted from the press, 38 frames (0.63 s) have passed the first firing at 0.6 s, and 50
  // frames (0.83 s) have also passed those at 0.7 s and 0.8 s, hence one and then three.
  world.Step(12);  // two more tenths
  EXPECT_EQ(fired, 3);
  platform::Input::QueuePointerUp({360, 640});
  world.Step(60);
  EXPECT_EQ(fired, 3);
  // A new press starts the delay over.
  platform::Input::QueuePointerDown({360, 640});
  // Thirty frames are only 0.5 s into the new press, short of the 0.6 s at which it would first
  // fire, so the count stays at three.
  world.Step(30);
  EXPECT_EQ(fired, 3);
}

TEST_F(WidgetsTest, DriftTolerantButtonClicksOnReleaseNearWhereItWasPressed) {
  struct Case {
    Vec2 release;
    bool clicks;
  };
  // A drift of 40 still clicks and 41 does not. The button reaches only 30 from its centre, so
  // (400, 640) counts although the pointer has already left the button.
  const Case cases[] = {{{360, 640}, true}, {{390, 660}, true}, {{400, 640}, true}, {{401, 640}, false}, {{360, 700}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.release.x << "," << c.release.y);
    platform::Node* n = scene().CreateUiNode("Drift", Canvas());
    n->Place({0, 0}, {60, 60});
    n->AddComponent<platform::Image>();
    auto* b = n->AddComponent<ButtonRectSet>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    platform::Input::QueuePointerMove({360, 640});
    platform::Input::QueuePointerDown({360, 640});
    world.Step(1);
    platform::Input::QueuePointerMove(c.release);
    world.Step(1);
    platform::Input::QueuePointerUp(c.release);
    world.Step(2);
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    // The next case builds its button in the same place, so this one must be gone before it could
    // catch that press.
    platform::Node::Destroy(n);
    world.Step(1);
  }
}

TEST_F(WidgetsTest, SlidingPanelMovesUpThenDownAndFadesItsBackdrop) {
  platform::Node* panel = scene().CreateUiNode("Panel", Canvas());
  auto* back = scene().CreateUiNode("Back", Canvas())->AddComponent<platform::Image>();
  platform::Node* arrow = scene().CreateUiNode("Arrow", Canvas());
  platform::Node* btn = scene().CreateUiNode("Slide", Canvas());
  btn->AddComponent<platform::Image>();
  auto* button = btn->AddComponent<platform::Button>();
  auto* slide = btn->AddComponent<SlideButton>();
  slide->background = panel;
  slide->backImage = back;
  slide->arrow = arrow;
  slide->OnClick();
  EXPECT_FALSE(button->interactable);
  world.Step(66);  // 670 / 5 = 134 frames in all
  EXPECT_TRUE(slide->IsMoving());
  slide->OnClick();  // ignored while it moves
  // The panel moves 5 units a frame. After 66 frames it is about halfway, and these 70 bring the
  // total to 136, just over the 134 needed.
  world.Step(70);
  EXPECT_FALSE(slide->IsMoving());
  EXPECT_FLOAT_EQ(panel->Rect().anchoredPosition.y, 670);
  EXPECT_FLOAT_EQ(back->color.a, 0.0f);
  EXPECT_TRUE(button->interactable);
  slide->OnClick();
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_NEAR(std::fabs(glm::dot(arrow->LocalRotation(), platform::EulerToQuat({180, 0, 0}))), 1.0f, 1e-4);
  world.Step(1);
  // The backdrop's alpha follows the panel's height, from 0.5 at the bottom to 0 at 670. At 660 it
  // is about 0.0075.
  EXPECT_NEAR(back->color.a, (1 - 660.0f / 670) * 0.5f, 1e-4);
  world.Step(140);
  EXPECT_FLOAT_EQ(panel->Rect().anchoredPosition.y, 0);
  EXPECT_FLOAT_EQ(back->color.a, 0.5f);
}

TEST(ScrollSnap, DragEndsOnTheNearestPage) {
  struct Case {
    float position;
    int pages;
    int page;
  };
  // Pages lie evenly between 0 and 1. Three pages sit at 0, 0.5 and 1, so the borders are 0.25 and
  // 0.75; with five, 0.4 / 0.25 = 1.6 rounds to page 2. Positions beyond the ends are clamped, and
  // a single page, which has no spacing to divide by, gives 0.
  const Case cases[] = {{0.0f, 3, 0}, {0.24f, 3, 0}, {0.26f, 3, 1}, {0.74f, 3, 1}, {0.76f, 3, 2},
                        {1.3f, 3, 2}, {-0.2f, 3, 0}, {0.4f, 5, 2},  {0.7f, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ScrollSnapSelector::PageFor(c.position, c.pages), c.page) << c.position;
}

TEST_F(WidgetsTest, ScrollSnapEasesToThePageAfterADrag) {
  platform::ScrollRect* view = platform::MakeScrollView(scene(), Canvas(), "Pages", {0, 0}, {600, 400}, {1800, 400});
  view->vertical = false;
  auto* snap = view->GetNode().AddComponent<ScrollSnapSelector>();
  // The content can scroll 1800 - 600 = 1200 units, so dragging 400 reaches about 0.33, which is
  // nearer to the middle page at 0.5 than to the first at 0.
  world.Drag({500, 640}, {100, 640}, 10);  // a bit over one page to the left
  EXPECT_FLOAT_EQ(snap->Target().x, 0.5f);
  world.Step(120);
  EXPECT_FLOAT_EQ(view->NormalizedPosition().x, 0.5f);
}

TEST(AdjustAspectTest, LetterboxesTheDesignAspect) {
  struct Case {
    float W, H;
    Vec4 rect;
  };
  // The picture keeps 9:16 and is centred in what is left. At 1080 by 2400 it is 1920 high, so
  // 1920 / 2400 = 0.8 with 0.1 above and below; at 1536 by 2048 it is 1152 wide, which gives 0.75.
  const Case cases[] = {
      {1080, 1920, {0, 0, 1, 1}},              // the design itself
      {1080, 2400, {0, 0.1f, 1, 0.8f}},        // a tall phone: bars above and below
      {1536, 2048, {0.125f, 0, 0.75f, 1}},     // a tablet: bars at the sides
      {1920, 1080, {0.341796875f, 0, 0.31640625f, 1}},  // turned sideways
  };
  platform::ScopedDebugBuild debug(true);
  for (const Case& c : cases) {
    platform::Camera cam;
    Vec4 r = MG::AdjustAspect::Adjust(&cam, 9, 16, c.W, c.H);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 1e-5) << c.W << "x" << c.H << " [" << i << "]";
    EXPECT_EQ(cam.rect, r);
  }
  platform::LogCapture log;
  // A null camera is accepted: the call logs a message instead of dereferencing it.
  MG::AdjustAspect::Adjust(nullptr, 9, 16, 1080, 1920);
  EXPECT_TRUE(log.Contains("cameraが設定されていません。"));
}

TEST_F(WidgetsTest, ButtonPressInThePanelsFirstFrameIsSilent) {
  platform::Node* panel = scene().CreateUiNode("Panel", Canvas());
  platform::Node* btn = scene().CreateUiNode("Toggle", panel);
  btn->AddComponent<platform::Image>();
  btn->AddComponent<platform::Button>();
  AddButtonSound(btn);
  panel->SetActive(false);
  world.Step(1);
  panel->SetActive(true);  // opening the panel sets its toggles in the same frame
  btn->GetComponent<platform::Button>()->Click();
  EXPECT_FALSE(SoundManager::SeSource("button2")->IsPlaying());
  // One frame after the panel appeared, the same click is treated as the player's own and sounds.
  world.Step(1);
  btn->GetComponent<platform::Button>()->Click();
  EXPECT_TRUE(SoundManager::SeSource("button2")->IsPlaying());
  btn->GetComponent<ButtonSound>()->Play(true);
  EXPECT_TRUE(SoundManager::SeSource("cancel2")->IsPlaying());
}

TEST_F(WidgetsTest, ToggleImageShowsTheMatchingPicture) {
  platform::Node* n = scene().CreateUiNode("Toggle", Canvas());
  n->AddComponent<platform::Image>();
  auto* toggle = n->AddComponent<platform::Toggle>();
  auto* ti = n->AddComponent<ToggleImage>();
  ti->onimg = scene().CreateUiNode("On", n);
  ti->offimg = scene().CreateUiNode("Off", n);
  // Going on, off and on again covers a change in both directions, and checks that exactly one
  // picture is active after each.
  for (bool on : {true, false, true}) {
    toggle->SetIsOn(on);
    world.Step(1);
    EXPECT_EQ(ti->onimg->ActiveSelf(), on);
    EXPECT_EQ(ti->offimg->ActiveSelf(), !on);
  }
}

}  // namespace
