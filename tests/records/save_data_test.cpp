/*
 * Exercises SaveData through its public accessors and compares the results with the raw contents
 * of the key-value store, so that key names and stored forms are pinned down as well as return
 * values. The fixture supplies the store, device, clock and server objects, and some tests write
 * to the store directly to set up a state without going through a setter. Plain flags and numbers
 * run through two tables, while settings with rules of their own, such as lesson progress, save
 * slots and move counters, have separate tests. Many tests build up state step by step, so the
 * order of their calls matters.
 */
#include "records/save_data.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "records_fixture.h"

namespace {
using records_test::RecordsTest;
using ::testing::_;

using SaveDataTest = RecordsTest;
// TEST_P cases run only for a suite that is instantiated with parameters. The alias above gives
// the suite its own name in this file.
RECORDS_INSTANTIATE(SaveDataTest);

// One on/off setting. The key is spelled out here instead of being taken from SaveData, so a
// renamed key, which would lose players' saved values, fails the test.
struct BoolProperty {
  const char* key;
  bool defaultValue;
  std::function<bool()> get;
  std::function<void(bool)> set;
};

// Built on the first call and then shared. A new flag stored as 0 or 1 needs only a row here to
// get the whole set of checks.
const std::vector<BoolProperty>& BoolProperties() {
  static const std::vector<BoolProperty> table = {
      {"SaveData.Mode2DKey", true, SaveData::Mode2D, SaveData::SetMode2D},
      {"SaveData.ChessAnimeKey", true, SaveData::ChessAnime, SaveData::SetChessAnime},
      {"SaveData.ChessAnimeFastKey", true, SaveData::ChessAnimeFast, SaveData::SetChessAnimeFast},
      {"SaveData.WhiteKey", true, SaveData::White, SaveData::SetWhite},
      {"SaveData.MarkKey", true, SaveData::Mark, SaveData::SetMark},
      {"SaveData.DominanceKey", false, SaveData::Dominance, SaveData::SetDominance},
      {"SaveData.CPUKey", true, SaveData::CPU, SaveData::SetCPU},
      {"SaveData.CPUFellowKey", false, SaveData::CPUFellow, SaveData::SetCPUFellow},
      {"SaveData.ChessInductionKey", false, SaveData::ChessInduction, SaveData::SetChessInduction},
  };
  return table;
}

// The integer counterpart of BoolProperty, again with the literal key and the value expected while
// nothing is stored.
struct IntProperty {
  const char* key;
  int32_t defaultValue;
  std::function<int32_t()> get;
  std::function<void(int32_t)> set;
};

const std::vector<IntProperty>& IntProperties() {
  static const std::vector<IntProperty> table = {
      {"SaveData.CPULevelKey", 1, SaveData::CPULevel, SaveData::SetCPULevel},
      {"SaveData.CPU2LevelKey", 1, SaveData::CPU2Level, SaveData::SetCPU2Level},
      {"SaveData.PlayCountKey", 0, SaveData::PlayCount, SaveData::SetPlayCount},
      {"SaveData.WinCountKey", 0, SaveData::WinCount, SaveData::SetWinCount},
      {"SaveData.DropKey", 0, SaveData::Drop, SaveData::SetDrop},
      {"SaveData.HandicapKey", 0, SaveData::Handicap, SaveData::SetHandicap},
      {"SaveData.BeginnerYearKey", 0, SaveData::BeginnerYear, SaveData::SetBeginnerYear},
      {"SaveData.BeginnerMonthKey", 0, SaveData::BeginnerMonth, SaveData::SetBeginnerMonth},
      {"SaveData.BeginnerDayKey", 0, SaveData::BeginnerDay, SaveData::SetBeginnerDay},
      {"SaveData.BeginnerKey", 0, SaveData::Beginner, SaveData::SetBeginner},
      {"SaveData.ChessInductionDispNumKey", -1, SaveData::ChessInductionDispNum, SaveData::SetChessInductionDispNum},
      {"SaveData.ChessInductionDispCurrentNumKey", 0, SaveData::ChessInductionDispCurrentNum,
       SaveData::SetChessInductionDispCurrentNum},
      {"SaveData.ChessInductionDispNum2Key", -1, SaveData::ChessInductionDispNum2, SaveData::SetChessInductionDispNum2},
      {"SaveData.ChessInductionDispCurrentNum2Key", 0, SaveData::ChessInductionDispCurrentNum2,
       SaveData::SetChessInductionDispCurrentNum2},
      {"AppRateFlgSave", 0, SaveData::AppRateFlg, SaveData::SetAppRateFlg},
      {"AppRateCountSave", 0, SaveData::AppRateCount, SaveData::SetAppRateCount},
      {"KifuExtentionSave", 0, SaveData::KifuExtention, SaveData::SetKifuExtention},
  };
  return table;
}

// Flags are stored as integers, and only exactly 1 reads as true. The default applies only while
// the key is missing, so a flag that defaults to true still reads false once 2 or -1 is stored.
TEST_P(SaveDataTest, BooleansUseTheirKeysAndReadTrueOnlyForOne) {
  for (const BoolProperty& p : BoolProperties()) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(p.get(), p.defaultValue);
    EXPECT_FALSE(store().HasKey(p.key)) << "a read must not store anything";
    p.set(!p.defaultValue);
    // The fallback 99 is neither 0 nor 1, so a setter that wrote nothing or used another key shows
    // up here. A flag with default true has just been set to false and must hold 0.
    EXPECT_EQ(store().GetInt(p.key, 99), p.defaultValue ? 0 : 1);
    EXPECT_EQ(p.get(), !p.defaultValue);
    // For flags that default to true, this is the first time true is written. It must be stored as
    // 1, not left out because it equals the default.
    p.set(true);
    EXPECT_EQ(store().GetInt(p.key, 99), 1);
    for (int32_t other : {2, -1}) {
      store().SetInt(p.key, other);
      EXPECT_FALSE(p.get()) << "stored " << other;
    }
  }
}

