/*
 * Exercises saved games as a list of numbered slots: saving into the first free one, retitling,
 * deleting with later games moving down, and buying room with extra slots. KifuSlots works on the
 * pairs of strings SaveData stores, so the tests act through KifuSlots and check the raw strings,
 * or plant raw strings and check what KifuSlots makes of them. Damaged entries and the hand-over
 * of a slot to PieceManager for replay are covered too.
 */
#include "records/kifu_slots.h"

#include <string>
#include <vector>

#include "game/piece_manager.h"
#include "platform/log.h"
#include "records/save_data.h"
#include "records_fixture.h"

namespace {
using records_test::RecordsTest;

using SlotsTest = RecordsTest;
RECORDS_INSTANTIATE(SlotsTest);

// The log entry the game end writes: title field still empty.
std::string EndLog(int level, int nante, int result = TaikyokuLogData::WIN, int sente = 0) {
  // The text ends in a comma because the title, its last field, is empty; appending a title
  // completes the entry. EndLog(2, 20) gives "2024/05/01 13:45:07,2,0,20,0,0,0,".
  return TaikyokuLogData({2024, 5, 1, 13, 45, 7}, static_cast<PlayerType>(level), sente, nante, result, 0, 0, "")
      .GetToString();
}

// The number makes the moves of each game distinct, so a test can tell which game a slot holds.
// Some callers pass a title letter, whose character code is then used: 'A' gives 65.
std::string Moves(int n) { return "e4 e5 Nf3 " + std::to_string(n); }

// What each slot holds, by title ("" empty, "?" damaged).
std::vector<std::string> Titles() {
  std::vector<std::string> out;
  for (int slot = 1; slot <= SaveData::UserKifuMax(); ++slot) {
    // Asked before loading, so that a failed load below can only mean a damaged entry and not an
    // empty slot.
    if (!KifuSlots::Occupied(slot)) {
      out.push_back("");
    } else if (auto d = KifuSlots::KifuLoad(slot)) {
      out.push_back(d->log.title);
    } else {
      out.push_back("?");
    }
  }
  return out;
}

std::vector<std::string> First(int n) {
  std::vector<std::string> t = Titles();
  // n must not exceed the slot count: a longer list would be padded with "", which reads as empty
  // slots.
  t.resize(static_cast<size_t>(n));
  return t;
}

TEST_P(SlotsTest, SavesFillSlotsOneTwoThreeWithTheTitleAsTheLastField) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  for (int i = 1; i <= 3; ++i) {
    KifuSaveOutcome o = KifuSlots::KifuSave(Moves(i), EndLog(2, 10 * i), "Game " + std::to_string(i));
    EXPECT_EQ(o.result, KifuSaveResult::Saved);
    EXPECT_EQ(o.slot, i);
  }
  EXPECT_TRUE(log.Contains("2番目に保存しました"));
  EXPECT_EQ(First(4), (std::vector<std::string>{"Game 1", "Game 2", "Game 3", ""}));
  EXPECT_EQ(SaveData::UserLogLoad(2), "2024/05/01 13:45:07,2,0,20,0,0,0,Game 2");
  EXPECT_EQ(SaveData::UserKifuLoad(3), Moves(3));
  auto d = KifuSlots::KifuLoad(3);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kifu, Moves(3));
  EXPECT_EQ(d->log.nante, 30);
  EXPECT_EQ(d->log.playerType, PlayerType::Cpu2);
}

TEST_P(SlotsTest, SaveWithoutTitleOrGameWritesNothing) {
  struct Case {
    const char* kifu;
    std::string log;
    const char* title;
    KifuSaveResult expected;
  };
  // The title "_,_" has nothing left once its separators are removed, so it counts as missing. The
  // last row has moves and a title, but a log text that cannot be read as an entry.
  const std::vector<Case> cases = {
      {"e4", EndLog(1, 1), "", KifuSaveResult::NeedTitle},
      {"e4", EndLog(1, 1), "_,_", KifuSaveResult::NeedTitle},
      {"", EndLog(1, 1), "t", KifuSaveResult::NothingToSave},
      {"e4", "", "t", KifuSaveResult::NothingToSave},
      {"e4", "not a log entry,", "t", KifuSaveResult::NothingToSave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kifu) + " | " + c.log + " | " + c.title);
    EXPECT_EQ(KifuSlots::KifuSave(c.kifu, c.log, c.title).result, c.expected);
    EXPECT_FALSE(KifuSlots::Occupied(1));
    EXPECT_TRUE(SaveData::UserLogLoad(1).empty());
  }
}

