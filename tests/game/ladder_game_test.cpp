// Games against the ladder's levels on the game screen: a Stockfish level played to the end with
// the real Stockfish, the game counted in the player's rating, and "Match my level".
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/cg_stockfish_engine.h"
#include "game/bridge_fixture.h"
#include "records/kept_game.h"
#include "records/ladder_log.h"
#include "records/save_data.h"

namespace {

class LadderGameTest : public BridgeTest {
 protected:
  // Steps until the computer has answered, bounded by frames and by generous wall time.
  bool WaitForAnswer() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int frame = 0; frame < 100000 && std::chrono::steady_clock::now() < until; ++frame) {
      if (!pm->isAIThinking && pm->animationCount == 0) return true;
      loop.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
  }

  // Opens a game at a ladder level (stored as the setup panel stores it).
  PieceManager& OpenLadder(int id, bool humanWhite) {
    const cgLadderLevel* l = cgLadder::Find(id);
    SaveData::SetCPULadder(id);
    PieceManager& p = Open(l ? l->described : 1, humanWhite);
    return p;
  }
};

TEST_F(LadderGameTest, AGameAgainstAStockfishLevelIsPlayedToItsEndAndRated) {
  if (access("/usr/games/stockfish", X_OK) != 0) GTEST_SKIP() << "no Stockfish";
  OpenLadder(5, true);
  EXPECT_EQ(pm->ladderLevel, 5);
  EXPECT_EQ(SaveData::CPULevel(), 3);  // the log and statistics see the game's own level nearest
  auto* sf = dynamic_cast<cgStockfishEngine*>(pm->aiEngine.get());
  ASSERT_NE(sf, nullptr);
  sf->ShortestSeconds = sf->ExtraSeconds = 0.0;  // no pause in a test
  // The human plays the first of its legal moves each turn, a weak player Stockfish beats.
  for (int ply = 0; ply < 400 && !pm->gameSet; ++ply) {
    ASSERT_TRUE(WaitForAnswer()) << pm->kifu;
    if (pm->gameSet) break;
    const cgMoveList moves = pm->abstractBoard->findStrictLegalMoves(pm->whiteTurn);
    ASSERT_FALSE(moves.empty());
    ASSERT_TRUE(Touch(cgNotation::ToLongAlgebraic(*pm->abstractBoard, moves.front()))) << pm->kifu;
    ExpectBoardsInStep();
  }
  ASSERT_TRUE(pm->gameSet) << pm->kifu;
  EXPECT_FALSE(sf->FellBack()) << sf->Problem();
  EXPECT_TRUE(pm->ladderRated);
  const std::vector<LadderGame> games = LadderLog::Read();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].level, 5);
  ASSERT_TRUE(LadderLog::Current().has_value());
}

TEST_F(LadderGameTest, OnlyOrdinaryGamesAgainstALevelAreRated) {
  struct Case {
    const char* name;
    bool cpu;
    int drop;
    bool rated;
  };
  const Case cases[] = {{"against level 2", true, 0, true}, {"two players", false, 0, false}, {"with odds", true, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->DeleteAll();
    SaveData::SetChessAnime(false);
    SaveData::SetDrop(c.drop);
    SaveData::SetCPULadder(2);
    Open(2, true, c.cpu);
    pm->Resign();
    ASSERT_TRUE(pm->gameSet);
    EXPECT_EQ(pm->ladderRated, c.rated);
    EXPECT_EQ(LadderLog::Read().size(), c.rated ? 1u : 0u);
  }
}

TEST_F(LadderGameTest, MatchMyLevelPlaysTheLevelNearestTheRating) {
  SaveData::SetCPULadder(cgLadder::MatchMyLevel);
  // Before any rated game, the stored level of 1..3.
  Open(2, true);
  EXPECT_EQ(pm->ladderLevel, 2);
  // Wins against level 4 lift the rating above it: the nearest own level is then 4, and the
  // log and statistics count the game under its level of 1..3.
  for (int i = 0; i < 3; ++i) LadderLog::Add(4, 1.0);
  const int rating = static_cast<int>(LadderLog::Current()->rating);
  LadderEngines none;
  platform::ScopedService<LadderEngines> noStockfish(&none);
  Open(2, true);
  EXPECT_EQ(pm->ladderLevel, cgLadder::Nearest(rating, false).id);
  EXPECT_EQ(pm->ladderLevel, 4);
  EXPECT_EQ(SaveData::CPULevel(), 3);
  EXPECT_EQ(SaveData::CPULadder(), cgLadder::MatchMyLevel);
}

TEST_F(LadderGameTest, AKeptGameGoesOnAtTheLevelItWasStartedWith) {
  OpenLadder(106, true);
  ASSERT_EQ(pm->ladderLevel, 106);
  ASSERT_TRUE(Touch("e2e4"));
  ASSERT_TRUE(WaitForAnswer());
  std::optional<KeptGame> kept = KeptGame::Load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->ladder, 106);
  const int nante = pm->nante;
  auto slipOf = [&]() -> float {
    auto* gentle = dynamic_cast<cgAlphaBetaGentleEngine*>(pm->aiEngine.get());
    return gentle ? gentle->Slip : -1.0f;
  };
  const float slip = slipOf();
  ASSERT_GT(slip, 0.0f);

  // The player picks level 4 since (the setup panel writes both values).
  pm.reset();
  SaveData::SetCPULadder(4);
  SaveData::SetCPULevel(3);
  kept->ApplySetup();
  PieceManager::ResumeKept = true;
  OpenScreen();
  EXPECT_EQ(pm->nante, nante);
  EXPECT_EQ(pm->ladderLevel, 106) << "the kept game goes on at its own level";
  EXPECT_EQ(slipOf(), slip);
  EXPECT_EQ(SaveData::CPULadder(), 106);
  pm.reset();
  EXPECT_EQ(SaveData::CPULadder(), 4) << "the player's own choice is left as it was";
  EXPECT_EQ(SaveData::CPULevel(), 3);
  OpenScreen();
  EXPECT_EQ(pm->ladderLevel, 4) << "a new game plays the level chosen";

  // A game kept by an earlier version, without its level: the stored level of its own value.
  pm.reset();
  kept->ladder = 0;
  ASSERT_TRUE(kept->Save());
  EXPECT_EQ(KeptGame::Load()->ladder, 0);
  SaveData::SetCPULadder(107);
  SaveData::SetCPULevel(2);
  kept->ApplySetup();
  PieceManager::ResumeKept = true;
  OpenScreen();
  EXPECT_EQ(pm->nante, nante);
  EXPECT_EQ(pm->ladderLevel, 107);
}

}  // namespace
