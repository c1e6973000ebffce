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

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace fs = std::filesystem;

namespace {

using rendertest::Shot;

class ViewScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("view");
    if (IsSkipped() || HasFatalFailure()) return;
    // A two-player game in 2D with slides, as the scripts expect.
    Settings(false);
  }
  void Settings(bool cpu) {
    auto opened = platform::OpenSqliteStore(StorePath().string());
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
  int Run(const std::string& script) { return RunOn("Game", script); }
};

// The board occupies the middle of the picture; the HUD is above and below it.
constexpr double BoardTop = 0.22, BoardBottom = 0.78;

// A device without end or a folder given as the script stops the game before its window opens.
TEST_F(ViewScriptTest, ScriptsThatCannotBeUsedStopTheGameAtOnce) {
  EXPECT_EQ(Run("/dev/zero"), 2);
  EXPECT_EQ(Run(scripts.string()), 2);
}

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

namespace {

TEST_F(ViewScriptTest, AHintMarksThePlayersMoveOnTheBoard) {
  Settings(true);
  ASSERT_EQ(Run("game_hint.txt"), 0);
  Shot before = Picture("hint_0_before.png"), shown = Picture("hint_1_shown.png");
  // Two squares of the board turn blue; the rest of the screen stays as it was.
  EXPECT_GT(shown.Diff(before, 0.02, BoardTop, 0.98, BoardBottom), 0.4);
  EXPECT_LT(shown.Diff(before, 0, 0.9, 1, 1), 1.0);
}

}  // namespace
