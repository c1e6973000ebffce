/*
 * Checks how finished games and lessons are counted towards showing the chess link panel, and what
 * using that panel changes. The tests set the link and the two intervals through SaveData, then
 * either call the static CountResult for the counting alone, or open the title screen and drive
 * its panel through ChessInductionCheck and button clicks. The counts and the opened flag are
 * stored, so a step sees what earlier steps of the same test left there. Showing and hiding take
 * frames, which is why the world is stepped before the panel is looked for.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/dialog.h"
#include "records/save_data.h"
#include "shell/chess_induction.h"
#include "shell_fixture.h"
#include "view/game_screen_services.h"

namespace {

using shell_test::ShellTest;

class ChessInductionTest : public ShellTest {
 protected:
  void Server(const char* url, int gameInterval, int lessonInterval) {
    SaveData::SetChessURL(url);
    SaveData::SetChessInductionDispNum(gameInterval);
    SaveData::SetChessInductionDispNum2(lessonInterval);
  }
  ChessInduction& Panel() {
    Open("Title");
    return CurrentChessInduction();
  }
};

// Games wait for 3 results, lessons for 2. Six games are due at the third and sixth and end on 0;
// three lessons are due at the second and leave 1 counted.
TEST_F(ChessInductionTest, CountsEachKindOfResultTowardsItsOwnInterval) {
  Server("https://example.com/chess", 3, 2);
  std::vector<bool> games, lessons;
  for (int i = 0; i < 6; ++i) games.push_back(ChessInduction::CountResult(false));
  EXPECT_EQ(games, (std::vector<bool>{false, false, true, false, false, true}));
  EXPECT_EQ(SaveData::ChessInductionDispCurrentNum(), 0);
  EXPECT_EQ(SaveData::ChessInductionDispCurrentNum2(), 0);  // lessons untouched
  for (int i = 0; i < 3; ++i) lessons.push_back(ChessInduction::CountResult(true));
  EXPECT_EQ(lessons, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(SaveData::ChessInductionDispCurrentNum2(), 1);
  EXPECT_EQ(SaveData::ChessInductionDispCurrentNum(), 0);
}

TEST_F(ChessInductionTest, ACountStoredAtItsLimitIsDueAndStartsAgain) {
  Server("https://example.com/chess", 3, 3);
  for (bool lesson : {false, true}) {
    SCOPED_TRACE(lesson ? "lessons" : "games");
    // Both counts stand at the largest int32_t, where adding one would overflow. The result must
    // still be due and put the count of its own kind back to 0.
    SaveData::SetChessInductionDispCurrentNum(std::numeric_limits<int32_t>::max());
    SaveData::SetChessInductionDispCurrentNum2(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(ChessInduction::CountResult(lesson));
    EXPECT_EQ(lesson ? SaveData::ChessInductionDispCurrentNum2() : SaveData::ChessInductionDispCurrentNum(), 0);
  }
}

TEST_F(ChessInductionTest, NothingIsCountedWithoutALinkAnIntervalOrOnceOpened) {
  struct Case {
    const char* name;
    const char* url;
    int interval;
    bool opened;
  };
  const Case cases[] = {
      {"never shown", "https://example.com", -1, false},
      {"no link", "", 1, false},
      {"already opened", "https://example.com", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server(c.url, c.interval, c.interval);
    SaveData::SetChessInduction(c.opened);
    SaveData::SetChessInductionDispCurrentNum(5);
    SaveData::SetChessInductionDispCurrentNum2(5);
    // A blocked result neither adds to the count nor clears it, so both stay at 5.
    EXPECT_FALSE(ChessInduction::CountResult(false));
    EXPECT_FALSE(ChessInduction::CountResult(true));
    EXPECT_EQ(SaveData::ChessInductionDispCurrentNum(), 5);
    EXPECT_EQ(SaveData::ChessInductionDispCurrentNum2(), 5);
  }
  // A count stored above a lowered interval shows at the next result and starts again.
  Server("https://example.com", 2, 2);
  // The last case left the opened flag set, which would block counting. The count is still 5, past
  // the interval of 2, so a single result is due.
  SaveData::SetChessInduction(false);
  EXPECT_TRUE(ChessInduction::CountResult(false));
  EXPECT_EQ(SaveData::ChessInductionDispCurrentNum(), 0);
}

TEST_F(ChessInductionTest, OpeningTheLinkHidesThePanelForGood) {
  Server("https://example.com/chess", 1, 1);
  ChessInduction& panel = Panel();
  EXPECT_FALSE(Shown("Chess Induction"));
  // With an interval of 1 the first result is already due.
  EXPECT_TRUE(panel.ChessInductionCheck(false));
  world.Step(30);
  EXPECT_TRUE(Shown("Chess Induction"));
  Click("Open Button");
  EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.com/chess"}));
  EXPECT_TRUE(SaveData::ChessInduction());
  world.Step(40);
  EXPECT_FALSE(Shown("Chess Induction"));
  EXPECT_FALSE(panel.ChessInductionCheck(false));
  EXPECT_FALSE(panel.ChessInductionCheck(true));
  world.Step(5);
  EXPECT_FALSE(Shown("Chess Induction"));
}

TEST_F(ChessInductionTest, ARefusedLinkOpensNothingAndIsNotCountedAsOpened) {
  // The refused address closes the panel but leaves the opened flag off, so the next check is due
  // again.
  Server("javascript:alert(1)", 1, 1);
  ChessInduction& panel = Panel();
  ASSERT_TRUE(panel.ChessInductionCheck(true));
  world.Step(30);
  Click("Open Button");
  EXPECT_TRUE(links.opened.empty());
  EXPECT_EQ(links.refused.size(), 1u);
  EXPECT_FALSE(SaveData::ChessInduction());
  world.Step(40);
  EXPECT_FALSE(Shown("Chess Induction"));
  // Closing without opening keeps the panel for the next interval.
  EXPECT_TRUE(panel.ChessInductionCheck(true));
  world.Step(30);
  Find("Chess Induction")->FindInChildren("Close")->GetComponent<platform::Button>()->Click();
  world.Step(40);
  EXPECT_FALSE(Shown("Chess Induction"));
  EXPECT_FALSE(SaveData::ChessInduction());
}

TEST_F(ChessInductionTest, GameResultsReachThePanelOfTheScreenShown) {
  // Lessons are switched off with -1. With games at 2, the first result leaves the panel hidden
  // and the second shows it.
  Server("https://example.com/chess", 2, -1);
  Open("Title");
  GameScreenServices* services = platform::Service<GameScreenServices>::TryGet();
  ASSERT_NE(services, nullptr);
  services->ChessInductionCheck(false);
  world.Step(30);
  EXPECT_FALSE(Shown("Chess Induction"));
  services->ChessInductionCheck(false);
  world.Step(30);
  EXPECT_TRUE(Shown("Chess Induction"));
  EXPECT_EQ(scene().FindAll<ChessInduction>(true).size(), 1u);  // built once per screen
}

}  // namespace