// Values must pass through unchanged: -7 shows that these setters do not stop at 0, and 2147483647
// is the largest int32_t.
TEST_P(SaveDataTest, IntegersUseTheirKeysAndDefaults) {
  for (const IntProperty& p : IntProperties()) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(p.get(), p.defaultValue);
    p.set(-7);
    EXPECT_EQ(store().GetInt(p.key, 99), -7);
    EXPECT_EQ(p.get(), -7);
    p.set(2147483647);
    EXPECT_EQ(p.get(), 2147483647);
  }
}

// The sample values contain non-ASCII characters and an apostrophe, which must come back from the
// store byte for byte.
TEST_P(SaveDataTest, StringsUseTheirKeys) {
  EXPECT_EQ(SaveData::PublicId(), "");
  EXPECT_EQ(SaveData::ChessURL(), "");
  SaveData::SetPublicId("ab12-日本");
  SaveData::SetChessURL("https://example.com/a?b=c'd");
  EXPECT_EQ(store().GetString("SaveData.PublicIdKey"), "ab12-日本");
  EXPECT_EQ(store().GetString("SaveData.ChessURLKey"), "https://example.com/a?b=c'd");
  EXPECT_EQ(SaveData::PublicId(), "ab12-日本");
}

// The slot constants belong together: 10 fixed slots plus at most 90 extra ones give the 100 that
// UserKifuMax reaches below.
TEST_P(SaveDataTest, ConstantsAndMarketUrl) {
  EXPECT_EQ(SaveData::UserKifuMaxFix, 10);
  EXPECT_EQ(SaveData::KifuExtentionMax, 90);
  EXPECT_EQ(SaveData::KifuExtentionPlus, 10);
  EXPECT_EQ(SaveData::CPULevelMax, 3);
  device.packageId = "jp.example.tavelon";
  EXPECT_EQ(SaveData::MarketURL(), "market://details?id=jp.example.tavelon");
}

struct LanguageCase {
  const char* systemLanguage;
  bool japanese;
};

// The device language matters only while the key is missing. The first read turns it into 1 for
// Japanese or 0 for another language and stores that, so this getter writes, unlike the flags in
// the table.
TEST_P(SaveDataTest, JapaneseFirstReadStoresTheDeviceLanguage) {
  for (LanguageCase c : {LanguageCase{"Japanese", true}, {"English", false}, {"French", false}, {"", false}}) {
    SCOPED_TRACE(c.systemLanguage);
    // Without this, the second round would still read the 1 stored by the first and never look at
    // the device.
    store().DeleteKey("SaveData.LanguageKey");
    device.language = c.systemLanguage;
    EXPECT_EQ(SaveData::Japanese(), c.japanese);
    EXPECT_EQ(store().GetInt("SaveData.LanguageKey", 99), c.japanese ? 1 : 0);
    // Once stored, the player's choice wins over the device.
    device.language = c.japanese ? "English" : "Japanese";
    EXPECT_EQ(SaveData::Japanese(), c.japanese);
  }
  // The last round left 0 in the store, so this shows that an explicit choice replaces a value
  // that came from the device.
  SaveData::SetJapanese(true);
  EXPECT_TRUE(SaveData::Japanese());
}

