// Where the first window stands and how a remembered one is brought back onto the displays.
#include <gtest/gtest.h>

#include "platform/window.h"

using namespace platform;

TEST(WindowPlacement, SizedFromTheDisplayTakesMostOfItsHeightInTheShapeAsked) {
  struct Case {
    DisplayArea display;
    bool landscape;
    WindowPlacement expected;
  };
  const Case cases[] = {
      // 80 % of 1000 is 800; upright 9:16 is 450 wide, centred.
      {{0, 0, 1920, 1000}, false, {735, 100, 450, 800, false}},
      {{0, 0, 1920, 1000}, true, {249, 100, 1422, 800, false}},
      // A second display to the right, with a panel at its top.
      {{1920, 40, 1280, 984}, false, {2339, 138, 442, 787, false}},
      // Too narrow for 16:9 at that height: narrower, in the same shape.
      {{0, 0, 1000, 1000}, true, {50, 247, 900, 506, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFromDisplay(c.display, c.landscape), c.expected) << c.display.width;
}

TEST(WindowPlacement, ARememberedWindowOffEveryDisplayComesBack) {
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowPlacement remembered;
    WindowPlacement expected;
  };
  const Case cases[] = {
      {"on the first display", {100, 100, 800, 450, false}, {100, 100, 800, 450, false}},
      {"on the second, full screen", {2000, 50, 600, 900, true}, {2000, 50, 600, 900, true}},
      {"half off the right edge: its top still shows", {1700, 200, 800, 450, false}, {1700, 200, 800, 450, false}},
      {"where a third display was", {4000, 100, 800, 450, false}, {560, 315, 800, 450, false}},
      {"above every display", {100, -2000, 800, 450, false}, {560, 315, 800, 450, false}},
      {"only its bottom shows: the title bar is off", {100, -400, 800, 450, false}, {560, 315, 800, 450, false}},
      {"larger than the display it is on", {2000, 0, 2000, 1500, false}, {1920, 0, 1280, 1024, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(OntoDisplays(c.remembered, two), c.expected) << c.what;
  // Without displays to go by nothing changes.
  EXPECT_EQ(OntoDisplays({4000, 100, 800, 450, false}, {}), (WindowPlacement{4000, 100, 800, 450, false}));
}
