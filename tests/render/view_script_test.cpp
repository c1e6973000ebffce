// The game screen in the real window: the built `tavelon` plays the scripts of tests/scripts
// (fool's mate, castling, promotion, the 2D/3D switch) and the pictures they take are checked
// for content and for changing where the game changed. Skipped without a display.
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
  // Mean absolute difference of the RGB channels inside a box of fractions of the picture.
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

class ViewScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (set DISPLAY, or run under xvfb-run as scripts/test does)";
    game = fs::read_symlink("/proc/self/exe").parent_path() / "tavelon";
    if (!fs::exists(game)) GTEST_SKIP() << "the game was not built next to the tests: " << game;
    const char* src = std::getenv("TAVELON_SOURCE_DIR");
    scripts = fs::path(src ? src : TAVELON_SOURCE_DIR) / "tests" / "scripts";
    dir = fs::temp_directory_path() / ("tavelon_view_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shots");
    // A two-player game in 2D with slides, as the scripts expect.
    Settings(false);
  }
  void Settings(bool cpu) {
    auto opened = platform::OpenSqliteStore((dir / "data" / "prefs.sqlite3").string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    SaveData::SetCPU(cpu);
    SaveData::SetCPULevel(1);
    SaveData::SetCPUFellow(false);
    SaveData::SetWhite(true);
    SaveData::SetMode2D(true);
    SaveData::SetChessAnime(true);
    SaveData::SetChessAnimeFast(true);
    SaveData::SetMark(true);
    SaveData::SetDominance(false);
    SaveData::SetJapanese(false);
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

  // Runs a script in the game screen; true when the game ran it to the end.
  int Run(const std::string& script) {
    const std::string scriptPath = (scripts / script).string(), data = (dir / "data").string();
    std::vector<std::string> args = {game.string(), "--script", scriptPath, "--screen", "Game",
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

// The board occupies the middle of the picture; the HUD is above and below it.
constexpr double BoardTop = 0.22, BoardBottom = 0.78;

TEST_F(ViewScriptTest, FoolsMateByTapsShowsTheResult) {
  ASSERT_EQ(Run("game_foolsmate.txt"), 0);
  Shot start = Picture("fools_0_start.png"), select = Picture("fools_1_select.png"), mate = Picture("fools_2_mate.png");
  // Selecting g2 marks its squares: the board changes a little, the HUD not at all.
  EXPECT_GT(select.Diff(start, 0, BoardTop, 1, BoardBottom), 0.3);
  EXPECT_LT(select.Diff(start, 0, 0, 1, 0.12), 0.5);
  // The result panel covers the middle of the screen.
  EXPECT_GT(mate.Diff(select, 0.15, 0.3, 0.85, 0.7), 20.0);
}

TEST_F(ViewScriptTest, CastlingMovesKingAndRook) {
  ASSERT_EQ(Run("game_castling.txt"), 0);
  Shot king = Picture("castle_0_king.png"), done = Picture("castle_1_done.png");
  // The bottom-right corner of the board (e1..h1) changed.
  EXPECT_GT(done.Diff(king, 0.5, 0.68, 0.98, 0.78), 3.0);
}

TEST_F(ViewScriptTest, PromotionPanelThenQueen) {
  ASSERT_EQ(Run("game_promotion.txt"), 0);
  Shot panel = Picture("promo_0_panel.png"), queen = Picture("promo_1_queen.png");
  // The panel sits over the top of the board and goes away after the choice.
  EXPECT_GT(queen.Diff(panel, 0.05, 0.18, 0.95, 0.4), 10.0);
}

TEST_F(ViewScriptTest, TwoDimensionsAndThree) {
  ASSERT_EQ(Run("game_dimension.txt"), 0);
  Shot d2 = Picture("dim_0_2d.png"), d3 = Picture("dim_1_3d.png"), sel = Picture("dim_2_select3d.png"),
       turned = Picture("dim_3_turned.png"), preset = Picture("dim_4_preset.png"), back = Picture("dim_5_back2d.png");
  EXPECT_GT(d3.Diff(d2, 0, BoardTop, 1, BoardBottom), 10.0);
  EXPECT_GT(sel.Diff(d3, 0, BoardTop, 1, BoardBottom), 0.2);
  EXPECT_GT(turned.Diff(sel, 0, BoardTop, 1, BoardBottom), 5.0);
  EXPECT_GT(preset.Diff(turned, 0, BoardTop, 1, BoardBottom), 5.0);
  // Back in 2D the board looks as it did (the selection ring aside).
  EXPECT_LT(back.Diff(d2, 0, BoardTop, 1, BoardBottom), 2.0);
}

TEST_F(ViewScriptTest, TheComputerAnswersAtLevelOne) {
  Settings(true);
  ASSERT_EQ(Run("game_cpu.txt"), 0);
  Shot start = Picture("cpu_0_start.png"), thinking = Picture("cpu_1_thinking.png"),
       answer = Picture("cpu_2_answer.png"), second = Picture("cpu_3_answer.png");
  // Black's half of the board (the top) changes when the computer has moved.
  EXPECT_GT(answer.Diff(thinking, 0.02, BoardTop, 0.98, 0.5), 0.5);
  EXPECT_GT(second.Diff(answer, 0.02, BoardTop, 0.98, 0.5), 0.5);
  EXPECT_GT(thinking.Diff(start, 0, BoardTop, 1, BoardBottom), 0.5);
}

}  // namespace
