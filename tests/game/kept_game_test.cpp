// The unfinished game: kept after every move, and opened again exactly as it was.
#include <gtest/gtest.h>

#include "game/game_notation.h"
#include "game_fixture.h"
#include "notation/san.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

// Drives games through the GameTest fixture, then destroys the PieceManager and opens another in
// its place to act out a restart. What crosses that gap is the stored KeptGame, the SaveData
// settings and the flag PieceManager::ResumeKept. A resume therefore has a fixed order: drop the
// old pm, put the game's settings back with ApplySetup if they have changed, set the flag, then
// call Open. Other tests feed damaged records to the text reader, the store and a resume.
struct KeptCase {
  const char* name;
  // A handicap of 2 gives White three moves before Black's first: e2e4, d2d4 and g1f3 are all
  // White's, then e7e5 is Black's.
  int drop, handicap;
  const char* moves;
};

// Castling both ways, en passant, a capturing promotion to a knight, odds and a handicap start.
const KeptCase kCases[] = {
    {"CastlingAndEnPassant", 0, 0, "e2e4 g8f6 e4e5 d7d5 e5d6 e8d7 g1f3 b8c6 f1c4 d7e8 e1g1 c8f5"},
    {"UnderPromotionWithCapture", 0, 0, "h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 g8f6 g7h8n"},
    {"QueenOdds", 4, 0, "e2e4 e7e5 g1f3 b8c6"},
    {"HandicapThree", 0, 2, "e2e4 d2d4 g1f3 e7e5"},
};

class KeptGameTest : public GameTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(KeptGameTest, ReopensTheSamePositionRecordAndCounters) {
  const KeptCase& c = GetParam();
  SaveData::SetDrop(c.drop);
  SaveData::SetHandicap(c.handicap);
  Open();
  ASSERT_TRUE(Play(c.moves));
  // Set by hand after the last move, so the record kept with that move lacks them. The values
  // differ from one another, so two swapped fields would show.
  pm->playerTime = 1700.5f;
  pm->enemyTime = 1650.25f;
  pm->playTime = 149.0f;
  pm->hints = 2;
  // The clocks are written with the next move; play one more and take it back to see the take-back
  // state survive too.
  const std::string fen = FenOf(*pm);
  const std::string kifu = pm->kifuAll, c50 = pm->c50All;
  const bool whiteTurn = pm->whiteTurn;
  const auto counts = pm->pieceCount;
  const int nante = pm->nante, count50 = pm->count50;
  // These counters live in SaveData and outlast pm. Playing the record back on resume repeats the
  // castling or promotion, which must not be counted a second time.
  const int castled = SaveData::GetSpecialMove(SpecialMove::Castling, true);
  const int enpassant = SaveData::GetSpecialMove(SpecialMove::Enpassant, true);
  const int promoted = SaveData::GetSpecialMove(SpecialMove::Promotion, true);
  pm->KeepGame();
  ASSERT_TRUE(KeptGame::Exists());