TEST_P(SaveDataTest, SetLanguageLoadsTheTableOfTheStoredLanguage) {
  // Copies each name into a string of its own, because a string_view need not stay valid after
  // Load returns.
  struct Recording : LanguageLoader {
    std::vector<std::string> loaded;
    void Load(std::string_view language) override { loaded.emplace_back(language); }
  } recording;
  {
    // Installed only for the inner block, so that the last part of the test runs without a loader.
    platform::ScopedService<LanguageLoader> loader(&recording);
    SaveData::SetJapanese(true);
    SaveData::SetLanguage();
    SaveData::SetJapanese(false);
    SaveData::SetLanguage();
  }
  EXPECT_EQ(recording.loaded, (std::vector<std::string>{"Japanese", "English"}));

  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  SaveData::SetLanguage();  // no loader installed: logged, nothing else
  EXPECT_TRUE(log.Contains("no text table loader"));
}

// Mode2D reads true by default, so its value cannot tell whether a choice was made. HasMode2D goes
// by the presence of the key: storing false also makes it true.
TEST_P(SaveDataTest, HasMode2DTellsWhetherThePlayerHasChosen) {
  EXPECT_FALSE(SaveData::HasMode2D());
  EXPECT_TRUE(SaveData::Mode2D());
  SaveData::SetMode2D(false);
  EXPECT_TRUE(SaveData::HasMode2D());
  EXPECT_FALSE(SaveData::Mode2D());
}

// The setter keeps the larger of the stored and the new value: SpecialRule stores 2, NormalRule
// leaves it at 2, and a plain 3 raises it.
TEST_P(SaveDataTest, BeginnerArrowNeverMovesBack) {
  SaveData::SetBeginnerArrow(ArrowType::SpecialRule);
  EXPECT_EQ(SaveData::BeginnerArrow(), 2);
  SaveData::SetBeginnerArrow(ArrowType::NormalRule);
  EXPECT_EQ(SaveData::BeginnerArrow(), 2);
  SaveData::SetBeginnerArrow(3);
  EXPECT_EQ(SaveData::BeginnerArrow(), 3);
}

// Each slot has two entries, the moves and the log line, under keys that end in the slot number.
// Recording empty strings clears a slot, and a slot never written reads the same way. The number
// of slots is 10 plus the stored extra count, so 10 extra give 20 and 90 give 100.
TEST_P(SaveDataTest, SlotsUseNumberedKeysAndGrowWithExtraSlots) {
  SaveData::UserKifuRecord(3, "Pe2e4 Pe7e5", "2024/05/01 13:45:07,2,0,2,0,0,0,title");
  EXPECT_EQ(store().GetString("UserKifuSave3"), "Pe2e4 Pe7e5");
  EXPECT_EQ(store().GetString("UserLogSave3"), "2024/05/01 13:45:07,2,0,2,0,0,0,title");
  EXPECT_EQ(SaveData::UserKifuLoad(3), "Pe2e4 Pe7e5");
  EXPECT_EQ(SaveData::UserLogLoad(3), "2024/05/01 13:45:07,2,0,2,0,0,0,title");
  EXPECT_EQ(SaveData::UserKifuLoad(4), "");
  SaveData::UserKifuRecord(3, "", "");
  EXPECT_EQ(SaveData::UserKifuLoad(3), "");
  EXPECT_EQ(SaveData::UserLogLoad(3), "");

  EXPECT_EQ(SaveData::UserKifuMax(), 10);
  SaveData::SetKifuExtention(SaveData::KifuExtentionPlus);
  EXPECT_EQ(SaveData::UserKifuMax(), 20);
  SaveData::SetKifuExtention(90);
  EXPECT_EQ(SaveData::UserKifuMax(), 100);
}

