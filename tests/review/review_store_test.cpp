// A saved game's analysis kept beside its slot, used again only for the same record, and written
// into PGN as NAGs and [%eval] comments.
#include <gtest/gtest.h>

#include "mg/server_calls.h"
#include "notation/pgn.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "review/review_store.h"
#include "review_support.h"

namespace {

class ReviewStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeScope{store.get()};
  MG::NoServerCalls noUploads;
  platform::ScopedService<MG::GameServerCalls> uploadScope{&noUploads};
};

TEST_F(ReviewStoreTest, TheTextOfPositionsReadsBackAndDamageIsRefused) {
  const std::vector<PositionAnalysis> a = {{{false, 31}, "e2e4", {}, 0}, {{true, -2}, "h7h6", {}, 0}, {{true, 0}, "", {}, 0}};
  const std::string text = EncodeAnalysis(a);
  EXPECT_EQ(text, "c31:e2e4 m-2:h7h6 m0:");
  const std::optional<std::vector<PositionAnalysis>> back = DecodeAnalysis(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 3u);
  EXPECT_EQ((*back)[1].score, (EngineScore{true, -2}));
  EXPECT_EQ((*back)[1].bestMove, "h7h6");
  for (const char* bad : {"x31:e2e4", "c31e2e4", "c:e2e4", "c31:e2", "c3x:e2e4", "c31:e2e4  c1:a2a3", "c99999999999:a2a3"})
    EXPECT_FALSE(DecodeAnalysis(bad)) << bad;
}

TEST_F(ReviewStoreTest, AStoredReviewIsUsedOnlyForTheRecordItWasMadeFor) {
  const std::string record = "Pe2_Pe4 Pe7_Pe5 Bf1_Bc4 Nb8_Nc6 Qd1_Qh5 Ng8_Nf6 Qh5_Qf7_Pf7";
  std::optional<ReviewGame> game = ReviewGameOfRecord(record, 0, 0);
  ASSERT_TRUE(game) << "the record does not replay";
  ASSERT_EQ(game->plies.size(), 7u);
  GameReview first(*game, &reviewtest::Stockfish(), {.nodes = 30000});
  ASSERT_TRUE(reviewtest::RunToEnd(first));
  ASSERT_EQ(first.GetState(), GameReview::State::Done) << first.Problem();
  StoreReview(3, record, first.Positions());

  std::optional<std::vector<PositionAnalysis>> known = StoredReview(3, record);
  ASSERT_TRUE(known);
  // No engine is needed: the judgement comes from what was kept.
  GameReview again(*game, std::move(*known));
  ASSERT_EQ(again.GetState(), GameReview::State::Done);
  EXPECT_TRUE(again.FromStore());
  ASSERT_EQ(again.Moves().size(), 7u);
  EXPECT_EQ(again.Moves()[5].judged.mark, first.Moves()[5].judged.mark);
  EXPECT_EQ(again.Moves()[5].reason, first.Moves()[5].reason);

  EXPECT_FALSE(StoredReview(3, "Pe2_Pe4")) << "the slot now holds another game";
  EXPECT_FALSE(StoredReview(4, record));
  store->SetString(ReviewKey(3), "1|" + record + "|c31:zz");
  EXPECT_FALSE(StoredReview(3, record));
  // Analyses that do not fit the game are dropped: without an engine the review then says so.
  GameReview wrong(*game, {{{false, 10}, "a7a5", {}, 0}});
  EXPECT_EQ(wrong.GetState(), GameReview::State::Failed);
  EXPECT_TRUE(wrong.NoEngine());

  // The PGN of the slot's game carries the marks and the scores, and reads back as the same game.
  PgnGame g;
  g.record = record;
  g.result = 0;
  g.playerType = -1;
  StoreReview(5, record, first.Positions());
  AnnotateFromStoredReview(5, g);
  ASSERT_EQ(g.annotations.size(), 7u);
  const PgnWriteResult w = WritePgn(g);
  ASSERT_TRUE(w.ok());
  EXPECT_NE(w.text.find("Nf6 $4 {[%eval #1]}"), std::string::npos) << w.text;
  EXPECT_NE(w.text.find("1. e4 {[%eval "), std::string::npos) << w.text;
  EXPECT_NE(w.text.find("Qxf7# 1-0"), std::string::npos) << w.text;
  const PgnRead r = ReadPgn(w.text);
  ASSERT_EQ(r.games.size(), 1u);
  EXPECT_EQ(r.games[0].record, record);
}

}  // namespace

namespace {

// A deleted game's analysis goes with it; the later games' analyses move down with their games.
TEST_F(ReviewStoreTest, ADeletedSlotTakesItsAnalysisAlong) {
  const std::string records[] = {"Pe2_Pe4", "Pd2_Pd4", "Pc2_Pc4"};
  for (int slot = 1; slot <= 3; ++slot) {
    ASSERT_TRUE(KifuSlots::KifuSaveDirect(records[slot - 1], "log", slot));
    StoreReview(slot, records[slot - 1], {{{false, slot}, "e7e5", {}, 0}, {{false, -slot}, "g1f3", {}, 0}});
  }
  KifuSlots::Delete(2);
  ASSERT_TRUE(StoredReview(1, records[0]));
  const std::optional<std::vector<PositionAnalysis>> moved = StoredReview(2, records[2]);
  ASSERT_TRUE(moved) << "the third game's analysis moved down with it";
  EXPECT_EQ((*moved)[0].score.value, 3);
  EXPECT_FALSE(store->HasKey(ReviewKey(3)));
  KifuSlots::Delete(2);
  EXPECT_FALSE(store->HasKey(ReviewKey(2)));
  EXPECT_TRUE(StoredReview(1, records[0]));
  // A slot emptied in place keeps no analysis either.
  ASSERT_TRUE(SaveData::UserKifuRecord(1, "", ""));
  EXPECT_FALSE(store->HasKey(ReviewKey(1)));
}

}  // namespace
