// The ladder of levels in the real window: the setup panel's list with the ratings, the result
// panel's suggestion after a run of losses, and the player's rating on the statistics screen.
// Skipped without a display.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/cg_ladder.h"
#include "records/ladder_log.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

class LadderScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override { Prepare("ladder"); }
  void AgainstTheComputer() {
    WithStore([] {
      SaveData::SetCPU(true);
      SaveData::SetWhite(true);
      SaveData::SetMode2D(true);
      SaveData::SetChessAnime(false);
    });
  }
};

// Where the suggestion sits on the result panel (fractions of the picture).
constexpr double Suggestion[4] = {0.2, 0.45, 0.8, 0.49};

TEST_F(LadderScriptTest, SetupListsTheLevelsAndStoresTheChoice) {
  AgainstTheComputer();
  ASSERT_EQ(RunOn("Title", "ladder_setup.txt"), 0);
  Picture("ladder_setup.png");

  WithStore([] {
    EXPECT_EQ(SaveData::CPULadder(), 2);
    EXPECT_EQ(SaveData::CPULevel(), 2);
  });
}

// The open list, tapped row by row (a few from the top, the middle and the end): each row
// chooses the next level in order of strength, "Match my level" last. The first row comes last:
// it is the level a fresh store already shows, and choosing it again changes nothing.
TEST_F(LadderScriptTest, TheListsRowsAreTheLevelsInOrder) {
  AgainstTheComputer();
  const auto& levels = cgLadder::Levels();
  for (const size_t row : {size_t{1}, size_t{3}, size_t{6}, size_t{7}, levels.size(), size_t{0}}) {
    SCOPED_TRACE(row);
    const std::filesystem::path script = dir / "pick.txt";
    std::ofstream(script) << "wait 40\ntap 360 575\nwait 40\ntap 469 851\nwait 20\ntap 469 "
                          << 1242 - 80 * static_cast<int>(row) << "\nwait 20\nquit\n";
    ASSERT_EQ(RunOn("Title", script.string()), 0);
    WithStore([&] {
      EXPECT_EQ(SaveData::CPULadder(), row < levels.size() ? levels[row].id : cgLadder::MatchMyLevel);
    });
  }
}

TEST_F(LadderScriptTest, AThirdLossRunningSuggestsAGentlerLevelAndTheRatingShows) {
  AgainstTheComputer();
  WithStore([] {
    SaveData::SetCPULadder(2);
    SaveData::SetCPULevel(2);
    LadderLog::Add(2, 0.0);
  });
  // The second loss: no suggestion yet.
  ASSERT_EQ(RunOn("Game", "ladder_result.txt"), 0);
  const Shot second = Picture("ladder_result.png");
  ASSERT_EQ(RunOn("Game", "ladder_result.txt"), 0);
  const Shot third = Picture("ladder_result.png");
  EXPECT_GT(third.Diff(second, Suggestion[0], Suggestion[1], Suggestion[2], Suggestion[3]), 10.0);
  WithStore([] {
    const std::vector<LadderGame> games = LadderLog::Read();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games.back().level, 2);
  });
  ASSERT_EQ(RunOn("Kifu", "ladder_rating.txt"), 0);
  Picture("ladder_rating.png");
}

}  // namespace
