/*
 * Gives typed access to everything the program remembers: settings, counters, lesson progress and
 * the raw strings of the saved-game slots. Getters read the key-value store on each call and fall
 * back to a default, so nothing needs loading first. While a playing setup is set, the getters for
 * side, opponent, level, odds and handicap answer from it, yet their setters go on writing the
 * store. Values that belong together, such as a slot's moves and log or the last lesson and its
 * date, are written inside one store transaction. Setting the lesson mask also passes it on to the
 * server calls.
 */
#include "records/save_data.h"

#include <algorithm>
#include <limits>

#include "mg/server_calls.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

int32_t GetInt(std::string_view key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }

// Flags are stored as integers, and only 1 reads as true: a stored 2 or -1 is false, whatever the
// default. The default applies only when the key is missing.
bool GetBool(std::string_view key, bool defaultValue) { return Store().GetInt(key, defaultValue ? 1 : 0) == 1; }
void SetBool(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

// A missing key and a stored empty string look the same here; code that must tell them apart asks
// HasKey.
std::string GetString(std::string_view key) { return Store().GetString(key, ""); }
void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

// Counters are added in 64 bits and kept inside the stored 32-bit range.
int32_t ClampedSum(int32_t a, int32_t b) {
  // Widening one operand first makes the addition itself 64-bit, so it cannot overflow: 2147483647
  // + 1 becomes 2147483648 and is then cut back to 2147483647 instead of wrapping to a negative
  // count.
  int64_t sum = static_cast<int64_t>(a) + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

// These strings are the identity of the saved values. Changing one, even just its prefix, makes
// the existing value unreachable and the getter return its default again.
constexpr std::string_view PublicIdKey = "SaveData.PublicIdKey";
constexpr std::string_view LanguageKey = "SaveData.LanguageKey";
constexpr std::string_view Mode2DKey = "SaveData.Mode2DKey";
constexpr std::string_view ChessAnimeKey = "SaveData.ChessAnimeKey";
constexpr std::string_view ChessAnimeFastKey = "SaveData.ChessAnimeFastKey";
constexpr std::string_view WhiteKey = "SaveData.WhiteKey";
constexpr std::string_view MarkKey = "SaveData.MarkKey";
constexpr std::string_view DominanceKey = "SaveData.DominanceKey";
constexpr std::string_view CoordinatesKey = "Tavelon.CoordinatesKey";
constexpr std::string_view LegendShownKey = "Tavelon.LegendShownKey";
constexpr std::string_view CPUKey = "SaveData.CPUKey";
constexpr std::string_view CPULevelKey = "SaveData.CPULevelKey";
constexpr std::string_view CPULadderKey = "SaveData.CPULadderKey";
constexpr std::string_view CPUFellowKey = "SaveData.CPUFellowKey";
constexpr std::string_view CPU2LevelKey = "SaveData.CPU2LevelKey";
constexpr std::string_view PlayCountKey = "SaveData.PlayCountKey";
constexpr std::string_view WinCountKey = "SaveData.WinCountKey";
constexpr std::string_view DropKey = "SaveData.DropKey";
constexpr std::string_view HandicapKey = "SaveData.HandicapKey";
constexpr std::string_view BeginnerYearKey = "SaveData.BeginnerYearKey";
constexpr std::string_view BeginnerMonthKey = "SaveData.BeginnerMonthKey";
constexpr std::string_view BeginnerDayKey = "SaveData.BeginnerDayKey";
constexpr std::string_view BeginnerKey = "SaveData.BeginnerKey";
constexpr std::string_view BeginnerArrowKey = "SaveData.BeginnerArrowKey";
constexpr std::string_view ChessURLKey = "SaveData.ChessURLKey";
constexpr std::string_view ChessInductionKey = "SaveData.ChessInductionKey";
constexpr std::string_view ChessInductionDispNumKey = "SaveData.ChessInductionDispNumKey";
constexpr std::string_view ChessInductionDispCurrentNumKey = "SaveData.ChessInductionDispCurrentNumKey";
constexpr std::string_view ChessInductionDispNum2Key = "SaveData.ChessInductionDispNum2Key";
constexpr std::string_view ChessInductionDispCurrentNum2Key = "SaveData.ChessInductionDispCurrentNum2Key";
// This prefix and the next are completed with the name of the piece or special move, so renaming
// what PieceTypeName or SpecialMoveName returns would restart those counters from 0.
constexpr std::string_view PieceDeadKeyPrefix = "SaveData.PieceDeadKey";
constexpr std::string_view SpecialMoveKeyPrefix = "SaveData.SpecialMoveKey";

// The six lessons in the order the guide walks through them.
constexpr BeginnerType LessonOrder[] = {
    BeginnerType::PieveMove, BeginnerType::NormalRule, BeginnerType::Promotion,
    BeginnerType::Enpassant, BeginnerType::Castling,   BeginnerType::Stalemate,
};

}  // namespace

// The market scheme is handled by the store app on Android; the package id comes from the running
// device, so the link follows the installed package.
std::string SaveData::MarketURL() { return "market://details?id=" + platform::CurrentDevice().PackageId(); }

std::string SaveData::PublicId() { return GetString(PublicIdKey); }
void SaveData::SetPublicId(std::string_view value) { SetString(PublicIdKey, value); }

// This getter may write: the first call without a stored choice fixes the language from the
// system's, and a later change of the system language no longer alters it.
bool SaveData::Japanese() {
  if (!Store().HasKey(LanguageKey)) {
    SetBool(LanguageKey, platform::CurrentDevice().SystemLanguage() == "Japanese");
  }
  return GetBool(LanguageKey, true);
}
void SaveData::SetJapanese(bool value) { SetBool(LanguageKey, value); }

// Hands the stored choice to the text loader. SetJapanese only stores the flag, so a change of
// language needs this call after it.
void SaveData::SetLanguage() {
  const char* language = Japanese() ? "Japanese" : "English";
  // TryGet allows for a missing loader, so a run without text tables logs the fact and carries on.
  LanguageLoader* loader = platform::Service<LanguageLoader>::TryGet();
  if (!loader) {
    platform::Log("SaveData.SetLanguage: no text table loader installed ({})", language);
    return;
  }
  loader->Load(language);
}

namespace {

// Held in memory only and empty at start. As a static inside the function it is built on first
// use, so it does not depend on the initialization order of other globals.
std::optional<SaveData::GameSetup>& Playing() {
  static std::optional<SaveData::GameSetup> setup;
  return setup;
}

}  // namespace

// Passing nullopt ends the override, and the getters go back to the stored choices, which the
// setup never touched.
void SaveData::SetPlayingSetup(std::optional<GameSetup> setup) { Playing() = setup; }
const std::optional<SaveData::GameSetup>& SaveData::PlayingSetup() { return Playing(); }

bool SaveData::Mode2D() { return GetBool(Mode2DKey, true); }
void SaveData::SetMode2D(bool value) { SetBool(Mode2DKey, value); }
// Mode2D returns true both for a stored true and for no choice at all; this tells the two apart.
bool SaveData::HasMode2D() { return Store().HasKey(Mode2DKey); }

bool SaveData::ChessAnime() { return GetBool(ChessAnimeKey, true); }
void SaveData::SetChessAnime(bool value) { SetBool(ChessAnimeKey, value); }
bool SaveData::ChessAnimeFast() { return GetBool(ChessAnimeFastKey, true); }
void SaveData::SetChessAnimeFast(bool value) { SetBool(ChessAnimeFastKey, value); }
// The setup wins over the store here and in the other getters that consult Playing. With a setup
// for white in force, SetWhite(false) is stored, but White() stays true until the setup is
// cleared.
bool SaveData::White() { return Playing() ? Playing()->white : GetBool(WhiteKey, true); }
void SaveData::SetWhite(bool value) { SetBool(WhiteKey, value); }
bool SaveData::Mark() { return GetBool(MarkKey, true); }
void SaveData::SetMark(bool value) { SetBool(MarkKey, value); }
bool SaveData::Dominance() { return GetBool(DominanceKey, false); }
void SaveData::SetDominance(bool value) { SetBool(DominanceKey, value); }
bool SaveData::Coordinates() { return GetBool(CoordinatesKey, true); }
void SaveData::SetCoordinates(bool value) { SetBool(CoordinatesKey, value); }
bool SaveData::LegendShown() { return GetBool(LegendShownKey, false); }
void SaveData::SetLegendShown(bool value) { SetBool(LegendShownKey, value); }
bool SaveData::CPU() { return Playing() ? Playing()->cpu : GetBool(CPUKey, true); }
void SaveData::SetCPU(bool value) { SetBool(CPUKey, value); }
int32_t SaveData::CPULevel() { return Playing() ? Playing()->cpuLevel : GetInt(CPULevelKey, 1); }
void SaveData::SetCPULevel(int32_t value) { SetInt(CPULevelKey, value); }
// Unlike the other overrides, a ladder of 0 in the setup means none was recorded, so the stored
// level is used: setup 0 and stored 7 give 7, setup 4 and stored 7 give 4.
int32_t SaveData::CPULadder() {
  return Playing() && Playing()->ladder != 0 ? Playing()->ladder : GetInt(CPULadderKey, 0);
}
void SaveData::SetCPULadder(int32_t value) { SetInt(CPULadderKey, value); }
// False whenever a setup is in force, even if the stored flag is true.
bool SaveData::CPUFellow() { return Playing() ? false : GetBool(CPUFellowKey, false); }
void SaveData::SetCPUFellow(bool value) { SetBool(CPUFellowKey, value); }
int32_t SaveData::CPU2Level() { return GetInt(CPU2LevelKey, 1); }
void SaveData::SetCPU2Level(int32_t value) { SetInt(CPU2LevelKey, value); }

int32_t SaveData::PlayCount() { return GetInt(PlayCountKey, 0); }
void SaveData::SetPlayCount(int32_t value) { SetInt(PlayCountKey, value); }
int32_t SaveData::WinCount() { return GetInt(WinCountKey, 0); }
void SaveData::SetWinCount(int32_t value) { SetInt(WinCountKey, value); }

int32_t SaveData::Drop() { return Playing() ? Playing()->drop : GetInt(DropKey, 0); }
void SaveData::SetDrop(int32_t value) { SetInt(DropKey, value); }
int32_t SaveData::Handicap() { return Playing() ? Playing()->handicap : GetInt(HandicapKey, 0); }
void SaveData::SetHandicap(int32_t value) { SetInt(HandicapKey, value); }

int32_t SaveData::BeginnerYear() { return GetInt(BeginnerYearKey, 0); }
void SaveData::SetBeginnerYear(int32_t value) { SetInt(BeginnerYearKey, value); }
int32_t SaveData::BeginnerMonth() { return GetInt(BeginnerMonthKey, 0); }
void SaveData::SetBeginnerMonth(int32_t value) { SetInt(BeginnerMonthKey, value); }
int32_t SaveData::BeginnerDay() { return GetInt(BeginnerDayKey, 0); }
void SaveData::SetBeginnerDay(int32_t value) { SetInt(BeginnerDayKey, value); }

int32_t SaveData::Beginner() { return GetInt(BeginnerKey, 0); }
void SaveData::SetBeginner(int32_t value) {
  // Must come before UpdateTutorial, which reads the mask back from the store; the other way round
  // the server calls would get the old progress.
  SetInt(BeginnerKey, value);
  UpdateTutorial();
}

int32_t SaveData::BeginnerArrow() { return GetInt(BeginnerArrowKey, 0); }
// The value only goes up: with 3 stored, setting 2 or 3 changes nothing and setting 4 is written.
// It therefore cannot be used to reset progress to 0.
void SaveData::SetBeginnerArrow(int32_t value) {
  if (value > BeginnerArrow()) SetInt(BeginnerArrowKey, value);
}

std::string SaveData::ChessURL() { return GetString(ChessURLKey); }
void SaveData::SetChessURL(std::string_view value) { SetString(ChessURLKey, value); }
bool SaveData::ChessInduction() { return GetBool(ChessInductionKey, false); }
void SaveData::SetChessInduction(bool value) { SetBool(ChessInductionKey, value); }
// The default of -1 keeps "never set" apart from a stored 0; the matching current number starts at
// 0.
int32_t SaveData::ChessInductionDispNum() { return GetInt(ChessInductionDispNumKey, -1); }
void SaveData::SetChessInductionDispNum(int32_t value) { SetInt(ChessInductionDispNumKey, value); }
int32_t SaveData::ChessInductionDispCurrentNum() { return GetInt(ChessInductionDispCurrentNumKey, 0); }
void SaveData::SetChessInductionDispCurrentNum(int32_t value) { SetInt(ChessInductionDispCurrentNumKey, value); }
int32_t SaveData::ChessInductionDispNum2() { return GetInt(ChessInductionDispNum2Key, -1); }
void SaveData::SetChessInductionDispNum2(int32_t value) { SetInt(ChessInductionDispNum2Key, value); }
int32_t SaveData::ChessInductionDispCurrentNum2() { return GetInt(ChessInductionDispCurrentNum2Key, 0); }
void SaveData::SetChessInductionDispCurrentNum2(int32_t value) { SetInt(ChessInductionDispCurrentNum2Key, value); }

int32_t SaveData::AppRateFlg() { return GetInt(AppRateFlgSave, 0); }
void SaveData::SetAppRateFlg(int32_t value) { SetInt(AppRateFlgSave, value); }
int32_t SaveData::AppRateCount() { return GetInt(AppRateCountSave, 0); }
void SaveData::SetAppRateCount(int32_t value) { SetInt(AppRateCountSave, value); }

// Returns the raw stored number, which may be out of range if damaged. Use UserKifuMax for the
// number of slots.
int32_t SaveData::KifuExtention() { return GetInt(KifuExtentionSave, 0); }
void SaveData::SetKifuExtention(int32_t value) { SetInt(KifuExtentionSave, value); }

// The highest slot number in use, and the bound for every loop over slots in this class. An extra
// count of -3 gives just the fixed slots, and one above the limit gives the fixed slots plus
// KifuExtentionMax.
int32_t SaveData::UserKifuMax() {
  const int32_t extra = KifuExtention();
  // A damaged count must neither hide the fixed slots nor send slot loops into the millions.
  if (extra < 0 || extra > KifuExtentionMax) {
    platform::Log("SaveData: extra slot count {} is out of range, using 0 to {}", extra, KifuExtentionMax);
    return UserKifuMaxFix + std::clamp(extra, 0, KifuExtentionMax);
  }
  return UserKifuMaxFix + extra;
}

// The slot number is appended without padding, so slot 3 keeps its tags under "UserPgnTags3".
// KifuSlots::Delete moves a game by copying values between these keys, so any new text kept beside
// a slot has to be added there and in UserKifuRecord.
std::string SaveData::UserKifuKey(int no) { return std::string(UserKifuSave) + std::to_string(no); }
std::string SaveData::UserLogKey(int no) { return std::string(UserLogSave) + std::to_string(no); }
std::string SaveData::UserTagsKey(int no) { return "UserPgnTags" + std::to_string(no); }
std::string SaveData::UserReviewKey(int no) { return "ReviewSave" + std::to_string(no); }

// Replaces both strings of a slot without checking the number or the contents. Two empty strings
// mean "empty this slot"; the two keys then remain, holding empty text, which the loaders read the
// same as a missing key.
bool SaveData::UserKifuRecord(int no, std::string_view kifu, std::string_view log) {
  // A record without its log entry would list the slot as damaged for good.
  platform::StoreTransaction tx(Store());
  SetString(UserKifuKey(no), kifu);
  SetString(UserLogKey(no), log);
  // An emptied slot keeps nothing of its game beside it either.
  if (kifu.empty() && log.empty()) {
    // Without this, the next game saved under the number would be shown with the old game's
    // review.
    for (const std::string& beside : {UserTagsKey(no), UserReviewKey(no)})
      if (Store().HasKey(beside)) Store().DeleteKey(beside);
  }
  return tx.Commit();
}
std::string SaveData::UserKifuLoad(int no) { return GetString(UserKifuKey(no)); }
std::string SaveData::UserLogLoad(int no) { return GetString(UserLogKey(no)); }

// Empties the slots from 1 to the current maximum. Each UserKifuRecord opens its own transaction
// inside this one, so the store has to support nesting; the outer one is there to make the wipe a
// single step.
void SaveData::UserKifuDeleteAll() {
  platform::StoreTransaction tx(Store());
  const int32_t max = UserKifuMax();
  for (int no = 1; no <= max; ++no) UserKifuRecord(no, "", "");
  tx.Commit();
}

std::string SaveData::PieceDeadKey(PieceType type) { return std::string(PieceDeadKeyPrefix) + PieceTypeName(type); }

int32_t SaveData::GetPieceDead(PieceType type) { return GetInt(PieceDeadKey(type), 0); }
// Adds to the stored count, so the caller passes the change, not the new total. The sum stops at
// the 32-bit limits.
void SaveData::AddPieceDead(PieceType type, int32_t addValue) {
  SetInt(PieceDeadKey(type), ClampedSum(GetPieceDead(type), addValue));
}

// The suffix gives temporary counts their own keys, so they can be changed or cleared without
// touching the lasting ones.
std::string SaveData::GetTempText(bool temp) { return temp ? "_" : ""; }

std::string SaveData::SpecialMoveKey(SpecialMove sm, bool temp) {
  return std::string(SpecialMoveKeyPrefix) + SpecialMoveName(sm) + GetTempText(temp);
}

int32_t SaveData::GetSpecialMove(SpecialMove sm, bool temp) { return GetInt(SpecialMoveKey(sm, temp), 0); }
void SaveData::SetSpecialMove(SpecialMove sm, bool temp, int32_t value) { SetInt(SpecialMoveKey(sm, temp), value); }
void SaveData::AddSpecialMove(SpecialMove sm, bool temp, int32_t addValue) {
  // Never goes below zero, so taking back more than was counted is harmless: 2 plus -5 is -3 and
  // is stored as 0.
  SetSpecialMove(sm, temp, std::max(0, ClampedSum(GetSpecialMove(sm, temp), addValue)));
}

bool SaveData::GetBeginner(BeginnerType type) {
  const int32_t done = Beginner();
  // Without this, a type whose value is 0 would count as done before any lesson was, since masking
  // with 0 always matches.
  if (done == 0) return false;
  const int32_t bits = static_cast<int32_t>(type);
  // Every bit of the type must be set; for a type made of several bits, a partial match is not
  // enough.
  return (done & bits) == bits;
}

void SaveData::SaveBeginner(BeginnerType type) {
  const int32_t old = Beginner();
  const int32_t bits = static_cast<int32_t>(type);
  // Repeating a finished lesson ends here, so it neither moves the completion date nor calls the
  // server again.
  if (old != 0 && (old & bits) == bits) return;
  // The lessons and the date they were all done land together.
  platform::StoreTransaction tx(Store());
  // Has to precede GetNextBeginner, which reads the mask back from the store and must see this
  // lesson in it, even though the transaction is still open.
  SetBeginner(old | bits);
  // True once no lesson in LessonOrder is left. With five of the six done, saving the sixth writes
  // the date; saving any earlier one does not.
  if (GetNextBeginner() == BeginnerType::None) {
    const platform::LocalDateTime now = platform::CurrentClock().Now();
    SetBeginnerYear(now.year);
    SetBeginnerMonth(now.month);
    SetBeginnerDay(now.day);
  }
  tx.Commit();
}

BeginnerType SaveData::GetNextBeginner() {
  // Follows the guide's order, not the order of completion: with the first and third lessons done,
  // the second is returned. A lesson added to the enum but not to LessonOrder is neither offered
  // nor needed for completion.
  for (BeginnerType lesson : LessonOrder) {
    if (!GetBeginner(lesson)) return lesson;
  }
  return BeginnerType::None;
}

// Sends the whole mask as now stored, not just the lesson that changed.
void SaveData::UpdateTutorial() { MG::ServerCalls().UpdateTutorial(Beginner()); }
