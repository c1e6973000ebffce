/*
 * These tests pin down the text form of a finished game's record and the log that such records are
 * kept in. The first group turns records into text and back without a store; the second runs on
 * the records fixture, where the log manager's static calls share one stored text, "LogDataNew",
 * and the lifetime counters of SaveData. A game end is followed in the order it runs: an entry is
 * made from the settings and clock, added to the log, then counted.
 */
#include "records/taikyoku_log.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "records/save_data.h"
#include "records_fixture.h"

namespace {
using records_test::RecordsTest;

// Fixes the date and leaves sente, drop and handicap at 0, so a test can compare whole entry
// texts. A level of -1 becomes PlayerType::Player.
TaikyokuLogData Entry(int level, int result, int nante = 40, std::string_view title = "") {
  return TaikyokuLogData({2024, 5, 1, 13, 45, 7}, static_cast<PlayerType>(level), 0, nante, result, 0, 0, title);
}

TEST(TaikyokuLogDataText, EightFieldsWithTheFixedDateForm) {
  // The fields run date, player type, sente, nante, result, drop, handicap, title. An empty title
  // still leaves its comma, which keeps the count at eight.
  TaikyokuLogData won({2024, 5, 1, 13, 45, 7}, PlayerType::Cpu2, 0, 57, TaikyokuLogData::WIN, 0, 0, "");
  EXPECT_EQ(won.GetToString(), "2024/05/01 13:45:07,2,0,57,0,0,0,");
  // A year below 1000 is padded to four digits, 987 becoming 0987, because reading expects fixed
  // digit positions.
  TaikyokuLogData odds({987, 12, 9, 0, 3, 0}, PlayerType::Player, 1, 3, TaikyokuLogData::DRAW, 7, 2, "Game 1");
  EXPECT_EQ(odds.GetToString(), "0987/12/09 00:03:00,-1,1,3,2,7,2,Game 1");
  EXPECT_EQ(TaikyokuLogManager::f, "yyyy/MM/dd HH:mm:ss");
}

TEST(TaikyokuLogDataText, RoundTripKeepsEveryField) {
  TaikyokuLogData a({2023, 12, 31, 23, 59, 58}, PlayerType::Cpu3, 1, 120, TaikyokuLogData::LOSE, 5, 1, "千日手");
  auto b = TaikyokuLogData::FromString(a.GetToString());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetToString(), a.GetToString());
  // Equal texts alone would miss two fields swapped the same way in writing and reading, so the
  // fields are also compared one by one.
  EXPECT_EQ(b->date.year, 2023);
  EXPECT_EQ(b->date.second, 58);
  EXPECT_EQ(b->playerType, PlayerType::Cpu3);
  EXPECT_EQ(b->sente, 1);
  EXPECT_EQ(b->nante, 120);
  EXPECT_EQ(b->result, TaikyokuLogData::LOSE);
  EXPECT_EQ(b->drop, 5);
  EXPECT_EQ(b->handicap, 1);
  EXPECT_EQ(b->title, "千日手");
}

TEST(TaikyokuLogDataText, OlderSixFieldFormHasNoOdds) {
  // With six fields the title follows the result directly. Drop and handicap read as 0, and
  // writing the entry again gives the eight-field form.
  auto e = TaikyokuLogData::FromString("2019/01/02 03:04:05,1,1,33,2,old title");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->playerType, PlayerType::Cpu1);
  EXPECT_EQ(e->sente, 1);
  EXPECT_EQ(e->nante, 33);
  EXPECT_EQ(e->result, TaikyokuLogData::DRAW);
  EXPECT_EQ(e->drop, 0);
  EXPECT_EQ(e->handicap, 0);
  EXPECT_EQ(e->title, "old title");
  EXPECT_EQ(e->GetToString(), "2019/01/02 03:04:05,1,1,33,2,0,0,old title");
}