// A comma separates the fields of an entry and "_" separates entries in the game log, so neither
// may remain in a title: "a_b,c" is stored as "abc".
TEST_P(SlotsTest, TitleSeparatorsAreStrippedOnSaveAndRetitle) {
  ASSERT_EQ(KifuSlots::KifuSave("e4", EndLog(1, 1), "a_b,c").result, KifuSaveResult::Saved);
  EXPECT_EQ(SaveData::UserLogLoad(1), "2024/05/01 13:45:07,1,0,1,0,0,0,abc");

  EXPECT_TRUE(KifuSlots::Retitle(1, "x,y_z"));
  EXPECT_EQ(SaveData::UserLogLoad(1), "2024/05/01 13:45:07,1,0,1,0,0,0,xyz");
  EXPECT_EQ(SaveData::UserKifuLoad(1), "e4") << "the moves stay as they were";

  EXPECT_FALSE(KifuSlots::Retitle(1, ",_")) << "a title of separators only is no title";
  EXPECT_FALSE(KifuSlots::Retitle(2, "empty slot"));
  EXPECT_EQ(KifuSlots::KifuLoad(1)->log.title, "xyz");
  EXPECT_FALSE(KifuSlots::Occupied(2));
}

// Deleting closes the gap, so the games keep their order and stay in slots 1 to n. Moves and log
// entry have to shift together, or a title would end up on another game.
TEST_P(SlotsTest, DeleteMovesLaterGamesDown) {
  for (const char* t : {"A", "B", "C", "D"}) KifuSlots::KifuSave(Moves(t[0]), EndLog(1, 5), t);
  KifuSlots::Delete(2);
  EXPECT_EQ(First(5), (std::vector<std::string>{"A", "C", "D", "", ""}));
  EXPECT_EQ(SaveData::UserKifuLoad(2), Moves('C')) << "moves travel with their entry";
  EXPECT_TRUE(SaveData::UserLogLoad(4).empty());

  KifuSlots::Delete(3);  // the last one
  EXPECT_EQ(First(4), (std::vector<std::string>{"A", "C", "", ""}));
  KifuSlots::Delete(1);
  EXPECT_EQ(First(3), (std::vector<std::string>{"C", "", ""}));
  // The next save goes right after the remaining game.
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(1, 1), "E").slot, 2);
}

// Behind the last slot there is no game to move down, so it has to be emptied itself, without
// touching the slot number after it.
TEST_P(SlotsTest, DeletingTheLastSlotOfAFullListFreesIt) {
  const int max = SaveData::UserKifuMax();
  for (int i = 1; i <= max; ++i) KifuSlots::KifuSave(Moves(i), EndLog(1, i), "G" + std::to_string(i));
  KifuSlots::Delete(max);
  EXPECT_FALSE(KifuSlots::Occupied(max));
  EXPECT_FALSE(KifuSlots::Occupied(max + 1)) << "nothing is written past the last slot";
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(1, 1), "new").slot, max);
}

TEST_P(SlotsTest, FullSlotsOfferMakingRoomAndWriteNothing) {
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(KifuSlots::KifuSave(Moves(i), EndLog(1, i), "G" + std::to_string(i)).slot, i);
  const std::vector<std::string> before = Titles();
  // A full list is reported and not solved by overwriting a game; the caller has to make room and
  // save again.
  KifuSaveOutcome full = KifuSlots::KifuSave("d4", EndLog(3, 1), "eleventh");
  EXPECT_EQ(full.result, KifuSaveResult::Full);
  EXPECT_EQ(Titles(), before);
  EXPECT_FALSE(KifuSlots::Occupied(11));

  // Room made by deleting: the save goes into the freed last slot.
  KifuSlots::Delete(4);
  // The games of slots 5 to 10 have moved to 4 to 9, which leaves 10 free.
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(3, 1), "eleventh").slot, 10);

  // Or by more slots.
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(3, 1), "twelfth").result, KifuSaveResult::Full);
  // One extension adds 10 slots, so the next free slot is 11.
  EXPECT_TRUE(KifuSlots::Extend());
  EXPECT_EQ(SaveData::UserKifuMax(), 20);
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(3, 1), "twelfth").slot, 11);
}

