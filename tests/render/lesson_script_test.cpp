// The lessons in the real window: the built `tavelon` starts on the help screen and plays the
// lesson scripts of tests/scripts (lesson_*.txt) the way a player taps through them; the pictures
// must not be blank and each panel must show where the script opens it. Skipped without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace fs = std::filesystem;

namespace {

struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool ok() const { return w > 0 && h > 0; }
  // Mean absolute difference of the RGB channels inside a box of fractions of the picture
  // (x0, y0 the top left).
  double Diff(const Shot& o, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
    if (o.w != w || o.h != h) return 255;
    double sum = 0;
    long n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c) sum += std::abs(px[i + static_cast<size_t>(c)] - o.px[i + static_cast<size_t>(c)]);
        ++n;
      }
    return n ? sum / (3.0 * static_cast<double>(n)) : 0;
  }
  // Standard deviation of the brightness: near 0 for a blank picture.
  double Spread() const {
    double s = 0, s2 = 0;
    const double n = static_cast<double>(w) * h;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const double v = (px[i] + px[i + 1] + px[i + 2]) / 3.0;
      s += v, s2 += v * v;
    }
    const double m = s / n;
    return std::sqrt(std::max(0.0, s2 / n - m * m));
  }
  // Mean brightness of a box.
  double Brightness(double x0, double y0, double x1, double y1) const {
    double sum = 0;
    long n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0;
  }
};

Shot Load(const fs::path& p) {
  Shot s;
  int n = 0;
  unsigned char* data = stbi_load(p.string().c_str(), &s.w, &s.h, &n, 4);
  if (!data) return {};
  s.px.assign(data, data + static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
  stbi_image_free(data);
  return s;
}

class LessonScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (set DISPLAY, or run under xvfb-run as scripts/test does)";
    game = fs::read_symlink("/proc/self/exe").parent_path() / "tavelon";
    if (!fs::exists(game)) GTEST_SKIP() << "the game was not built next to the tests: " << game;
    const char* src = std::getenv("TAVELON_SOURCE_DIR");
    scripts = fs::path(src ? src : TAVELON_SOURCE_DIR) / "tests" / "scripts";
    dir = fs::temp_directory_path() / ("tavelon_lesson_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shots");
    auto opened = platform::OpenSqliteStore((dir / "data" / "prefs.sqlite3").string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    SaveData::SetMode2D(true);
    SaveData::SetChessAnime(true);
    SaveData::SetChessAnimeFast(true);
    SaveData::SetMark(true);
    SaveData::SetDominance(false);
    SaveData::SetJapanese(std::getenv("TAVELON_LESSON_JAPANESE") != nullptr);
  }
  void TearDown() override {
    if (dir.empty()) return;
    // TAVELON_VIEW_SHOTS=folder keeps the pictures for a look.
    if (const char* keep = std::getenv("TAVELON_VIEW_SHOTS")) {
      fs::create_directories(keep);
      for (auto& e : fs::directory_iterator(dir / "shots"))
        fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    fs::remove_all(dir);
  }

  // Runs a script from the help screen; the game's exit code.
  int Run(const std::string& script) {
    const std::string scriptPath = (scripts / script).string(), data = (dir / "data").string();
    std::vector<std::string> args = {game.string(), "--script", scriptPath, "--screen", "Help",
                                     "--data-dir", data, "--size", "450x800"};
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Shot Picture(const std::string& name) {
    Shot s = Load(dir / "shots" / name);
    EXPECT_TRUE(s.ok()) << name << " was not written";
    if (s.ok()) EXPECT_GT(s.Spread(), 12.0) << name << " looks blank";
    return s;
  }

  fs::path game, scripts, dir;
};

// Boxes of the picture (fractions, top left first): the banner over the board's middle, the
// strip with the rule button under the board, the puzzle bar above it, the middle of a panel.
constexpr double Banner[4] = {0.1, 0.42, 0.9, 0.56};
constexpr double RuleStrip[4] = {0.55, 0.86, 0.95, 0.9};
constexpr double StageBar[4] = {0.05, 0.175, 0.95, 0.215};
constexpr double PanelMiddle[4] = {0.15, 0.35, 0.85, 0.65};

TEST_F(LessonScriptTest, PieceMoveLessonFromHelpToResult) {
  ASSERT_EQ(Run("lesson_piecemove.txt"), 0);
  Shot banner = Picture("lesson_0_banner.png"), board = Picture("lesson_1_board.png"),
       rule = Picture("lesson_2_rule.png"), closed = Picture("lesson_3_closed.png"),
       result = Picture("lesson_4_result.png");
  if (!banner.ok() || !board.ok() || !rule.ok() || !closed.ok() || !result.ok()) return;
  // The banner stands over the board and then steps aside.
  EXPECT_GT(banner.Diff(board, Banner[0], Banner[1], Banner[2], Banner[3]), 20.0);
  // The orange rule button is in its strip all along.
  EXPECT_LT(board.Diff(closed, RuleStrip[0], RuleStrip[1], RuleStrip[2], RuleStrip[3]), 3.0);
  // The rule panel covers the board while it is open, and closing it brings the board back.
  EXPECT_GT(rule.Diff(board, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 20.0);
  EXPECT_LT(closed.Diff(board, 0, 0.3, 1, 0.7), 3.0);
  // The result card is light and covers the middle once the eighth move is made.
  EXPECT_GT(result.Diff(closed, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 20.0);
  EXPECT_GT(result.Brightness(0.2, 0.45, 0.8, 0.55), 180.0);
}

TEST_F(LessonScriptTest, StalematePuzzleBarAndSolvedPuzzle) {
  ASSERT_EQ(Run("lesson_stalemate.txt"), 0);
  Shot start = Picture("stale_0_start.png"), s1 = Picture("stale_1_s1.png"), s5 = Picture("stale_2_s5.png"),
       result = Picture("stale_3_result.png");
  if (!start.ok() || !s1.ok() || !s5.ok() || !result.ok()) return;
  // The puzzle bar is there, and its label and the board change with the stage.
  EXPECT_GT(s5.Diff(s1, StageBar[0], StageBar[1], StageBar[2], StageBar[3]), 0.5);
  EXPECT_GT(s5.Diff(s1, 0, 0.25, 1, 0.75), 1.0);
  EXPECT_GT(start.Brightness(0.05, 0.18, 0.3, 0.21), 150.0) << "the light previous button";
  // The solved puzzle shows the result card.
  EXPECT_GT(result.Diff(s5, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 20.0);
}

}  // namespace
