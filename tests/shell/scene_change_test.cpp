/*
 * Drives screen changes frame by frame and checks what is on screen in between. A fade puts an
 * overlay into the scene, and the loader carries the change through its steps until it is idle
 * again; requests made meanwhile are dropped. A recording effect stands in for the fade to show
 * which steps the loader calls and in what order, and the back key is tried as another way into
 * the same path. Each test opens a screen first, asks for a change, and has to step the world
 * before the new screen can be expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/dialog.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellTest;

class SceneChangeTest : public ShellTest {
 protected:
  int Overlays() { return static_cast<int>(scene().FindAll<SceneChangeEffect::FadeInOut>(true).size()); }
};

TEST_F(SceneChangeTest, AFadeCoversTheScreenChangesItAndUncovers) {
  Open("Title");
  SceneChange::FadeInOut("Help");
  ASSERT_TRUE(SceneLoader::IsActive());
  auto* fade = scene().FindFirst<SceneChangeEffect::FadeInOut>(true);
  ASSERT_NE(fade, nullptr);
  // The overlay has to outlive the screen it was created on, or the cover would vanish at the
  // moment of the change.
  EXPECT_TRUE(fade->GetNode().Persistent());
  std::vector<float> alphas;
  std::vector<std::string> screens;
  // Samples before each step, so index 0 is the state right after the request. The limit of 200
  // ends the loop if the loader never becomes idle.
  for (int i = 0; i < 200 && SceneLoader::IsActive(); ++i) {
    alphas.push_back(fade->color.a);
    screens.push_back(scene().ScreenName());
    world.Step(1);
  }
  EXPECT_FALSE(SceneLoader::IsActive());
  ASSERT_GT(alphas.size(), 10u);
  // Up to fully covered, then down to clear: the screen changes only while covered.
  auto top = std::max_element(alphas.begin(), alphas.end()) - alphas.begin();
  EXPECT_FLOAT_EQ(alphas[top], 1.0f);
  EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.begin() + top));
  // Reads backwards from the last frame to the first fully covered one. With 0, 0.5, 1, 1, 0.5, 0
  // the peak is index 2, and this range sees 0, 0.5, 1, 1.
  EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend() - top));
  for (size_t i = 0; i < screens.size(); ++i) {
    // Picks the first sample that shows the new screen; at that point the cover must be complete.
    if (screens[i] == "Help" && (i == 0 || screens[i - 1] == "Title")) EXPECT_FLOAT_EQ(alphas[i], 1.0f) << i;
  }
  EXPECT_EQ(scene().ScreenName(), "Help");
  world.Step(1);
  EXPECT_EQ(Overlays(), 0);  // the overlay is gone
  EXPECT_FALSE(SceneLoader::sceneLoaderThread->GetNode().ActiveSelf());
}

TEST_F(SceneChangeTest, AChangeAskedForDuringAFadeIsIgnored) {
  Open("Title");
  SceneChange::FadeInOut("Help");
  world.Step(3);
  SceneChange::FadeInOut("Kifu");  // a second tap on another button
  SceneLoader::ChangeScene("Game");
  SceneChange::FadeInOut("Help");
  EXPECT_EQ(Overlays(), 1);  // no extra overlay is left behind
  // The loader still holds the first target, so the later requests have not replaced it.
  EXPECT_EQ(SceneLoader::sceneLoaderThread->sceneName, "Help");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Help");
  // Half a second more, in which a change that had been queued would have started.
  for (int i = 0; i < 30; ++i) world.Step(1);
  EXPECT_EQ(scene().ScreenName(), "Help");  // nothing queued behind it

  // Once the fade is over a new change is taken.
  SceneChange::FadeInOut("Title");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
}

TEST_F(SceneChangeTest, LoaderStepsRunOncePerFrameInOrder) {
  // A recording effect: covers in two frames, idles one, uncovers in three.
  struct Recorder : ISceneLoadEvent {
    std::vector<std::string> calls;
    int out = 0, in = 0;
    void LoadFirst() override { calls.push_back("First"); }
    void LoadStart() override { calls.push_back("Start"); }
    bool LoadEffectOut() override {
      calls.push_back("Out");
      return ++out >= 2;
    }
    bool LoadEffectIdle() override {
      calls.push_back("Idle");
      return true;
    }
    bool LoadEffectIn() override {
      calls.push_back("In");
      return ++in >= 3;
    }
    void LoadEnd() override { calls.push_back("End"); }
  };
  Open("Title");
  Recorder r;
  // The loader gets only a pointer, so the recorder must live until the change has ended; that is
  // why each change is stepped to idle before the next begins.
  SceneLoader::ChangeScene("Kifu", &r);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Start"}));  // the first step runs at once
  EXPECT_EQ(SceneLoader::sceneLoaderThread->mode, 1);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Start", "Out", "Out", "Idle", "In", "In", "In", "End"}));
  EXPECT_EQ(scene().ScreenName(), "Kifu");

  Recorder first;
  // The first scene has nothing to cover, so the loader calls LoadFirst in place of LoadStart and
  // goes straight to uncovering.
  SceneLoader::FirstScene("Title", &first);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(first.calls, (std::vector<std::string>{"First", "In", "In", "In", "End"}));
  EXPECT_EQ(scene().ScreenName(), "Title");

  Recorder async;
  SceneLoader::ChangeSceneAsync(1, &async);
  ASSERT_TRUE(StepUntilIdle());
  // Only the first and last calls are pinned, so the number of calls between them stays open for
  // an asynchronous load.
  EXPECT_EQ(async.calls.front(), "Start");
  EXPECT_EQ(async.calls.back(), "End");
  EXPECT_EQ(scene().ScreenName(), "Title");

  // Without an effect the screen changes at once.
  SceneLoader::ChangeScene("Help");
  world.Step(1);
  EXPECT_EQ(scene().ScreenName(), "Help");
  EXPECT_FALSE(SceneLoader::IsActive());
}

TEST_F(SceneChangeTest, BackKeyOnAScreenWithAWayBackFadesThere) {
  Open("Kifu");
  ASSERT_NE(scene().FindFirst<EscapeManager>(), nullptr);
  // The key should start the same kind of change as a button would, so the loader is already
  // active before any explicit step.
  world.Key(platform::Key::Escape);
  EXPECT_TRUE(SceneLoader::IsActive());
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
}

}  // namespace