  // What a later run sees: the settings may have been changed in between.
  pm.reset();
  // Each setting now contradicts some case: with drop still 0, the QueenOdds board would open with
  // a full set and its FEN would differ.
  SaveData::SetDrop(0);
  SaveData::SetHandicap(0);
  SaveData::SetCPU(true);
  // Must run before Open, which sets up the game from the SaveData settings.
  KeptGame::Load()->ApplySetup();
  PieceManager::ResumeKept = true;
  Open();
  // Open uses the flag up, so a later Open does not resume by accident.
  EXPECT_FALSE(PieceManager::ResumeKept);
  EXPECT_EQ(FenOf(*pm), fen);
  EXPECT_EQ(pm->kifuAll, kifu);
  EXPECT_EQ(pm->c50All, c50);
  EXPECT_EQ(pm->whiteTurn, whiteTurn);
  EXPECT_EQ(pm->pieceCount, counts);
  EXPECT_EQ(pm->nante, nante);
  EXPECT_EQ(pm->count50, count50);
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsPlayer);
  EXPECT_FLOAT_EQ(pm->playerTime, 1700.5f);
  EXPECT_FLOAT_EQ(pm->enemyTime, 1650.25f);
  EXPECT_FLOAT_EQ(pm->playTime, 149.0f);
  EXPECT_EQ(pm->hints, 2);
  EXPECT_TRUE(pm->logSave);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), castled);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Enpassant, true), enpassant);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Promotion, true), promoted);
  // Nothing was slid or sounded while the record was played back.
  EXPECT_EQ(pm->animationCount, 0);
  // Holds although SetCPU(true) was called above, because ApplySetup brought the two-player
  // setting back.
  EXPECT_TRUE(engine.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Games, KeptGameTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

class KeptGameFlowTest : public GameTest {};

TEST_F(KeptGameFlowTest, EveryMoveIsKeptAndTheEndClearsIt) {
  Open();
  EXPECT_FALSE(KeptGame::Exists()) << "an untouched board is not a game to continue";
  ASSERT_TRUE(Play("f2f3"));
  ASSERT_TRUE(KeptGame::Exists());
  EXPECT_EQ(KeptGame::Load()->kifu, pm->kifuAll);
  ASSERT_TRUE(Play("e7e5 g2g4"));
  EXPECT_EQ(KeptGame::Load()->kifu, pm->kifuAll);
  ASSERT_TRUE(Play("d8h4"));
  // This is the shortest mate, so the record that existed after g2g4 must be gone one half-move
  // later.
  ASSERT_TRUE(pm->isCheckmate);
  EXPECT_FALSE(KeptGame::Exists());
}

// No mate ends this game, so the clearing has to come from Resign itself.
TEST_F(KeptGameFlowTest, ResignationClearsIt) {
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5"));
  ASSERT_TRUE(KeptGame::Exists());
  pm->Resign();
  EXPECT_FALSE(KeptGame::Exists());
}

TEST_F(KeptGameFlowTest, TakeBackIsKeptAndTakingBackToTheStartClearsIt) {
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5 g1f3 b8c6"));
  // One take-back is this pair of calls in this order. It removes two half-moves: nante goes from
  // 4 to 2 here and from 2 to 0 after the restart.
  pm->PrevTwoFromKifu();
  pm->UpdatePrevTwo();
  ASSERT_EQ(pm->nante, 2);
  std::optional<KeptGame> g = KeptGame::Load();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->kifu, pm->kifu);
  EXPECT_TRUE(g->takenBack) << "a game with a take-back is not logged: that must survive a restart";

  pm.reset();
  PieceManager::ResumeKept = true;
  Open();
  EXPECT_EQ(pm->nante, 2);
  // The new pm has taken nothing back itself, so logSave can only be false because takenBack was
  // read from the record.
  EXPECT_FALSE(pm->logSave);
  pm->PrevTwoFromKifu();
  pm->UpdatePrevTwo();
  EXPECT_EQ(pm->nante, 0);
  EXPECT_FALSE(KeptGame::Exists());
}

TEST_F(KeptGameFlowTest, TheComputerResumesThinkingOnlyOnItsTurn) {
  SaveData::SetCPU(true);
  SaveData::SetCPULevel(2);
  SaveData::SetWhite(true);
  Open();
  ASSERT_TRUE(Play("e2e4"));
  ASSERT_EQ(engine.asked.size(), 1u);
  // Killed while the computer thought: the record ends with the human's move.
  pm.reset();
  engine.asked.clear();
  PieceManager::ResumeKept = true;
  Open();
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsEngine);
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_EQ(engine.asked, std::vector<bool>{false});
  EXPECT_TRUE(pm->isAIThinking);

  // The computer as White with the human to move: nothing is asked.
  pm.reset();
  KeptGame g = *KeptGame::Load();
  g.white = false;
  g.kifu = "Pe2_Pe4";
  g.Save();
  g.ApplySetup();
  engine.asked.clear();
  PieceManager::ResumeKept = true;
  Open();
  EXPECT_EQ(pm->vsMode, VSMode::EngineVsPlayer);
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_TRUE(engine.asked.empty());
}

// The same Open and Play steps do leave a record in an ordinary game, so its absence here is due
// to the lesson set by SetBeginner.
TEST_F(KeptGameFlowTest, LessonsAndReplaysAreNeverKept) {
  PieceManager::SetBeginner(BeginnerType::NormalRule, true);
  SaveData::SetCPU(false);
  Open();
  ASSERT_TRUE(Play("e2e4"));
  EXPECT_FALSE(KeptGame::Exists());
}

