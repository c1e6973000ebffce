// The game in windows of every shape (phones of 360x640, 390x844 and 412x915 upright and turned,
// a 768x1024 tablet both ways, 450x800 upright, 800x450, 1280x720, 1920x1080 and a 4:3 1280x960
// wide): the built `tavelon` shows the title, the setup panel, the game in 2D and 3D and the saved
// games, takes a picture of each and looks over each layout with the game's own `check layout`
// (on the canvas, no text cut off or under 12 px, on a phone no control under 44 px, grey text
// readable, no overlap); every picture is the game's to at least 97 % (no bands), and the
// pictures show the board filling the height of a wide window. A game turned from upright to wide
// and back keeps its moves. Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/service.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/kifu_slots.h"
#include "records/taikyoku_log.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

struct Window {
  int w, h;
  bool Wide() const { return w > h; }
  bool Phone() const { return std::min(w, h) < 440; }
  std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.Name(); }

// A board's square, light or dark, in the 2D view and lit in the 3D one.
bool BoardColour(const uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  const bool light = r > 200 && g > 180 && b > 140 && r - b > 30 && r - b < 90;
  const bool dark = r > 130 && r < 215 && g > 90 && g < 170 && b > 50 && b < 130 && r - b > 60;
  return light || dark;
}

// The board's extent in a picture: the rows and the widest row holding board colours over at least
// a tenth of the picture's width. Fractions of the picture's height.
struct Extent {
  double height = 0, widestRow = 0;
};
Extent BoardExtent(const Shot& s) {
  int top = -1, bottom = -1, widest = 0;
  for (int y = 0; y < s.h; ++y) {
    int n = 0, first = -1, last = -1;
    for (int x = 0; x < s.w; ++x)
      if (BoardColour(&s.px[(static_cast<size_t>(y) * static_cast<size_t>(s.w) + static_cast<size_t>(x)) * 4])) {
        ++n;
        if (first < 0) first = x;
        last = x;
      }
    if (n < s.w / 10) continue;
    if (top < 0) top = y;
    bottom = y;
    widest = std::max(widest, last - first + 1);
  }
  if (top < 0) return {};
  return {static_cast<double>(bottom - top + 1) / s.h, static_cast<double>(widest) / s.h};
}

// The share of a picture's pixels that are not the black of a band around the canvas.
double Covered(const Shot& s) {
  size_t drawn = 0;
  const size_t n = static_cast<size_t>(s.w) * static_cast<size_t>(s.h);
  for (size_t i = 0; i < n; ++i)
    if (s.px[i * 4] | s.px[i * 4 + 1] | s.px[i * 4 + 2]) ++drawn;
  return n ? static_cast<double>(drawn) / static_cast<double>(n) : 0;
}

class WindowShapeScriptTest : public rendertest::ScriptRunTest, public ::testing::WithParamInterface<Window> {
 protected:
  void SetUp() override {
    Prepare("shape_" + GetParam().Name());
    if (IsSkipped() || HasFatalFailure()) return;
    windowSize = GetParam().Name();
    Settings(true);
  }
  // The script of the window's orientation: taps are in canvas units, which turn with it.
  std::string Script(const std::string& what) const {
    return "layout_" + what + (GetParam().Wide() ? "_wide.txt" : "_upright.txt");
  }
  Shot Sized(const std::string& name) {
    Shot s = Picture(name);
    EXPECT_EQ(s.w, GetParam().w) << name;
    EXPECT_EQ(s.h, GetParam().h) << name;
    EXPECT_GE(Covered(s), 0.97) << name << ": the window shows bands";
    return s;
  }
};

}  // namespace

TEST_P(WindowShapeScriptTest, TitleAndSetupPanel) {
  ASSERT_EQ(RunOn("Title", Script("title")), 0) << "a layout check failed (its faults are on stderr)";
  Shot title = Sized("title.png"), setup = Sized("setup.png");
  EXPECT_GT(setup.Diff(title), 10.0) << "the setup panel did not open";
}

TEST_P(WindowShapeScriptTest, GameIn2DAnd3D) {
  ASSERT_EQ(RunOn("Game", Script("game")), 0) << "a layout check failed (its faults are on stderr)";
  Shot flat = Sized("game_2d.png"), tilted = Sized("game_3d.png");
  EXPECT_GT(tilted.Diff(flat), 5.0) << "the 3D board did not come";
  if (GetParam().Wide()) {
    // Flat, the board fills at least 85% of the height; tilted, its near edge is as wide. A
    // window less wide than 16:9 leaves the board the canvas's width less the column's 560 units,
    // less than its height: 85% of that room.
    const double w = GetParam().w, h = GetParam().h;
    const double canvasW = std::max(1280.0, 720.0 * w / h), canvasH = std::max(720.0, 1280.0 * h / w);
    const double room = std::min(1.0, (canvasW - 560) / canvasH);
    const Extent e2 = BoardExtent(flat), e3 = BoardExtent(tilted);
    EXPECT_GE(e2.height, 0.85 * room) << "2D board";
    EXPECT_GE(e3.widestRow, 0.85 * room) << "3D board";
  }
}

TEST_P(WindowShapeScriptTest, SavedGamesAndStatistics) {
  {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    KifuSlots::KifuSaveDirect("e4 e5 Nf3 Nc6", "2024/05/01 13:45:07,2,0,4,0,0,0,A first win against level 2", 1);
    KifuSlots::KifuSaveDirect("d4 d5", "2024/05/02 09:10:00,-1,1,2,2,0,0,対局 2", 2);
    TaikyokuLogManager::SetKyokumenLogData(*TaikyokuLogData::FromString("2024/05/01 13:45:07,2,0,4,0,0,0,"), true);
  }
  ASSERT_EQ(RunOn("Kifu", Script("kifu")), 0) << "a layout check failed (its faults are on stderr)";
  Shot list = Sized("kifu.png"), stats = Sized("statistics.png");
  EXPECT_GT(stats.Diff(list), 5.0) << "the statistics tab did not open";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapeScriptTest,
                         ::testing::Values(Window{360, 640}, Window{640, 360}, Window{390, 844}, Window{844, 390},
                                           Window{412, 915}, Window{915, 412}, Window{768, 1024}, Window{1024, 768},
                                           Window{450, 800}, Window{800, 450}, Window{1280, 720},
                                           Window{1920, 1080}, Window{1280, 960}),
                         [](const auto& info) { return info.param.Name(); });

class WindowTurnScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("turn");
    if (IsSkipped() || HasFatalFailure()) return;
    Settings(false);  // two players, so no answer comes between the taps
  }
};

// Upright, e2e4; turned wide, e7e5 on the turned board; upright again: both moves are in the game
// the store keeps, so the turns kept the game and the taps found the board where it was shown.
TEST_F(WindowTurnScriptTest, ATurnDuringAGameKeepsTheGame) {
  ASSERT_EQ(RunOn("Game", "layout_turn.txt"), 0);
  Shot wide = Picture("turn_wide.png"), upright = Picture("turn_upright.png");
  EXPECT_EQ(wide.w, 1280);
  EXPECT_EQ(upright.w, 450);
  auto opened = platform::OpenSqliteStore(StorePath().string());
  ASSERT_TRUE(opened.store) << opened.message;
  platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
  const auto kept = KeptGame::Load();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->kifu.empty() ? 0 : std::count(kept->kifu.begin(), kept->kifu.end(), ' ') + 1, 2) << kept->kifu;
}
