/*
 * Checks the figures and texts of the statistics screens. The plain tests build game logs in
 * memory and pass them to the counting, rate and list functions. The fixture tests go through the
 * store instead: they set counters or save games with SaveData and TaikyokuLogManager, then read
 * the totals and tables back. The last one compares the single-pass overview with the separate
 * functions, so a change to how games are counted has to be made in both.
 */
#include "records/save_data.h"
#include "records/statistics.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "records_fixture.h"

namespace {
using records_test::RecordsTest;

// Fills in only what these tests vary. The level is cast without a check, so a game can carry a
// level such as 7 that has no row in the table.
TaikyokuLogData Game(int level, int result, int nante = 30) {
  return TaikyokuLogData({2024, 5, 1, 13, 45, 7}, static_cast<PlayerType>(level), 0, nante, result, 0, 0, "");
}

// Row i holds level i + 1, and its rate is wins / (wins + losses), without draws. Level 1 has 2
// wins and 1 loss, so 2 / 3 gives 0.667; level 3 has a win and a draw, so 1 / 1 gives 1.000. Level
// 2 has only a draw and must not divide by zero.
TEST(Statistics, PerLevelRowsCountResultsAndLeaveOutOtherGames) {
  const std::vector<TaikyokuLogData> log = {
      Game(1, TaikyokuLogData::WIN),  Game(1, TaikyokuLogData::WIN), Game(1, TaikyokuLogData::LOSE),
      Game(3, TaikyokuLogData::DRAW), Game(3, TaikyokuLogData::WIN), Game(-1, TaikyokuLogData::WIN),
      Game(7, TaikyokuLogData::WIN),  Game(0, TaikyokuLogData::LOSE), Game(2, 5),  // odd result counts as draw
  };
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture capture;
  const std::vector<RecordData> rows = MakeRecordData(log, 3);
  // The game with level -1 is left out too, but without a message.
  EXPECT_EQ(capture.Lines().size(), 2u) << "levels 7 and 0 have no row";
  ASSERT_EQ(rows.size(), 3u);
  struct Expected {
    int level, win, lose, draw;
    const char* rate;
  };
  const Expected expected[] = {{1, 2, 1, 0, "0.667"}, {2, 0, 0, 1, "0.000"}, {3, 1, 0, 1, "1.000"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].level, expected[i].level);
    EXPECT_EQ(rows[i].win, expected[i].win);
    EXPECT_EQ(rows[i].lose, expected[i].lose);
    EXPECT_EQ(rows[i].draw, expected[i].draw);
    EXPECT_EQ(RecordRateText(rows[i]), expected[i].rate);
  }
  EXPECT_TRUE(MakeRecordData({}, 0).empty());
}

TEST(Statistics, DrawLeavesTheLevelRateUnchanged) {
  std::vector<TaikyokuLogData> log = {Game(3, TaikyokuLogData::WIN), Game(3, TaikyokuLogData::LOSE)};
  // Index 2 is the row of level 3. One win and one loss give 1 / 2, and the added draw changes
  // neither number.
  const std::string before = RecordRateText(MakeRecordData(log)[2]);
  log.push_back(Game(3, TaikyokuLogData::DRAW));
  const RecordData after = MakeRecordData(log)[2];
  EXPECT_EQ(after.draw, 1);
  EXPECT_EQ(RecordRateText(after), before);
  EXPECT_EQ(before, "0.500");
}

// Three decimals, rounded, so 2 / 3 ends in 7. A rate may exceed 1, as 6 / 4 does, and a total of
// zero or less gives "0.000" instead of a division.
TEST(Statistics, RateTexts) {
  struct Case {
    int num, total;
    const char* text;
  };
  for (Case c : {Case{6, 4, "1.500"}, {0, 0, "0.000"}, {3, 0, "0.000"}, {1, -2, "0.000"}, {2, 3, "0.667"},
                 {1, 3, "0.333"}, {7, 7, "1.000"}, {0, 9, "0.000"}}) {
    EXPECT_EQ(RateText(c.num, c.total), c.text) << c.num << "/" << c.total;
  }
}

TEST(Statistics, LogListShowsTheLastEntriesOldestFirst) {
  std::vector<TaikyokuLogData> log;
  // The move count doubles as the game's number, so the six entries shown must run from 5 to 10.
  // Asking for more than the log holds returns what there is.
  for (int game = 1; game <= 10; ++game) log.push_back(Game(1, 0, game));
  const auto shown = LastLogEntries(log, 6);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown.front().nante, 5);
  EXPECT_EQ(shown.back().nante, 10);
  EXPECT_EQ(LastLogEntries(std::vector<TaikyokuLogData>(log.begin(), log.begin() + 3), 6).size(), 3u);
  EXPECT_TRUE(LastLogEntries(log, 0).empty());
}

TEST(Statistics, RowTextsOfTheLists) {
  // Puts the key in brackets instead of translating it, so the expected texts show what was looked
  // up and what was added afterwards, like the 2 in "<t10>2".
  const TextLookup text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  EXPECT_EQ(LogLevelText(PlayerType::Player, text), "<t81>");
  EXPECT_EQ(LogLevelText(PlayerType::Cpu2, text), "<t10>2");
  EXPECT_EQ(LogSenteKey(1), "t12");
  EXPECT_EQ(LogSenteKey(0), "t11");
  EXPECT_EQ(LogResultKey(TaikyokuLogData::WIN), "t13");
  EXPECT_EQ(LogResultKey(TaikyokuLogData::LOSE), "t14");
  EXPECT_EQ(LogResultKey(TaikyokuLogData::DRAW), "t89");
}

using StatisticsStoreTest = RecordsTest;
RECORDS_INSTANTIATE(StatisticsStoreTest);