TEST_F(KeptGameFlowTest, ADamagedRecordStopsAtTheLastGoodMove) {
  KeptGame g;
  g.kifu = "Pe2_Pe4 Pe7_Pe5 Pe4_Pe5 Ng1_Nf3";  // the third move is not legal
  g.Save();
  PieceManager::ResumeKept = true;
  Open();
  // Ng1_Nf3 would fit the board after two moves, but playback ends at the first bad token instead
  // of skipping it, so the count is 2, not 3.
  EXPECT_EQ(pm->nante, 2);
  EXPECT_EQ(pm->kifuAll, "Pe2_Pe4 Pe7_Pe5");
  EXPECT_TRUE(pm->whiteTurn);
}

// The record is checked by the rules of chess from the game's own start: the odds leave no queen
// to move, a handicap start lets White move three times.
TEST(KeptGameText, ReplaysItsRecordFromItsOwnStart) {
  KeptGame g;
  g.drop = 4;
  g.kifu = "Pe2_Pe4 Pe7_Pe5 Qd1_Qh5 Ng1_Nf3";
  KeptGame::Replayed r = g.Replay();
  EXPECT_EQ(r.moves.size(), 2u);
  EXPECT_EQ(r.refused, "Qd1_Qh5");
  g.drop = 0;
  g.handicap = 2;
  g.kifu = "Pe2_Pe4 Pd2_Pd4 Ng1_Nf3 Pe7_Pe5 Pd4_Pe5_Pe5";
  r = g.Replay();
  EXPECT_TRUE(r.refused.empty()) << r.refused;
  ASSERT_EQ(r.moves.size(), 5u);
  EXPECT_EQ(r.moves[4].Uci(), "d4e5");
}

// Leaving a game for another keeps both; each goes when it ends, and the title opens the one
// played last.
TEST_F(KeptGameFlowTest, SeveralGamesAreKeptUntilEachEnds) {
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5"));
  const int first = pm->keptId;
  ASSERT_GT(first, 0);
  pm.reset();  // "Keep for later", then a new game
  Open();
  ASSERT_TRUE(Play("d2d4"));
  const int second = pm->keptId;
  EXPECT_NE(second, first);
  std::vector<KeptGame> kept = KeptGame::List();
  ASSERT_EQ(kept.size(), 2u) << "the new game's first move must not take the kept game's place";
  EXPECT_EQ(kept[0].id, second);
  EXPECT_EQ(kept[0].kifu, pm->kifuAll);
  EXPECT_EQ(kept[1].kifu, "Pe2_Pe4 Pe7_Pe5");
  ASSERT_TRUE(kept[0].date);
  EXPECT_EQ(kept[0].date->year, 2024);
  EXPECT_EQ(KeptGame::Load()->id, second) << "Continue opens the game played last";

  // The older one, continued from the list, becomes the latest; resigning it ends it alone.
  pm.reset();
  PieceManager::ResumeKept = true;
  PieceManager::ResumeKeptId = first;
  Open();
  EXPECT_EQ(pm->kifuAll, "Pe2_Pe4 Pe7_Pe5");
  EXPECT_EQ(pm->keptId, first);
  ASSERT_TRUE(Play("g1f3"));
  EXPECT_EQ(KeptGame::Load()->id, first);
  EXPECT_EQ(KeptGame::Load(second)->kifu, "Pd2_Pd4");
  pm->Resign();
  kept = KeptGame::List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, second);
  EXPECT_FALSE(store->HasKey(KeptGame::KeyOf(first)));

  // Taken back to the start, a game is no longer one to continue.
  pm.reset();
  PieceManager::ResumeKept = true;
  Open();
  ASSERT_TRUE(Play("d7d5"));
  pm->PrevTwoFromKifu();
  pm->UpdatePrevTwo();
  ASSERT_EQ(pm->nante, 0);
  EXPECT_FALSE(KeptGame::Exists());
}

