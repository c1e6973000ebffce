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

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace fs = std::filesystem;

namespace {

using rendertest::Shot;

class LessonScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("lesson");
    if (IsSkipped() || HasFatalFailure()) return;
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    SaveData::SetMode2D(true);
    SaveData::SetChessAnime(true);
    SaveData::SetChessAnimeFast(true);
    SaveData::SetMark(true);
    SaveData::SetDominance(false);
    SaveData::SetJapanese(std::getenv("TAVELON_LESSON_JAPANESE") != nullptr);
  }
  int Run(const std::string& script) { return RunOn("Help", script); }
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
       result = Picture("lesson_4_result.png"), puzzles = Picture("lesson_5_puzzles.png");
  if (!banner.ok() || !board.ok() || !rule.ok() || !closed.ok() || !result.ok() || !puzzles.ok()) return;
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
  // The result's "Puzzles" opens the puzzles: a board again, no card over it.
  EXPECT_GT(puzzles.Diff(result, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 20.0);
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

TEST_F(LessonScriptTest, AMissedPuzzleSaysWhyAndShowsTheBoardBeforeTryingAgain) {
  ASSERT_EQ(Run("lesson_stalemate_miss.txt"), 0);
  Shot puzzle = Picture("miss_0_s37.png"), result = Picture("miss_1_result.png"), board = Picture("miss_2_board.png"),
       back = Picture("miss_3_back.png");
  if (!puzzle.ok() || !result.ok() || !board.ok() || !back.ok()) return;
  // The card with its reason, the mated board without it, and the card again.
  constexpr double Message[4] = {0.1, 0.32, 0.9, 0.38};
  EXPECT_GT(result.Diff(puzzle, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 20.0);
  EXPECT_GT(result.Diff(board, Message[0], Message[1], Message[2], Message[3]), 20.0);
  EXPECT_LT(back.Diff(result, PanelMiddle[0], PanelMiddle[1], PanelMiddle[2], PanelMiddle[3]), 3.0);
  // The mated king on h8 is red on the board behind the card.
  EXPECT_GT(board.Redness(0.85, 0.255, 0.96, 0.305), 0.05);
}

}  // namespace
