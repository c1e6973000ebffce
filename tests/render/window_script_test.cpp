// The game's own window under the X server: sized from the display when nothing sensible is
// remembered, brought back onto the display from where it was last, full screen by F11 and back,
// and full screen again when the last run ended so. Skipped without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/service.h"
#include "platform/store.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

struct Display {
  SDL_Rect bounds{}, usable{};
};

Display FirstDisplay() {
  Display d;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return d;
  SDL_GetDisplayBounds(0, &d.bounds);
  if (SDL_GetDisplayUsableBounds(0, &d.usable) != 0) d.usable = d.bounds;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return d;
}

class WindowScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("window");
    if (IsSkipped() || HasFatalFailure()) return;
    windowSize.clear();  // the game places its window itself
    display = FirstDisplay();
    ASSERT_GT(display.bounds.w, 0) << SDL_GetError();
  }

  template <typename F>
  void WithStore(F f) {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    f(*opened.store);
  }
  void Remember(int x, int y, int w, int h, bool full) {
    WithStore([&](platform::KeyValueStore& s) {
      s.SetInt("Tavelon.WindowX", x);
      s.SetInt("Tavelon.WindowY", y);
      s.SetInt("Tavelon.WindowWidth", w);
      s.SetInt("Tavelon.WindowHeight", h);
      s.SetInt("Tavelon.WindowFullscreen", full ? 1 : 0);
    });
  }
  int Stored(const char* key) {
    int v = -1;
    WithStore([&](platform::KeyValueStore& s) { v = s.GetInt(key, -1); });
    return v;
  }
  void ExpectFull(const Shot& s, const char* what) {
    EXPECT_EQ(s.w, display.bounds.w) << what;
    EXPECT_EQ(s.h, display.bounds.h) << what;
  }

  Display display;
};

TEST_F(WindowScriptTest, SizedFromTheDisplayWhenWhatWasStoredMakesNoWindow) {
  Remember(0, 0, 5, 5, false);  // damaged: no window is 5 pixels wide
  WithStore([](platform::KeyValueStore& s) { s.SetInt("SaveData.MarkKey", 0); });
  ASSERT_EQ(RunOn("Title", "window_fullscreen.txt"), 0);
  const Shot first = Picture("window_0.png"), full = Picture("window_1_f11.png"), back = Picture("window_2_f11_again.png");
  EXPECT_NEAR(first.h, display.usable.h * 0.8, 2.0);
  EXPECT_NEAR(static_cast<double>(first.w) / first.h, 9.0 / 16.0, 0.01) << "upright at first";
  ExpectFull(full, "F11");
  EXPECT_EQ(back.w, first.w);
  EXPECT_EQ(back.h, first.h);
  EXPECT_LT(back.Diff(first), 2.0) << "the window came back with another picture";
  // The window as it was is stored; what else was stored stays.
  EXPECT_EQ(Stored("Tavelon.WindowWidth"), first.w);
  EXPECT_EQ(Stored("Tavelon.WindowHeight"), first.h);
  EXPECT_EQ(Stored("Tavelon.WindowFullscreen"), 0);
  EXPECT_EQ(Stored("SaveData.MarkKey"), 0);
}

TEST_F(WindowScriptTest, ALastPlaceOffTheDisplayIsBroughtBackAndFullScreenIsKept) {
  Remember(display.bounds.x + display.bounds.w + 3000, -5000, 800, 450, false);
  ASSERT_EQ(RunOn("Title", "window_fullscreen.txt"), 0);
  const Shot wide = Picture("window_0.png");
  EXPECT_EQ(wide.w, 800) << "the last run's size and shape";
  EXPECT_EQ(wide.h, 450);
  ExpectFull(Picture("window_1_f11.png"), "F11");
  // Stored again when full screen ended: on the display now.
  const int x = Stored("Tavelon.WindowX"), y = Stored("Tavelon.WindowY");
  EXPECT_GE(x, display.bounds.x);
  EXPECT_LE(x + 800, display.bounds.x + display.bounds.w);
  EXPECT_GE(y, display.bounds.y);
  EXPECT_LE(y + 450, display.bounds.y + display.bounds.h);

  // A run that ended in full screen starts in it; F11 then gives the window it came from.
  Remember(x, y, 800, 450, true);
  ASSERT_EQ(RunOn("Title", "window_fullscreen.txt"), 0);
  ExpectFull(Picture("window_0.png"), "remembered full screen");
  const Shot windowed = Picture("window_1_f11.png");
  EXPECT_EQ(windowed.w, 800);
  EXPECT_EQ(windowed.h, 450);
  ExpectFull(Picture("window_2_f11_again.png"), "F11 again");
  EXPECT_EQ(Stored("Tavelon.WindowFullscreen"), 1);
}

// --size makes that run's window; what the last run without it left is what the next one gets.
TEST_F(WindowScriptTest, ASizeFromTheCommandLineIsNotRemembered) {
  Remember(display.bounds.x + 20, display.bounds.y + 30, 800, 450, false);
  windowSize = "450x800";
  ASSERT_EQ(RunOn("Title", "window_fullscreen.txt"), 0);
  const Shot first = Picture("window_0.png");
  EXPECT_EQ(first.w, 450);
  EXPECT_EQ(first.h, 800);
  ExpectFull(Picture("window_1_f11.png"), "F11");
  EXPECT_EQ(Stored("Tavelon.WindowWidth"), 800);
  EXPECT_EQ(Stored("Tavelon.WindowHeight"), 450);
  EXPECT_EQ(Stored("Tavelon.WindowX"), display.bounds.x + 20);
  EXPECT_EQ(Stored("Tavelon.WindowY"), display.bounds.y + 30);
}

}  // namespace
