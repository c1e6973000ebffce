// The review screen in the real window with the real Stockfish: a short game reviewed upright in
// English and wide in Japanese, a marked move shown with its arrows and reason, and Try again.
// Skipped without a display.
#include <gtest/gtest.h>

#include "platform/engine_channel.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

class ReviewScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("review");
    if (IsSkipped() || HasFatalFailure()) return;
    if (platform::FindEngineProgram("").empty()) GTEST_SKIP() << "Stockfish is not installed (apt install stockfish)";
    files = {"--review", (scripts / "review_scholar.pgn").string()};
  }
  void Check() {
    Shot start = Picture("review_0_start.png"), marked = Picture("review_1_marked.png"),
         tried = Picture("review_2_try.png");
    // The marked move changes the board (its position and arrows) and writes the move and reason.
    EXPECT_GT(marked.Diff(start, 0, 0, 1, 1), 2.0);
    EXPECT_GT(tried.Diff(marked, 0, 0, 1, 1), 0.5);
  }
};

TEST_F(ReviewScriptTest, UprightInEnglish) {
  WithStore([] { SaveData::SetJapanese(false); });
  ASSERT_EQ(RunOn("Review", "review_upright.txt"), 0);
  Check();
  Shot turned = Picture("review_3_turned.png");
  EXPECT_EQ(turned.w * 450, turned.h * 800) << "the window did not turn";
}

TEST_F(ReviewScriptTest, WideInJapanese) {
  WithStore([] { SaveData::SetJapanese(true); });
  windowSize = "800x450";
  ASSERT_EQ(RunOn("Review", "review_wide.txt"), 0);
  Check();
}

}  // namespace
