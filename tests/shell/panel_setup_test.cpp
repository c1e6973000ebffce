/*
 * Exercises the game setup panel through its own controls, comparing what they show with what
 * SaveData holds and with the game that Start then opens. A test typically writes raw keys to the
 * store or makes choices by tap, opens the panel with OpenSetup, and then reads both the controls
 * and SaveData. Whatever shapes the lists, such as the language, the engines at hand or a debug
 * build, has to be set before the panel opens, because the lists are filled at that point. Closing
 * and the fade into the game take frames, so the world is stepped before their outcome is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/localization.h"
#include "engine/cg_ladder.h"
#include "game/engine_bridge.h"
#include "panel_fixture.h"
#include "records/save_data.h"

namespace {

using panel_test::DimensionPresenter;
using panel_test::PanelTest;

class SetupPanelTest : public PanelTest {};

// Counts the white pieces of one type that are still in play. Dead pieces are skipped, so a piece
// taken off for odds is not counted even if it stays in piecePlayerList.
int LiveWhite(const PieceManager& pm, PieceType type) {
  return static_cast<int>(std::count_if(pm.piecePlayerList.begin(), pm.piecePlayerList.end(),
                                        [type](const Piece* p) { return !p->isDead && p->pieceType == type; }));
}

TEST_F(SetupPanelTest, OpensWithTheStoredChoicesAndLeavesOutOfRangeValuesUnshown) {
  struct Case {
    const char* name;
    // Because -1 stands for an absent key, the table cannot test a stored -1; the below-range odds
    // use -3 instead.
    int cpu, white, level, drop, handicap;  // stored; -1: never stored
    bool cpuOn, whiteOn;
    // These are zero-based positions in the lists, not the stored values. Stored level 3 is shown
    // as entry 5, since the gentle levels come before it.
    int levelShown, dropShown, handicapShown;
  };
  const Case cases[] = {
      {"fresh install", -1, -1, -1, -1, -1, true, true, 0, 0, 0},
      // The level list holds the gentle levels between 1 and 2: level 2 is its fifth entry.
      {"friend as black, level 3, odds", 0, 0, 3, 5, 0, false, false, 5, 5, 0},
      {"handicap", 1, 1, 2, 0, 2, true, true, 4, 0, 2},
      {"damaged values", 2, 7, 9, 8, -1, false, false, 0, 0, 0},  // 2 and 7 read as false
      {"below range", 1, 1, 0, -3, 3, true, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one store, so a value left by the case before would pass for a stored one
    // where this case has -1.
    store->DeleteAll();
    auto put = [&](const char* key, int v) {
      if (v != -1) store->SetInt(key, v);
    };
    put("SaveData.CPUKey", c.cpu);
    put("SaveData.WhiteKey", c.white);
    put("SaveData.CPULevelKey", c.level);
    put("SaveData.DropKey", c.drop);
    put("SaveData.HandicapKey", c.handicap);
    OpenSetup();
    EXPECT_EQ(On("Toggle CPU"), c.cpuOn);
    // The two toggles of a pair must show opposite states, so both are read; checking one alone
    // would miss a pair with both or neither lit.
    EXPECT_EQ(On("Toggle Human"), !c.cpuOn);
    EXPECT_EQ(On("Toggle White"), c.whiteOn);
    EXPECT_EQ(On("Toggle Black"), !c.whiteOn);
    EXPECT_EQ(Selected("Dropdown CPU Level"), c.levelShown);
    EXPECT_EQ(Selected("Dropdown Drop"), c.dropShown);
    EXPECT_EQ(Selected("Dropdown Handicap"), c.handicapShown);
    EXPECT_EQ(Shown("CPU Level Cover"), !c.cpuOn);
    // Opening the panel writes nothing: what was stored is still there.
    if (c.level != -1) EXPECT_EQ(store->GetInt("SaveData.CPULevelKey", -99), c.level);
    // The fallback -99 occurs in no case, so a key deleted on opening fails here just as an
    // overwritten one does. In the damaged case the list shows 0 while the store keeps 8.
    if (c.drop != -1) EXPECT_EQ(store->GetInt("SaveData.DropKey", -99), c.drop);
  }
}

TEST_F(SetupPanelTest, ListsShowLevelsOddsAndHandicapsInTheCurrentLanguage) {
  // The language is settled before the panel opens, because the lists take their texts on opening.
  SaveData::SetJapanese(false);
  SaveData::SetLanguage();
  OpenSetup();
  auto* levels = Get<platform::Dropdown>("Dropdown CPU Level");
  // Every level in order of strength with its rating, then "Match my level"; Level 1, far below
  // the ladder's start, as under it.
  const auto& ladder = cgLadder::Levels();
  const std::string start = std::to_string(cgLadder::LadderStart());
  // The extra entry is "Match my level", which is no level of the ladder and stands after the last
  // one.
  ASSERT_EQ(levels->options.size(), ladder.size() + 1);
  // The bytes C2 B7 are the middle dot in UTF-8. The space after them also ends the hex escape,
  // which would otherwise swallow any hex digits that followed.
  EXPECT_EQ(levels->options[0], "Level 1 \xC2\xB7 under " + start);
  // Starts at 1 because entry 0 is worded "under" the ladder's start instead of "about" its own
  // rating.
  for (size_t i = 1; i < ladder.size(); ++i)
    EXPECT_EQ(levels->options[i], ladder[i].Name() + " \xC2\xB7 about " + std::to_string(ladder[i].rating));
  EXPECT_EQ(levels->options.back(), "Match my level");
  EXPECT_FALSE(Shown("Level Note"));
  // The second engine of the developer's game keeps the game's own three levels.
  EXPECT_EQ(Get<platform::Dropdown>("Dropdown CPU2 Level")->options,
            (std::vector<std::string>{"Level 1", "Level 2", "Level 3"}));
  auto* drops = Get<platform::Dropdown>("Dropdown Drop");
  // Entry i carries text d0 to d7, so a list index is also the number stored for the odds.
  ASSERT_EQ(drops->options.size(), 8u);
  EXPECT_EQ(drops->options[0], Localization::GetText("d0", "English"));
  EXPECT_EQ(drops->options[7], Localization::GetText("d7", "English"));
  auto* hands = Get<platform::Dropdown>("Dropdown Handicap");
  ASSERT_EQ(hands->options.size(), 3u);
  EXPECT_EQ(hands->options[2], Localization::GetText("hand2", "English"));
  for (const auto& o : drops->options) EXPECT_FALSE(o.empty());

  // The language changes while the panel is closed; the lists follow when it opens again.
  Get<DialogOpenClose>("Game Setting Panel")->Close();
  // The closing animation needs these frames. The check after them makes sure the panel is really
  // closed before the language changes.
  world.Step(60);
  ASSERT_FALSE(Shown("Game Setting Panel"));
  SaveData::SetJapanese(true);
  SaveData::SetLanguage();
  // Reopens the panel from its button in the same scene, because the pointer in levels was taken
  // before the close and is read again below.
  Click("Game Button");
  world.Step(2);
  EXPECT_EQ(levels->options[0], "レベル1 \xC2\xB7 " + start + "未満");
  EXPECT_EQ(levels->options[1], "レベル1a \xC2\xB7 約" + std::to_string(ladder[1].rating));
  EXPECT_EQ(Caption("Dropdown Drop"), Localization::GetText("d0", "Japanese"));
}

// A level of the ladder is stored under its own key, with the game's own level of 1..3 nearest it
// in CPULevel; the panel shows what the store holds, an older version's change included.
TEST_F(SetupPanelTest, LadderLevelsAreStoredBesideTheGamesOwnLevel) {
  struct Case {
    const char* name;
    int entry;  // chosen in the list
    // The ladder value need not equal the list position: entry 2 is stored as 106 with own level
    // 2, and entry 6 as 4 with own level 3, the highest the game itself has.
    int ladder, cpuLevel;
  };
  const Case cases[] = {
      {"level 3", 5, 3, 3},   {"a gentle level", 2, 106, 2}, {"level 4", 6, 4, 3},
      {"level 5, Stockfish", 7, 5, 3}, {"match my level", static_cast<int>(cgLadder::Levels().size()), cgLadder::MatchMyLevel, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->DeleteAll();
    OpenSetup();
    Choose("Dropdown CPU Level", c.entry);
    EXPECT_EQ(SaveData::CPULadder(), c.ladder);
    EXPECT_EQ(SaveData::CPULevel(), c.cpuLevel);
    // Closing and reopening makes the panel choose its entry again from the store, so the check
    // below does not merely read back what Choose left in the list.
    Get<DialogOpenClose>("Game Setting Panel")->Close();
    world.Step(60);
    Click("Game Button");
    world.Step(2);
    EXPECT_EQ(Selected("Dropdown CPU Level"), c.entry);
    Get<DialogOpenClose>("Game Setting Panel")->Close();
    world.Step(60);
  }
  // An older version knew only CPULevel and set it to 1: the gentle level is no longer chosen.
  store->DeleteAll();
  // 106 goes with own level 2, as the table above shows. A stored own level of 1 contradicts it,
  // and then the own level decides: entry 0 is shown.
  store->SetInt("SaveData.CPULadderKey", 106);
  store->SetInt("SaveData.CPULevelKey", 1);
  OpenSetup();
  EXPECT_EQ(Selected("Dropdown CPU Level"), 0);
  // Out of the list's range: nothing changes.
  SetupPanel()->ChangeCPULevel(99);
  // The old 106 is still stored, so neither opening the panel with mismatched keys nor the
  // rejected index rewrote it.
  EXPECT_EQ(SaveData::CPULadder(), 106);
  Get<DialogOpenClose>("Game Setting Panel")->Close();
  world.Step(60);
  // A gentle level of an earlier ladder shows as the gentle level nearest it now (Level 1b).
  store->DeleteAll();
  // Here own level 2 agrees with a gentle level, so the ladder value counts. Entry 2 is the one
  // that stores 106 in the table above.
  store->SetInt("SaveData.CPULadderKey", 104);
  store->SetInt("SaveData.CPULevelKey", 2);
  OpenSetup();
  EXPECT_EQ(Selected("Dropdown CPU Level"), 2);
}

TEST_F(SetupPanelTest, WithoutStockfishItsLevelsAreHiddenWithALineSayingWhy) {
  // The empty set of engines is put in place before the panel opens and is declared before the
  // scope that points to it, so it outlives that scope.
  LadderEngines none;
  platform::ScopedService<LadderEngines> scope(&none);
  SaveData::SetJapanese(false);
  SaveData::SetLanguage();
  OpenSetup();
  auto* levels = Get<platform::Dropdown>("Dropdown CPU Level");
  size_t own = 0;
  // Counts the levels playable without Stockfish. They fill entries 0 to own - 1, and "Match my
  // level" follows at own.
  for (const cgLadderLevel& l : cgLadder::Levels()) own += l.UsesStockfish() ? 0 : 1;
  ASSERT_EQ(levels->options.size(), own + 1);
  // rfind with position 0 tests for a prefix, since the rating follows the name in the entry.
  EXPECT_EQ(levels->options[own - 1].rfind("Level 4", 0), 0u);
  EXPECT_EQ(levels->options.back(), "Match my level");
  EXPECT_TRUE(Shown("Level Note"));
  EXPECT_EQ(Get<platform::Text>("Level Note")->text, Localization::GetText("ladder.noStockfish", "English"));
  // In the full list the entry after Level 4 is a Stockfish level; here the same place is "Match
  // my level". An index therefore has to be read against the shortened list.
  Choose("Dropdown CPU Level", static_cast<int>(own));
  EXPECT_EQ(SaveData::CPULadder(), cgLadder::MatchMyLevel);
}

TEST_F(SetupPanelTest, OddsAndHandicapAreNeverBothChosen) {
  struct Step {
    const char* list;  // "odds" or "handicap"
    int index;
    int drop, handicap;  // stored and shown afterwards
  };
  // Each step starts from the state the one before left, so the order matters. Odds 3 gives 3 and
  // 0, handicap 2 then clears the odds to give 0 and 2, and odds 0 changes nothing because it is
  // "None".
  const std::vector<Step> steps = {
      {"odds", 3, 3, 0},      {"handicap", 2, 0, 2}, {"odds", 0, 0, 2},  // None leaves the other alone
      {"odds", 7, 7, 0},      {"handicap", 0, 7, 0}, {"handicap", 1, 0, 1},
  };
  OpenSetup();
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.list) + " " + std::to_string(s.index));
    Choose(std::string(s.list) == "odds" ? "Dropdown Drop" : "Dropdown Handicap", s.index);
    EXPECT_EQ(SaveData::Drop(), s.drop);
    EXPECT_EQ(SaveData::Handicap(), s.handicap);
    EXPECT_EQ(Selected("Dropdown Drop"), s.drop);
    EXPECT_EQ(Selected("Dropdown Handicap"), s.handicap);
  }
  // Handlers called with an index outside the lists change nothing.
  SetupPanel()->ChangeDrop(8);
  // 8 and -1 lie just outside the ranges 0..7 and 0..2. The values expected below are those of the
  // last step, odds 0 and handicap 1.
  SetupPanel()->ChangeHandicap(-1);
  EXPECT_EQ(SaveData::Drop(), 0);
  EXPECT_EQ(SaveData::Handicap(), 1);
}

TEST_F(SetupPanelTest, PlayingAFriendCoversTheLevelAndTheCoverSwallowsTaps) {
  OpenSetup();
  EXPECT_FALSE(Shown("CPU Level Cover"));
  TapOn("Toggle Human");
  EXPECT_FALSE(SaveData::CPU());
  EXPECT_TRUE(On("Toggle Human"));
  EXPECT_FALSE(On("Toggle CPU"));
  EXPECT_TRUE(Shown("CPU Level Cover"));
  // A tap is used, not a call on the dropdown itself, so that the cover has the chance to take it.
  TapOn("Dropdown CPU Level");
  EXPECT_FALSE(Get<platform::Dropdown>("Dropdown CPU Level")->IsExpanded());
  TapOn("Toggle CPU");
  EXPECT_TRUE(SaveData::CPU());
  EXPECT_FALSE(Shown("CPU Level Cover"));
  // Entry 7 is a ladder level above the game's own three, so CPULevel gets the nearest of those,
  // 3. It also shows that the list works again once the cover is gone.
  Choose("Dropdown CPU Level", 7);
  EXPECT_EQ(SaveData::CPULevel(), 3);
  TapOn("Toggle Black");
  EXPECT_FALSE(SaveData::White());
  TapOn("Toggle Black");  // a second tap on the chosen chip keeps it
  EXPECT_FALSE(SaveData::White());
  EXPECT_TRUE(On("Toggle Black"));
}

TEST_F(SetupPanelTest, DeveloperControlsOnlyInADebugBuild) {
  for (bool debugBuild : {false, true}) {
    SCOPED_TRACE(debugBuild);
    // Lives for one pass of the loop, so the next pass sets its own value. It must be in place
    // before the panel opens.
    platform::ScopedDebugBuild build(debugBuild);
    store->SetInt("SaveData.CPU2LevelKey", 2);
    OpenSetup();
    EXPECT_EQ(Shown("Debug Object"), debugBuild);
    if (debugBuild) {
      // Levels count from 1 and list entries from 0: stored 2 is shown as entry 1, and choosing
      // entry 2 stores 3.
      EXPECT_EQ(Selected("Dropdown CPU2 Level"), 1);
      Choose("Dropdown CPU2 Level", 2);
      EXPECT_EQ(SaveData::CPU2Level(), 3);
    }
  }
}

// What the panel stores is what the next game starts with.
TEST_F(SetupPanelTest, TheGameOpenedByStartFollowsThePanel) {
  struct Case {
    const char* name;
    const char* opponent;
    const char* colour;
    // All three are list positions. Level 2 here is the third entry, a gentle level, not the
    // game's Level 2.
    int level, drop, handicap;  // -1: not touched
    VSMode mode;
    bool white;
    // One more than the handicap entry when a handicap is chosen: entry 1 gives 2 and entry 2
    // gives 3. Without a handicap it is 0.
    int handiTurn;
    int whiteQueens, whiteRooks, whiteKnights, whiteBishops;
  };
  const Case cases[] = {
      {"computer plays White without its pieces", "Toggle CPU", "Toggle Black", 2, 7, -1, VSMode::EngineVsPlayer,
       false, 0, 0, 0, 0, 0},
      {"two players, three extra moves", "Toggle Human", "Toggle White", -1, -1, 2, VSMode::PlayerVsPlayer, true, 3,
       1, 2, 2, 2},
      {"handicap chosen after odds wins", "Toggle CPU", "Toggle White", 1, 4, 1, VSMode::PlayerVsEngine, true, 2, 1,
       2, 2, 2},
      {"queen odds", "Toggle Human", "Toggle Black", -1, 4, -1, VSMode::PlayerVsPlayer, false, 0, 0, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->DeleteAll();
    // A lesson and a replay were chosen before; an ordinary game clears both.
    PieceManager::SetBeginner(BeginnerType::Castling, false);
    PieceManager::LoadKifuNo = 4;
    // Set to true so that the check for false after the start proves the panel cleared it.
    SaveData::SetCPUFellow(true);
    OpenSetup();
    TapOn(c.opponent);
    TapOn(c.colour);
    if (c.level >= 0) Choose("Dropdown CPU Level", c.level);
    // Odds are chosen before the handicap. In the third case handicap 1 therefore clears odds 4,
    // and White keeps its queen.
    if (c.drop >= 0) Choose("Dropdown Drop", c.drop);
    if (c.handicap >= 0) Choose("Dropdown Handicap", c.handicap);
    TapOn("Game Start");
    // The scene changes only after the fade. Stopping here on failure keeps the checks below from
    // reading a half-finished change.
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(scene().ScreenName(), "Game");
    EXPECT_EQ(PieceManager::LoadKifuNo, 0);
    EXPECT_FALSE(PieceManager::Beginner);
    EXPECT_EQ(PieceManager::BeginnerType, BeginnerType::None);
    EXPECT_FALSE(SaveData::CPUFellow());
    if (c.level >= 0) EXPECT_EQ(SaveData::CPULevel(), cgLadder::Levels()[static_cast<size_t>(c.level)].described);

    DimensionPresenter view;
    // A PieceManager of the test's own is started from the choices just saved, which shows what
    // they mean for the pieces without reaching into the opened screen.
    PieceManager pm(&view);
    pm.Start();
    EXPECT_EQ(pm.vsMode, c.mode);
    EXPECT_EQ(pm.White(), c.white);
    EXPECT_EQ(pm.handiTurn, c.handiTurn);
    EXPECT_EQ(pm.abstractBoard->handiTurn, c.handiTurn);
    EXPECT_EQ(LiveWhite(pm, PieceType::Queen), c.whiteQueens);
    EXPECT_EQ(LiveWhite(pm, PieceType::Rook), c.whiteRooks);
    EXPECT_EQ(LiveWhite(pm, PieceType::Knight), c.whiteKnights);
    EXPECT_EQ(LiveWhite(pm, PieceType::Bishop), c.whiteBishops);
    // No odds in the table take the king or a pawn, even those that strip White of all its other
    // pieces.
    EXPECT_EQ(LiveWhite(pm, PieceType::King), 1);
    EXPECT_EQ(LiveWhite(pm, PieceType::Pawn), 8);
  }
}

TEST_F(SetupPanelTest, ASecondTapOnStartDuringTheFadeOpensTheGameOnce) {
  OpenSetup();
  int gameLoads = 0;
  // The handler already installed is kept and called from the new one, so counting the loads does
  // not cut off whatever relied on it.
  auto previous = scene().onScreenLoaded;
  scene().onScreenLoaded = [&, previous](const std::string& name) {
    if (name == "Game") ++gameLoads;
    if (previous) previous(name);
  };
  TapOn("Game Start");
  // Makes sure the fade is under way; otherwise the second start would not fall inside it and the
  // test would prove nothing.
  ASSERT_TRUE(SceneLoader::IsActive());
  // Called directly, so the protection cannot rest on the fade covering the button.
  SetupPanel()->GameStart();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(gameLoads, 1);
  EXPECT_EQ(scene().ScreenName(), "Game");
}

TEST_F(SetupPanelTest, TheBackButtonClosesThePanelWithoutStartingAGame) {
  OpenSetup();
  TapOn("Back Button");
  world.Step(60);
  EXPECT_FALSE(Shown("Game Setting Panel"));
  EXPECT_EQ(scene().ScreenName(), "Title");
  // The screen is still "Title" during a fade into a game as well, so the loader is checked too.
  EXPECT_FALSE(SceneLoader::IsActive());
}

}  // namespace