// Extra slots grow from 0 to 90 in steps of 10, which makes nine grants and 10 + 90 = 100 slots.
TEST_P(SlotsTest, ExtraSlotsStopAtTheStoreLayout) {
  int grants = 0;
  while (KifuSlots::CanExtend()) {
    ASSERT_TRUE(KifuSlots::Extend());
    // Ends the loop with a failure if CanExtend should stay true.
    ASSERT_LT(++grants, 20);
  }
  EXPECT_EQ(grants, 9);
  EXPECT_EQ(SaveData::KifuExtention(), 90);
  EXPECT_FALSE(KifuSlots::Extend());
  EXPECT_EQ(SaveData::UserKifuMax(), 100);

  SaveData::SetKifuExtention(85);  // granted in other steps once
  // A full step would give 95, so the grant is cut to the limit of 90 but still succeeds.
  EXPECT_TRUE(KifuSlots::Extend());
  EXPECT_EQ(SaveData::KifuExtention(), 90);
}

TEST_P(SlotsTest, DamagedSlotIsListedAsDamagedKeepsItsPlaceAndCostsNoOtherGame) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  for (const char* t : {"A", "B", "C"}) KifuSlots::KifuSave(Moves(t[0]), EndLog(1, 5), t);
  // Month 13 and hour 99 make the entry unreadable. It is written through SaveData because
  // KifuSave would refuse such a log text.
  SaveData::UserKifuRecord(2, Moves('B'), "2024/13/45 99:99:99,1,0,5,0,0,0,B");

  std::vector<KifuSlotRow> rows = KifuSlots::List();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].slot, 1);
  EXPECT_FALSE(rows[0].Damaged());
  EXPECT_EQ(rows[1].slot, 2);
  EXPECT_TRUE(rows[1].Damaged());
  EXPECT_EQ(rows[2].data->log.title, "C");
  EXPECT_TRUE(log.Contains("slot 2"));

  EXPECT_FALSE(KifuSlots::KifuLoad(2));
  EXPECT_FALSE(PieceManager::PrepareReplay(2));
  EXPECT_FALSE(KifuSlots::Retitle(2, "fixed"));
  EXPECT_EQ(SaveData::UserLogLoad(2), "2024/13/45 99:99:99,1,0,5,0,0,0,B") << "never rewritten behind the player's back";

  // A save does not reuse it; deleting it brings the later game down.
  EXPECT_EQ(KifuSlots::KifuSave("d4", EndLog(1, 1), "D").slot, 4);
  KifuSlots::Delete(2);
  EXPECT_EQ(First(4), (std::vector<std::string>{"A", "C", "D", ""}));
}

TEST_P(SlotsTest, ListSkipsEmptySlotsAndSaysWhenThereIsNothing) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  EXPECT_TRUE(KifuSlots::List().empty());
  EXPECT_TRUE(log.Contains("棋譜データがありません"));
  SaveData::SetKifuExtention(10);
  // Writes to the slot it is given, past empty ones. Slot 15 lies within the range only because of
  // the 10 extra slots set just before. Level -1 is the two-player game.
  KifuSlots::KifuSaveDirect(Moves(1), EndLog(-1, 3) + "two players", 15);
  std::vector<KifuSlotRow> rows = KifuSlots::List();
  ASSERT_EQ(rows.size(), 1u);
  // A row carries its slot number, since its position in the list differs once empty slots are
  // skipped.
  EXPECT_EQ(rows[0].slot, 15);
  EXPECT_EQ(rows[0].data->log.playerType, PlayerType::Player);
}

// PrepareReplay changes the static state of PieceManager only when the slot can be replayed. The
// refused slot 3 leaves lesson and LoadKifuNo as they were; slot 2 ends the lesson and is
// remembered as the game to load.
TEST_P(SlotsTest, ReplayOfASlotRightAfterALessonLeavesTheLessonBehind) {
  KifuSlots::KifuSave(Moves(1), EndLog(1, 5), "A");
  KifuSlots::KifuSave(Moves(2), EndLog(1, 5), "B");
  PieceManager::SetBeginner(BeginnerType::Castling);
  PieceManager::LoadKifuNo = 0;
  EXPECT_FALSE(PieceManager::PrepareReplay(3)) << "an empty slot starts nothing";
  EXPECT_TRUE(PieceManager::Beginner);
  EXPECT_EQ(PieceManager::LoadKifuNo, 0);

  EXPECT_TRUE(PieceManager::PrepareReplay(2));
  EXPECT_FALSE(PieceManager::Beginner);
  EXPECT_EQ(PieceManager::BeginnerType, BeginnerType::None);
  EXPECT_EQ(PieceManager::LoadKifuNo, 2);
  // LoadKifuNo is static and outlives this test, so it is reset for whatever runs next.
  PieceManager::LoadKifuNo = 0;
}

}  // namespace