TEST(TaikyokuLogDataText, TextsThatDoNotReadGiveNone) {
  // Six and eight are the accepted field counts. With the right count, one bad value still rejects
  // the whole text: "57x", " 2", an empty number and 99999999999, too large for a 32-bit int, are
  // refused, not read as 0 or cut down.
  const char* bad[] = {
      "",
      "2024/05/01 13:45:07,2,0,57,0,0,",         // 7 fields
      "2024/05/01 13:45:07,2,0,57,0,0,0,t,x",    // 9 fields
      "2024/05/01 13:45:07,2,0,57",              // 4 fields
      "2024-05-01 13:45:07,2,0,57,0,0,0,",       // other date form
      "2024/5/1 13:45:07,2,0,57,0,0,0,",         // digits missing
      "2024/02/30 13:45:07,2,0,57,0,0,0,",       // no such day
      "2023/02/29 13:45:07,2,0,57,0,0,0,",       // not a leap year
      "2024/13/01 13:45:07,2,0,57,0,0,0,",
      "2024/05/01 24:00:00,2,0,57,0,0,0,",
      "2024/05/01 13:45:07,two,0,57,0,0,0,",
      "2024/05/01 13:45:07,2,0,57x,0,0,0,",
      "2024/05/01 13:45:07,2,0,,0,0,0,",
      "2024/05/01 13:45:07,2,0,99999999999,0,0,0,",
      "2024/05/01 13:45:07, 2,0,57,0,0,0,",
  };
  for (const char* text : bad) EXPECT_FALSE(TaikyokuLogData::FromString(text)) << text;
  // The counterpart to the refusals: a real leap day, midnight and the player type -1 must still
  // be read.
  EXPECT_TRUE(TaikyokuLogData::FromString("2024/02/29 00:00:00,-1,0,0,1,0,0,"));
}

TEST(TaikyokuLogDataText, SeparatorsNeverReachTheTitle) {
  // A comma separates fields and an underscore separates entries, so both are removed from titles,
  // with nothing put in their place.
  EXPECT_EQ(TaikyokuLogData::ReplaceSplit("x,y_z"), "xyz");
  EXPECT_EQ(TaikyokuLogData::ReplaceSplit("__,,"), "");

  TaikyokuLogData made = Entry(1, 0, 10, "x,y_z");
  EXPECT_EQ(made.title, "xyz");
  made.SetTitle("a_b,c");
  EXPECT_EQ(made.title, "abc");

  // Even a title assigned directly cannot split the stored entry.
  made.title = "p,q_r";
  // The title was assigned past the constructor and SetTitle, so here the writing itself has to
  // drop the separators.
  EXPECT_EQ(made.GetToString(), "2024/05/01 13:45:07,1,0,10,0,0,0,pqr");
  made.ReplaceSplit();
  EXPECT_EQ(made.title, "pqr");
}

TEST(TaikyokuLogDataText, DayTexts) {
  EXPECT_EQ(FormatLogDay({2024, 5, 1, 13, 45, 7}), "2024/05/01");
  EXPECT_EQ(FormatLogDateTime({2024, 5, 1, 3, 4, 5}), "2024/05/01 03:04:05");
}

using TaikyokuLogStoreTest = RecordsTest;
// A TEST_P suite runs nothing until it is instantiated; the alias above gives this one its own
// name on the shared fixture.
RECORDS_INSTANTIATE(TaikyokuLogStoreTest);

TEST_P(TaikyokuLogStoreTest, EntriesAreAppendedOldestFirst) {
  // A log that was never written reads as empty text and an empty list, not as an error.
  EXPECT_EQ(TaikyokuLogManager::LogData(), "");
  EXPECT_TRUE(TaikyokuLogManager::GetKyokumenLogData().empty());

  const std::string a = TaikyokuLogManager::SetKyokumenLogData(Entry(1, TaikyokuLogData::WIN, 11), true);
  const std::string b = TaikyokuLogManager::SetKyokumenLogData(Entry(-1, TaikyokuLogData::DRAW, 22), true);
  EXPECT_EQ(a, "2024/05/01 13:45:07,1,0,11,0,0,0,");
  // The returned text has no separator, while in the store each entry is followed by "_", the last
  // one included.
  EXPECT_EQ(store().GetString("LogDataNew"), a + "_" + b + "_");

  auto log = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].nante, 11);
  EXPECT_EQ(log[1].playerType, PlayerType::Player);
  EXPECT_EQ(log[1].result, TaikyokuLogData::DRAW);
}