TEST_P(StatisticsStoreTest, CounterRowsInScreenOrderWithRatesPerGame) {
  SaveData::SetPlayCount(4);
  SaveData::SetWinCount(3);
  SaveData::SetSpecialMove(SpecialMove::Enpassant, false, 1);
  SaveData::SetSpecialMove(SpecialMove::Castling, false, 6);
  SaveData::SetSpecialMove(SpecialMove::Castling, true, 9);  // this game's count is not shown
  SaveData::SetSpecialMove(SpecialMove::Stalemate, false, 2);
  SaveData::AddPieceDead(PieceType::Pawn, 12);
  SaveData::AddPieceDead(PieceType::Queen, 1);

  EXPECT_EQ(TotalCountText(), "4");
  EXPECT_EQ(TotalRateText(), "0.750");

  struct Expected {
    const char* key;
    int num;
    bool titleOnly;
    const char* rate;
  };
  const Expected expected[] = {
      {"t126", 1, false, "0.250"}, {"t127", 6, false, "1.500"}, {"t128", 0, false, "0.000"},
      {"t103", 2, false, "0.500"}, {"t121", 0, true, ""},       {"t125", 12, false, "3.000"},
      {"t100", 0, false, "0.000"}, {"t99", 0, false, "0.000"},  {"t98", 0, false, "0.000"},
      {"t97", 1, false, "0.250"},
  };
  const std::vector<RecordLossRow> rows = MakeRecordLossRows();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(rows[i].titleKey, expected[i].key);
    EXPECT_EQ(rows[i].titleOnly, expected[i].titleOnly);
    // A heading row carries no count, so only its key and its flag are compared.
    if (!rows[i].titleOnly) {
      EXPECT_EQ(rows[i].num, expected[i].num);
      EXPECT_EQ(RateText(rows[i].num, SaveData::PlayCount()), expected[i].rate);
    }
  }
}

// With nothing stored the play count is 0, and the rates must still come out as "0.000". The level
// rows exist even though the log is empty.
TEST_P(StatisticsStoreTest, FreshInstallShowsZeros) {
  EXPECT_EQ(TotalCountText(), "0");
  EXPECT_EQ(TotalRateText(), "0.000");
  for (const RecordData& row : MakeRecordData(TaikyokuLogManager::GetKyokumenLogData())) {
    EXPECT_EQ(row.win + row.lose + row.draw, 0);
    EXPECT_EQ(RecordRateText(row), "0.000");
  }
}

// Logged games flow from the stored log into the per-level table; two-player games only count
// in the totals.
TEST_P(StatisticsStoreTest, LoggedGamesReachTheTable) {
  // Must come before the entry is made: MakeGameEndEntry is given no opponent or level, so these
  // come from the settings.
  SaveData::SetCPU(false);
  TaikyokuLogManager::SetKyokumenLogData(TaikyokuLogManager::MakeGameEndEntry(12, TaikyokuLogData::WIN), true);
  TaikyokuLogManager::SaveLog(true, {});
  SaveData::SetCPU(true);
  SaveData::SetCPULevel(2);
  TaikyokuLogManager::SetKyokumenLogData(TaikyokuLogManager::MakeGameEndEntry(30, TaikyokuLogData::LOSE), true);
  TaikyokuLogManager::SaveLog(false, {});

  const auto rows = MakeRecordData(TaikyokuLogManager::GetKyokumenLogData());
  // The two-player win reaches no row, and the loss lands in the row of level 2. The totals count
  // both games, so 1 win in 2 gives 0.500.
  EXPECT_EQ(rows[0].win + rows[0].lose + rows[0].draw, 0);
  EXPECT_EQ(rows[1].lose, 1);
  EXPECT_EQ(rows[1].win, 0);
  EXPECT_EQ(TotalCountText(), "2");
  EXPECT_EQ(TotalRateText(), "0.500");
}

// The screen's one pass over the stored log agrees with reading the whole list and counting it,
// damaged entries and levels without a row included.
TEST_P(StatisticsStoreTest, OnePassOverviewMatchesTheWholeList) {
  std::string log;
  for (int i = 0; i < 25; ++i) {
    // For i = 0 the level is 1 + 0 - 2 = -1, for i = 4 it is 5. The move count 10 + i differs from
    // game to game, which makes a wrong choice of last entries visible.
    log += Game(1 + i % 5 - (i % 7 == 0 ? 2 : 0), i % 3, 10 + i).GetToString();  // levels -1..5
    // Puts a damaged entry after every sixth game, the last one included. Reading must skip these
    // five and still find the 25 real games.
    log += i % 6 == 0 ? "_broken,entry_" : "_";
  }
  store().SetString(TaikyokuLogManager::logDataKey, log);
  const std::vector<TaikyokuLogData> all = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(all.size(), 25u);
  // Covers no entries, a few, exactly as many as are stored, and more than there are. The table
  // must not depend on this limit.
  for (int dataMax : {0, 1, 6, 25, 40}) {
    SCOPED_TRACE(dataMax);
    const LogOverview o = ReadLogOverview(3, dataMax);
    const std::vector<RecordData> rows = MakeRecordData(all, 3);
    ASSERT_EQ(o.records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(o.records[i].level, rows[i].level);
      EXPECT_EQ(o.records[i].win, rows[i].win);
      EXPECT_EQ(o.records[i].lose, rows[i].lose);
      EXPECT_EQ(o.records[i].draw, rows[i].draw);
    }
    const std::vector<TaikyokuLogData> last = LastLogEntries(all, dataMax);
    ASSERT_EQ(o.last.size(), last.size());
    for (size_t i = 0; i < last.size(); ++i) EXPECT_EQ(o.last[i].GetToString(), last[i].GetToString());
  }
}

}  // namespace
