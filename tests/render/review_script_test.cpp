// The review screen in the real window with the real Stockfish: a short game reviewed upright in
// English and wide in Japanese, a marked move shown with its arrows and reason, and Try again.
// Skipped without a display.
#include <gtest/gtest.h>

#include <cstdlib>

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

// No Stockfish anywhere (its setting names none and PATH holds none): the stand-in is offered and
// judges the game, named as such.
TEST_F(ReviewScriptTest, WithoutStockfishTheStandInReviews) {
  WithStore([] { SaveData::SetJapanese(false); });
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const char* setting = std::getenv("TAVELON_STOCKFISH");
  const std::string before = setting ? setting : "";
  setenv("PATH", "/nonexistent", 1);
  setenv("TAVELON_STOCKFISH", "/nonexistent/stockfish", 1);
  const int code = RunOn("Review", "review_stand_in.txt");
  setenv("PATH", path.c_str(), 1);
  if (setting) setenv("TAVELON_STOCKFISH", before.c_str(), 1);
  else unsetenv("TAVELON_STOCKFISH");
  ASSERT_EQ(code, 0);
  Shot none = Picture("review_0_none.png"), running = Picture("review_1_running.png"),
       done = Picture("review_2_done.png"), marked = Picture("review_3_marked.png"), tried = Picture("review_4_try.png");
  // The stand-in's title (the top band) replaces the plain one; at its end the accuracy line is
  // written (a band under the reason) and the marked move's arrows and reason show.
  EXPECT_GT(running.Diff(none, 0.3, 0.0, 1.0, 0.08), 1.0);
  EXPECT_GT(done.Diff(running, 0.03, 0.73, 0.97, 0.77), 1.0);
  EXPECT_GT(marked.Diff(done, 0, 0, 1, 1), 2.0);
  EXPECT_GT(tried.Diff(marked, 0, 0, 1, 1), 0.5) << "Try again";
}

}  // namespace