TEST_P(TaikyokuLogStoreTest, UnsavedEntryIsReturnedButNotStored) {
  TaikyokuLogManager::SetKyokumenLogData(Entry(2, TaikyokuLogData::WIN), true);
  const std::string before = TaikyokuLogManager::LogData();
  // With false as the second argument the caller still gets the entry's text, but the log stays as
  // it was.
  const std::string text = TaikyokuLogManager::SetKyokumenLogData(Entry(3, TaikyokuLogData::LOSE, 9), false);
  EXPECT_EQ(text, "2024/05/01 13:45:07,3,0,9,1,0,0,");
  EXPECT_EQ(TaikyokuLogManager::LogData(), before);
}

TEST_P(TaikyokuLogStoreTest, DamagedEntriesAreSkippedAndNothingIsLost) {
  const std::string stored =
      "2024/05/01 13:45:07,1,0,10,0,0,0,_"
      "garbage_"
      "2024/05/01 13:45:07,2,0,57,0,0,_"  // 7 fields
      "2020/01/01 00:00:00,3,1,20,1,old_"
      "__"
      "2024/05/02 10:00:00,2,1,30,2,0,0,last_";
  // Split at "_", this gives five parts with text and three empty ones. Three parts read, one of
  // them in the six-field form; "garbage" and the seven-field part do not.
  store().SetString("LogDataNew", stored);
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture capture;

  auto log = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].nante, 10);
  EXPECT_EQ(log[1].title, "old");
  EXPECT_EQ(log[2].title, "last");
  EXPECT_EQ(capture.Lines().size(), 2u) << "one line per damaged entry, none for empty parts";
  EXPECT_TRUE(capture.Contains("garbage"));
  EXPECT_EQ(TaikyokuLogManager::LogData(), stored) << "reading never rewrites the log";

  // A new game goes after the damaged parts, which stay as they were.
  TaikyokuLogManager::SetKyokumenLogData(Entry(1, TaikyokuLogData::LOSE, 5), true);
  // The stored text already ends in "_", so the new entry follows directly, without a second
  // separator.
  EXPECT_EQ(TaikyokuLogManager::LogData(), stored + "2024/05/01 13:45:07,1,0,5,1,0,0,_");
  EXPECT_EQ(TaikyokuLogManager::GetKyokumenLogData().size(), 4u);
}

TEST_P(TaikyokuLogStoreTest, LogCutShortKeepsItsLastEntryApartFromTheNextGame) {
  // There is no "_" at the end here, so one must be added before the next entry. Otherwise
  // "second" would run into the new date, giving one part of 15 fields, and both games would be
  // unreadable.
  store().SetString("LogDataNew", "2024/05/01 13:45:07,1,0,10,0,0,0,first_2024/05/01 13:45:07,2,0,20,0,0,0,second");
  TaikyokuLogManager::SetKyokumenLogData(Entry(3, TaikyokuLogData::WIN, 30), true);
  auto log = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].title, "second");
  EXPECT_EQ(log[2].nante, 30);
}

TEST_P(TaikyokuLogStoreTest, RefreshDeletesTheLogButNotTheCounters) {
  TaikyokuLogManager::SetKyokumenLogData(Entry(1, TaikyokuLogData::WIN), true);
  // The empty list means no lost pieces; the call still counts one game played and one won.
  TaikyokuLogManager::SaveLog(true, {});
  TaikyokuLogManager::TaikyokuLogDataRefresh();
  EXPECT_FALSE(store().HasKey("LogDataNew"));
  EXPECT_TRUE(TaikyokuLogManager::GetKyokumenLogData().empty());
  EXPECT_EQ(SaveData::PlayCount(), 1);
  EXPECT_EQ(SaveData::WinCount(), 1);
}