// The extra count is limited to 0..90 when the slot total is worked out, not when it is stored: -5
// counts as 0 and gives 10 slots, 1000000 counts as 90 and gives 100.
TEST_P(SaveDataTest, DamagedExtraSlotCountStaysWithinTheSlotRange) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  SaveData::SetKifuExtention(-5);
  EXPECT_EQ(SaveData::UserKifuMax(), 10);
  SaveData::SetKifuExtention(1000000);
  EXPECT_EQ(SaveData::UserKifuMax(), 100);
  EXPECT_EQ(SaveData::KifuExtention(), 1000000) << "the stored value itself is left as it is";
  EXPECT_TRUE(log.Contains("out of range"));
}

TEST_P(SaveDataTest, DeleteAllEmptiesEverySlotUpToTheMaximum) {
  // Raises the total to 20 before anything is deleted. With the default of 10, slots 11 to 20
  // would be left alone.
  SaveData::SetKifuExtention(10);
  // Slot 21 lies past the total of 20 and is still written, so UserKifuRecord does not check the
  // number against UserKifuMax.
  for (int no = 1; no <= 21; ++no) SaveData::UserKifuRecord(no, "k" + std::to_string(no), "l");
  SaveData::UserKifuDeleteAll();
  for (int no = 1; no <= 20; ++no) {
    EXPECT_EQ(SaveData::UserKifuLoad(no), "") << no;
    EXPECT_EQ(SaveData::UserLogLoad(no), "") << no;
  }
  EXPECT_EQ(SaveData::UserKifuLoad(21), "k21") << "beyond the slots the player has";
}

// Amounts add up per piece type, here 2 + 1 = 3 for the queen. Negative totals are kept, so -3 on
// a missing pawn count stays -3, unlike the special move counters, which stop at 0.
TEST_P(SaveDataTest, PieceDeadCountsPerTypeWithoutFloor) {
  SaveData::AddPieceDead(PieceType::Queen, 2);
  SaveData::AddPieceDead(PieceType::Queen, 1);
  SaveData::AddPieceDead(PieceType::Pawn, -3);
  EXPECT_EQ(store().GetInt("SaveData.PieceDeadKeyQueen", 99), 3);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Queen), 3);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Pawn), -3);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Knight), 0);
  for (PieceType t : {PieceType::Pawn, PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen}) {
    EXPECT_EQ(SaveData::PieceDeadKey(t), std::string("SaveData.PieceDeadKey") + PieceTypeName(t));
  }
  // A huge stored count saturates instead of wrapping round.
  store().SetInt("SaveData.PieceDeadKeyRook", 2147483647);
  SaveData::AddPieceDead(PieceType::Rook, 1);
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Rook), 2147483647);
}

// The flag chooses between two separate counters: true adds "_" to the key and means the current
// game, false leaves the key bare for the lifetime total. Castling can therefore hold 2 and 5 side
// by side.
TEST_P(SaveDataTest, SpecialMoveCountersPerGameAndLifetime) {
  EXPECT_EQ(SaveData::GetTempText(true), "_");
  EXPECT_EQ(SaveData::GetTempText(false), "");
  SaveData::SetSpecialMove(SpecialMove::Castling, true, 2);
  SaveData::AddSpecialMove(SpecialMove::Castling, false, 5);
  EXPECT_EQ(store().GetInt("SaveData.SpecialMoveKeyCastling_", 99), 2);
  EXPECT_EQ(store().GetInt("SaveData.SpecialMoveKeyCastling", 99), 5);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 2);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, false), 5);

  // Taking back a special move never takes a counter below 0.
  SaveData::AddSpecialMove(SpecialMove::Enpassant, true, -1);
  // The 0 is really written, since a missing key would give 99.
  EXPECT_EQ(store().GetInt("SaveData.SpecialMoveKeyEnpassant_", 99), 0);
  SaveData::AddSpecialMove(SpecialMove::Castling, true, -1);
  // The counter goes from 2 to 1 and then to 1 - 5 = -4, which is held at 0.
  SaveData::AddSpecialMove(SpecialMove::Castling, true, -5);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 0);

  SaveData::AddSpecialMove(SpecialMove::Promotion, true, 1);
  SaveData::AddSpecialMove(SpecialMove::Stalemate, false, 1);
  EXPECT_EQ(store().GetInt("SaveData.SpecialMoveKeyPromotion_", 99), 1);
  EXPECT_EQ(store().GetInt("SaveData.SpecialMoveKeyStalemate", 99), 1);
}

struct NextBeginnerCase {
  int32_t beginner;
  BeginnerType next;
};

