/*
 * Tests the text scripts that play input into a scene, from parsing through loading to running.
 * ParseScript turns text into commands, or gives an error and no commands; LoadScript does the
 * same for a path and names that path in its error. ScriptRunner takes the commands and is driven
 * in a loop: Step feeds the frame's input, the world steps, then AfterDraw hands out a shot that
 * is due. The resize and check hooks must be set before the loop reaches their commands, or the
 * script fails at that line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/input.h"
#include "platform/scene/scene.h"
#include "platform/scene/script.h"
#include "platform/scene/testing.h"
#include "platform/temp_dir.h"
#include "platform/ui/ui.h"

using namespace platform;

TEST(Script, BadLinesAreNamedByNumber) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"wait 3\ntapp 1 2\n", "line 2: unknown command 'tapp'"},
      {"# comment\n\ntap 1\n", "line 3: tap takes 2 arguments"},
      {"tap x 2", "line 1: tap needs two coordinates"},
      {"tap nan 2", "line 1: tap needs two coordinates"},
      {"tap m40 2", "line 1: tap needs two coordinates"},
      {"tap e-x 2", "line 1: tap needs two coordinates"},
      {"drag 1 2 inf 4 5", "line 1: drag needs X1 Y1 X2 Y2 and a frame count of 1 or more"},
      {"wait -1", "line 1: wait needs a frame count of 0 or more"},
      {"drag 1 2 3 4 0", "line 1: drag needs X1 Y1 X2 Y2 and a frame count of 1 or more"},
      {"key meta", "line 1: unknown key 'meta'"},
      {"key ctrl+", "line 1: unknown key 'ctrl+'"},
      {"key ctrl+meta", "line 1: unknown key 'ctrl+meta'"},
      {"text hello", "line 1: text needs a quoted argument"},
      {"text \"open", "line 1: text is missing its closing quote"},
      {"quit now", "line 1: quit takes 0 arguments"},
      {"size 1280", "line 1: size takes 2 arguments"},
      {"size 10 720", "line 1: size needs a width and a height in pixels, 64 to 8192"},
      {"size 1280 wide", "line 1: size needs a width and a height in pixels, 64 to 8192"},
      {"check", "line 1: check takes 1 argument"},
      {"check colours", "line 1: check knows only 'layout'"},
  };
  for (const Case& c : cases) {
    auto r = ParseScript(c.source);
    EXPECT_FALSE(r.ok()) << c.source;
    EXPECT_EQ(r.error, c.error) << c.source;
    EXPECT_TRUE(r.commands.empty());
  }
  // One script mixes both line endings, a fraction, non-ASCII text and escapes. Inside the quotes
  // an escaped quote becomes a plain quote and backslash-n a real line break.
  auto good = ParseScript("wait 2\r\ntap 10.5 20\ntext \"対局 \\\"1\\\"\\n\"\nkey escape\nshot a.png\nquit\n");
  ASSERT_TRUE(good.ok()) << good.error;
  ASSERT_EQ(good.commands.size(), 6u);
  EXPECT_EQ(good.commands[1].a, Vec2(10.5f, 20));
  EXPECT_EQ(good.commands[2].text, "対局 \"1\"\n");
  EXPECT_EQ(good.commands[4].line, 5);

  // Counted from the middle and the far edge, on the canvas of the moment.
  auto edges = ParseScript("tap m e-60\ndrag m-40 10 e m+5 3\n");
  ASSERT_TRUE(edges.ok()) << edges.error;
  // The script was parsed before this call, so m and e must be resolved when PointA and PointB are
  // asked. The height is 844 * 720 / 390, about 1558: e-60 gives 1498, and m+5 gives 779 + 5 =
  // 784.
  SetCanvasForWindow(390, 844);  // 720 x 1558
  EXPECT_EQ(edges.commands[0].PointA(), Vec2(360, 1498));
  EXPECT_EQ(edges.commands[1].PointA(), Vec2(320, 10));
  EXPECT_EQ(edges.commands[1].PointB(), Vec2(720, 784));
  // The canvas shape is global and outlives this test, so it is set upright again.
  SetCanvasLandscape(false);
}

TEST(Script, FilesThatAreNoScriptAreRefusedWithTheReason) {
  platform_test::TempDir dir;
  std::filesystem::create_directories(dir.File("folder"));
  // Exactly MaxScriptBytes long: one command, then only newlines, which add no commands. This must
  // load while the same text plus one byte must not, so the cap itself is still allowed.
  std::string longest(MaxScriptBytes, '\n');
  longest.replace(0, 6, "wait 1");
  std::ofstream(dir.File("longest.txt"), std::ios::binary) << longest;
  std::ofstream(dir.File("too_long.txt"), std::ios::binary) << longest << '\n';
  std::ofstream(dir.File("bad.txt"), std::ios::binary) << "wait 1\nhop\n";

  const ScriptParseResult ok = LoadScript(dir.File("longest.txt"));
  ASSERT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(ok.commands.size(), 1u);
  // Owning strings, because the paths and messages are joined at run time from the temporary
  // folder.
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir.File("folder"), "cannot read script " + dir.File("folder") + ": a folder, not a file"},
      // A stream without end stops at the cap.
      {"/dev/zero", "cannot read script /dev/zero: larger than 1048576 bytes (a script holds at most 1 MiB)"},
      {dir.File("too_long.txt"),
       "cannot read script " + dir.File("too_long.txt") + ": larger than 1048576 bytes (a script holds at most 1 MiB)"},
      {dir.File("missing.txt"), "cannot read script " + dir.File("missing.txt") + ": No such file or directory"},
      {dir.File("bad.txt"), dir.File("bad.txt") + ": line 2: unknown command 'hop'"},
  };
  for (const Case& c : cases) {
    const ScriptParseResult r = LoadScript(c.path);
    EXPECT_EQ(r.error, c.error) << c.path;
    EXPECT_TRUE(r.commands.empty()) << c.path;
  }
}

// --script <(...) and --script /dev/stdin name a pipe; it is read to its end.
TEST(Script, APipeIsReadToItsEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "wait 3\nquit\n";
  // These 12 bytes fit in the pipe's buffer, so the write returns before anyone reads. A text
  // larger than the buffer would block this single thread.
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // A reader sees the end of a pipe only when every write end is closed. Left open, this one would
  // keep LoadScript waiting.
  close(fds[1]);
  const ScriptParseResult r = LoadScript("/dev/fd/" + std::to_string(fds[0]));
  // Closed only after loading, because the /dev/fd path refers to this descriptor.
  close(fds[0]);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.commands.size(), 2u);
  EXPECT_EQ(r.commands[0].frames, 3);
}

TEST(Script, DrivesTheSceneFrameByFrameAndTakesShotsAfterDrawing) {
  ScopedHeadlessScene world;
  Scene& s = world.scene();
  Node* canvas = s.CreateCanvas("Canvas");
  int clicks = 0;
  MakeButton(s, canvas, "B", "B", {0, 0}, {200, 100})->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  // Places count from the canvas centre (360, 640) with y upwards: the field is at (360, 340) and
  // the scroll view at (360, 1040), where the script taps and drags.
  InputField* field = MakeInputField(s, canvas, "F", "", {0, -300}, {400, 80});
  ScrollRect* view = MakeScrollView(s, canvas, "V", {0, 400}, {600, 200}, {600, 800});
  view->horizontal = false;
  // With inertia the content could coast after the release, and its place would no longer follow
  // from the drag's length alone.
  view->inertia = false;

  auto parsed = ParseScript(
      "wait 2\n"
      "tap 360 640\n"
      "shot first.png\n"
      "tap 360 340\n"
      "text \"abc\"\n"
      "key backspace\n"
      "drag 360 1000 360 1200 4\n"
      "shot second.png\n"
      "quit\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ScriptRunner runner(std::move(parsed.commands));
  std::vector<std::pair<std::string, int>> shots;
  int frame = 0;
  while (runner.Step()) {
    world.Step();
    ++frame;
    // The callback runs only when a shot is due, so frame holds the number of the frame just
    // drawn.
    runner.AfterDraw([&](const std::string& path, std::string*) {
      shots.emplace_back(path, frame);
      return true;
    });
    // Stops the test if the runner never finishes.
    ASSERT_LT(frame, 100);
  }
  EXPECT_FALSE(runner.Failed());
  EXPECT_TRUE(runner.QuitAsked());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(field->GetText(), "ab");
  // Content 800 high in a view of 200 leaves 600 to scroll. Dragging up by 200 moves the position
  // from 1 at the top to about 0.667.
  EXPECT_NEAR(view->NormalizedPosition().y, 1.0f - 200.0f / 600.0f, 1e-3f);
  // wait 2 (frames 1-2), tap (3-4), the shot is of the next drawn frame (5).
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0], std::make_pair(std::string("first.png"), 5));
  // tap 5-6, text 7, key 8, drag 9-14, shot on the quit frame 15.
  EXPECT_EQ(shots[1], std::make_pair(std::string("second.png"), 15));
  // Step still returns true for the quit frame, so the pending shot is taken before the loop ends.
  EXPECT_EQ(frame, 15);

  // A shot that cannot be written fails the script with its line.
  ScriptRunner failing(ParseScript("wait 1\nshot /nowhere/x.png\nwait 5\n").commands);
  while (failing.Step()) {
    world.Step();
    failing.AfterDraw([](const std::string&, std::string* why) {
      *why = "No such file or directory";
      // Returning false fails the script, and the text left in why ends up behind the line,
      // command and path in Error.
      return false;
    });
  }
  EXPECT_TRUE(failing.Failed());
  EXPECT_EQ(failing.Error(), "line 2: shot /nowhere/x.png: No such file or directory");

  // A size line goes to the window's owner, in its own frame; without one it fails the script.
  std::vector<std::pair<int, int>> sizes;
  ScriptRunner resizing(ParseScript("wait 1\nsize 1280 720\nsize 450 800\n").commands);
  resizing.OnResize([&](int w, int h) { sizes.emplace_back(w, h); });
  int steps = 0;
  while (resizing.Step()) ++steps;
  // One step for the wait and one for each size line.
  EXPECT_EQ(steps, 3);
  EXPECT_THAT(sizes, ::testing::ElementsAre(std::make_pair(1280, 720), std::make_pair(450, 800)));
  EXPECT_FALSE(resizing.Failed());
  ScriptRunner noWindow(ParseScript("size 800 450\n").commands);
  EXPECT_FALSE(noWindow.Step());
  EXPECT_EQ(noWindow.Error(), "line 1: size: this run cannot change its window");

  // A check that finds faults stops the script and names them; one that finds none goes on.
  ScriptRunner checking(ParseScript("check layout\nwait 1\ncheck layout\nwait 1\n").commands);
  int checks = 0;
  checking.OnCheck([&](const std::string& what) {
    EXPECT_EQ(what, "layout");
    // The first check finds nothing and the second finds two faults; Error counts them and puts
    // each on its own indented line.
    return ++checks == 1 ? std::vector<std::string>{} : std::vector<std::string>{"A overlaps B", "C is cut off"};
  });
  while (checking.Step()) {
  }
  EXPECT_EQ(checks, 2);
  EXPECT_TRUE(checking.Failed());
  EXPECT_EQ(checking.Error(), "line 3: check layout: 2 faults\n  A overlaps B\n  C is cut off");
  ScriptRunner blind(ParseScript("check layout\n").commands);
  EXPECT_FALSE(blind.Step());
  EXPECT_EQ(blind.Error(), "line 1: check: this run cannot look at its screen");
}

TEST(Script, AChordHoldsItsKeysInOneFrame) {
  ScopedHeadlessScene world;
  ScriptRunner runner(ParseScript("key ctrl+z\nwait 1\n").commands);
  ASSERT_TRUE(runner.Step());
  // No world runs here, so the test turns the input frames itself. The single Step has already
  // queued press and release: the first BeginFrame shows the chord down, the second shows both
  // keys up.
  Input::BeginFrame();
  EXPECT_TRUE(Input::CtrlKeyDown(Key::Z));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKey(Key::Control));
  EXPECT_FALSE(Input::GetKey(Key::Z));
}