TEST_P(TaikyokuLogStoreTest, GameEndEntryTakesTheSettingsOfTheGame) {
  SaveData::SetCPU(true);
  SaveData::SetCPULevel(3);
  SaveData::SetWhite(false);
  SaveData::SetDrop(4);
  SaveData::SetHandicap(2);
  clock.SetNow({2025, 11, 3, 8, 9, 10});
  TaikyokuLogData e = TaikyokuLogManager::MakeGameEndEntry(44, TaikyokuLogData::LOSE);
  // Playing black gives sente 1 and playing white gives 0. The date comes from the clock set
  // above, and the title starts empty.
  EXPECT_EQ(e.GetToString(), "2025/11/03 08:09:10,3,1,44,1,4,2,");

  // The level is still 3, but with the computer off the entry must name Player.
  SaveData::SetCPU(false);
  SaveData::SetWhite(true);
  e = TaikyokuLogManager::MakeGameEndEntry(1, TaikyokuLogData::WIN);
  EXPECT_EQ(e.playerType, PlayerType::Player);
  EXPECT_EQ(e.sente, 0);
}

TEST_P(TaikyokuLogStoreTest, SaveLogAddsTheGameToTheLifetimeCounters) {
  // False selects the lifetime counter and true the counter of the current game. Starting from 4
  // and 10 shows that saving adds to the old totals: castling 4 + 1 = 5, pawns 10 + 3 = 13.
  SaveData::SetSpecialMove(SpecialMove::Castling, false, 4);
  SaveData::AddPieceDead(PieceType::Pawn, 10);

  SaveData::SetSpecialMove(SpecialMove::Enpassant, true, 1);
  SaveData::SetSpecialMove(SpecialMove::Castling, true, 1);
  SaveData::SetSpecialMove(SpecialMove::Promotion, true, 2);
  SaveData::SetSpecialMove(SpecialMove::Stalemate, true, 0);
  TaikyokuLogManager::SaveLog(true, {3, 0, 1, 0, 1});

  EXPECT_EQ(SaveData::PlayCount(), 1);
  EXPECT_EQ(SaveData::WinCount(), 1);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Pawn), 13);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Rook), 0);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Knight), 1);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Queen), 1);
  EXPECT_FALSE(store().HasKey("SaveData.PieceDeadKeyRook")) << "a kind not lost is not written";
  EXPECT_FALSE(store().HasKey("SaveData.PieceDeadKeyKing"));
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Enpassant, false), 1);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, false), 5);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Promotion, false), 2);
  // A count of zero adds nothing and creates no key, as with the pieces.
  EXPECT_FALSE(store().HasKey("SaveData.SpecialMoveKeyStalemate"));

  // A lost game and negative counts (never produced by the game) change no lost-piece count.
  TaikyokuLogManager::SaveLog(false, {-2, 0, 0, 0, 0});
  EXPECT_EQ(SaveData::PlayCount(), 2);
  EXPECT_EQ(SaveData::WinCount(), 1);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Pawn), 13);
  // SaveLog does not clear the current game's counters: castling still holds 1 there, so a second
  // save takes the total from 5 to 6.
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, false), 6) << "per-game counters fold in each time";
}

// The game end as the controller runs it, with and without the take-back having been used.
TEST_P(TaikyokuLogStoreTest, TakeBackGameIsNeitherLoggedNorCountedButKeepsItsEntry) {
  // The same flag decides both logging and counting, so the two stay in step. The pass with false
  // comes second and must leave the totals of the first alone.
  for (bool logSave : {true, false}) {
    SCOPED_TRACE(logSave);
    const std::string log =
        TaikyokuLogManager::SetKyokumenLogData(TaikyokuLogManager::MakeGameEndEntry(20, TaikyokuLogData::WIN), logSave);
    if (logSave) TaikyokuLogManager::SaveLog(true, {});
    // Level 1, sente 0 and the date come from the fixture's starting state, as this test sets none
    // of them.
    EXPECT_EQ(log, "2024/05/01 13:45:07,1,0,20,0,0,0,");
  }
  // Two games ended, but one was saved, so both the play count and the log hold 1.
  EXPECT_EQ(SaveData::PlayCount(), 1);
  EXPECT_EQ(TaikyokuLogManager::GetKyokumenLogData().size(), 1u);
}

}  // namespace