// Lessons are bits, and the lowest unset one of the six is next. The value 2 still leads back to
// PieveMove because bit 1 is missing, and 1 | 2 | 4 | 16 | 32 lacks only 8, which is Enpassant.
// Bit 64 is not a lesson: alone it changes nothing, and 63 and 127 both give None.
TEST_P(SaveDataTest, NextLessonIsTheFirstUnfinishedOfTheSix) {
  const NextBeginnerCase cases[] = {
      {0, BeginnerType::PieveMove},   {64, BeginnerType::PieveMove},  {1, BeginnerType::NormalRule},
      {2, BeginnerType::PieveMove},   {1 | 2 | 4 | 16 | 32, BeginnerType::Enpassant},
      {31, BeginnerType::Stalemate},  {63, BeginnerType::None},       {127, BeginnerType::None},
  };
  for (NextBeginnerCase c : cases) {
    // Written straight to the store, because SetBeginner would also send progress to the server.
    store().SetInt("SaveData.BeginnerKey", c.beginner);
    EXPECT_EQ(SaveData::GetNextBeginner(), c.next) << "Beginner " << c.beginner;
  }
}

// A combined argument needs all its bits: with 5 stored, 1 | 4 passes, but 1 | 2 fails as 2 is
// missing. None asks for no bit, so it is true once something is stored, yet while the value is 0
// the answer is false even for None.
TEST_P(SaveDataTest, GetBeginnerNeedsEveryBitAndNothingWhileEmpty) {
  EXPECT_FALSE(SaveData::GetBeginner(BeginnerType::None));
  EXPECT_FALSE(SaveData::GetBeginner(BeginnerType::PieveMove));
  store().SetInt("SaveData.BeginnerKey", 1 | 4);
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::None));
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::Promotion));
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::PieveMove | BeginnerType::Promotion));
  EXPECT_FALSE(SaveData::GetBeginner(BeginnerType::PieveMove | BeginnerType::NormalRule));
}

TEST_P(SaveDataTest, WritingBeginnerSendsTheProgress) {
  SaveData::SetBeginner(5);
  EXPECT_EQ(server.tutorials, std::vector<int>{5});
  // Emptied so that the next check sees only what UpdateTutorial sends, which is the stored value
  // again.
  server.tutorials.clear();
  SaveData::UpdateTutorial();
  EXPECT_EQ(server.tutorials, std::vector<int>{5});
}

// A lesson already marked adds no bit, so the second call sends nothing. The date stays unset
// until the six lessons are complete.
TEST_P(SaveDataTest, SaveBeginnerTwiceSendsOnce) {
  SaveData::SaveBeginner(BeginnerType::NormalRule);
  SaveData::SaveBeginner(BeginnerType::NormalRule);
  EXPECT_EQ(server.tutorials, std::vector<int>{2});
  EXPECT_EQ(SaveData::Beginner(), 2);
  EXPECT_EQ(SaveData::BeginnerYear(), 0) << "not all lessons are done";
}

TEST_P(SaveDataTest, FinishingTheLastLessonDatesItAndClearDatesItAgain) {
  // Five lessons done, 31 in total, set without a request so that the first one recorded is the 63
  // sent after Stalemate adds 32. Clear then adds 64, giving 127 and a new date.
  store().SetInt("SaveData.BeginnerKey", 1 | 2 | 4 | 8 | 16);
  clock.SetNow({2025, 2, 28, 23, 59, 59});
  SaveData::SaveBeginner(BeginnerType::Stalemate);
  EXPECT_EQ(server.tutorials, std::vector<int>{63});
  EXPECT_EQ(SaveData::BeginnerYear(), 2025);
  EXPECT_EQ(SaveData::BeginnerMonth(), 2);
  EXPECT_EQ(SaveData::BeginnerDay(), 28);

  clock.SetNow({2025, 3, 4, 9, 0, 0});
  SaveData::SaveBeginner(BeginnerType::Clear);
  EXPECT_EQ(server.tutorials, (std::vector<int>{63, 127}));
  EXPECT_EQ(SaveData::BeginnerMonth(), 3);
  EXPECT_EQ(SaveData::BeginnerDay(), 4);

  // Nothing new: neither a request nor a new date.
  clock.SetNow({2026, 1, 1, 0, 0, 0});
  SaveData::SaveBeginner(BeginnerType::Castling);
  EXPECT_EQ(server.tutorials, (std::vector<int>{63, 127}));
  EXPECT_EQ(SaveData::BeginnerYear(), 2025);
}

}  // namespace