TEST_F(KeptGameFlowTest, TheOneGameOfAnEarlierVersionIsMovedIntoTheList) {
  KeptGame old;
  old.cpu = true;
  old.cpuLevel = 2;
  old.kifu = "Pe2_Pe4 Pe7_Pe5";
  store->SetString(KeptGame::Key, old.ToText());
  const std::vector<KeptGame> kept = KeptGame::List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kifu, old.kifu);
  EXPECT_EQ(kept[0].cpuLevel, 2);
  EXPECT_FALSE(kept[0].date) << "an earlier version kept no date; none is made up";
  EXPECT_FALSE(store->HasKey(KeptGame::Key));
  EXPECT_EQ(store->GetString(KeptGame::ListKey), std::to_string(kept[0].id));
  // A later game goes beside it.
  Open();
  ASSERT_TRUE(Play("d2d4"));
  EXPECT_EQ(KeptGame::List().size(), 2u);
}

// Continuing a game plays it with its own setup and leaves the player's choices for the next one.
TEST_F(KeptGameFlowTest, ContinueLeavesThePlayersStoredChoices) {
  SaveData::SetHandicap(1);
  Open();
  ASSERT_TRUE(Play("e2e4 d2d4"));  // a handicap: White moves twice
  pm.reset();
  SaveData::SetCPU(true);
  SaveData::SetCPULevel(3);
  SaveData::SetWhite(false);
  SaveData::SetHandicap(0);
  SaveData::SetDrop(2);

  KeptGame::Load()->ApplySetup();
  PieceManager::ResumeKept = true;
  Open();
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsPlayer);
  EXPECT_EQ(pm->nante, 2);
  EXPECT_FALSE(pm->whiteTurn);
  pm->Resign();
  const std::vector<TaikyokuLogData> log = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<int>(log[0].playerType), -1) << "logged as the game it was: two players";
  EXPECT_EQ(log[0].handicap, 1);
  EXPECT_EQ(log[0].drop, 0);

  pm.reset();
  EXPECT_TRUE(SaveData::CPU());
  EXPECT_EQ(SaveData::CPULevel(), 3);
  EXPECT_FALSE(SaveData::White());
  EXPECT_EQ(SaveData::Handicap(), 0);
  EXPECT_EQ(SaveData::Drop(), 2);
  Open();
  EXPECT_EQ(pm->vsMode, VSMode::EngineVsPlayer) << "a new game starts from the player's own choices";
}

// The take-back marks the game as not to be logged before its first step keeps it: a kill
// between the two steps must not find a game that is still logged and counted.
TEST_F(KeptGameFlowTest, ATakeBackCutOffAfterItsFirstStepIsKeptAsTakenBack) {
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5 g1f3 b8c6"));
  pm->PrevTwoFromKifu();
  const std::optional<KeptGame> g = KeptGame::Load();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Nante(), 3);
  EXPECT_TRUE(g->takenBack);
}

TEST(KeptGameText, RoundTripsAndRefusesDamage) {
  KeptGame g;
  g.cpu = true;
  g.cpuLevel = 3;
  g.white = false;
  g.drop = 5;
  g.handicap = 1;
  g.kifu = "Pe2_Pe4 O-O";
  g.c50 = "0 0 1";
  g.playerTime = 12.5f;
  g.hints = 4;
  g.takenBack = true;
  g.ladder = 106;
  const std::optional<KeptGame> back = KeptGame::FromText(g.ToText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToText(), g.ToText());
  EXPECT_EQ(back->ladder, 106);

  for (const char* bad : {"", "{", "null", "[]", R"({"v":2})", R"({"v":1,"cpu":true})",
                          R"({"v":1,"cpu":1,"level":1,"white":true,"drop":0,"handicap":0,"kifu":"","c50":"",)"
                          R"("playerTime":0,"enemyTime":0,"playTime":0,"hints":0,"takenBack":false})"}) {
    EXPECT_FALSE(KeptGame::FromText(bad)) << bad;
  }
  KeptGame wrongLevel = g;
  wrongLevel.cpuLevel = 9;
  EXPECT_FALSE(KeptGame::FromText(wrongLevel.ToText()));
}

// Load reports no game but neither erases nor rewrites what it could not read.
TEST_F(KeptGameFlowTest, ADamagedValueIsLeftInTheStore) {
  store->SetString(KeptGame::Key, "not a game");
  EXPECT_FALSE(KeptGame::Load());
  EXPECT_EQ(store->GetString(KeptGame::Key), "not a game");
}

}  // namespace
