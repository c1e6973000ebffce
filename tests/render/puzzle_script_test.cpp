// The puzzle screen in the real window: a new player's first puzzle solved by taps, upright in
// English and wide in Japanese, then the next one with the hint's two steps; the result is kept.
// Skipped without a display.
#include <gtest/gtest.h>

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

class PuzzleScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override { Prepare("puzzles"); }
  void Check() {
    Shot start = Picture("puzzles_0_start.png"), selected = Picture("puzzles_1_selected.png"),
         solved = Picture("puzzles_2_solved.png"), hint = Picture("puzzles_3_hint.png");
    // A selection marks its square; the solved board differs; the next puzzle shows its hint.
    EXPECT_GT(selected.Diff(start, 0, 0, 1, 1), 0.1);
    EXPECT_GT(solved.Diff(selected, 0, 0, 1, 1), 1.0);
    EXPECT_GT(hint.Diff(solved, 0, 0, 1, 1), 1.0);
    std::string counts;
    WithStore([&counts] { counts = platform::Service<platform::KeyValueStore>::Get().GetString("Tavelon.Puzzle.Counts"); });
    EXPECT_EQ(counts, "1,0,1,1") << "solved once, none failed, a streak of one";
  }
};

TEST_F(PuzzleScriptTest, SolvedByTapsUprightInEnglish) {
  if (IsSkipped() || HasFatalFailure()) return;
  WithStore([] { SaveData::SetJapanese(false); });
  ASSERT_EQ(RunOn("Puzzles", "puzzles_upright.txt"), 0);
  Check();
}

TEST_F(PuzzleScriptTest, SolvedByTapsWideInJapanese) {
  if (IsSkipped() || HasFatalFailure()) return;
  WithStore([] { SaveData::SetJapanese(true); });
  windowSize = "800x450";
  ASSERT_EQ(RunOn("Puzzles", "puzzles_wide.txt"), 0);
  Check();
}

}  // namespace
