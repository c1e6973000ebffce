/*
 * Writes finished games as one line of text in the key-value store, reads them back, and adds each
 * game to the lifetime counters. Entries are separated by '_' and their fields by ',', so titles
 * lose both characters before they are written. Reading splits the text at '_' and passes each
 * part to FromString, which accepts an entry only as a whole. MakeGameEndEntry builds the entry,
 * SetKyokumenLogData stores it, and SaveLog updates the counters separately, so a caller needs
 * both for a logged game.
 */
#include "records/taikyoku_log.h"

#include <limits>
#include <fmt/format.h>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

// Digits only: a date's fields carry no sign.
std::optional<int> ParseDigits(std::string_view text, size_t pos, size_t count) {
  // Callers pass at most four digits, so the value fits in an int.
  const std::optional<unsigned> value = platform::WholeNumber<unsigned>(text.substr(pos, count));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Stays at the largest value, because overflowing a signed integer is undefined behaviour.
int32_t PlusOne(int32_t n) { return n < std::numeric_limits<int32_t>::max() ? n + 1 : n; }

// 2000 is a leap year by the 400 rule; 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table. Both callers test it earlier in the same
// condition, and short-circuiting keeps a bad month from getting here.
int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// "yyyy/MM/dd HH:mm:ss", a real calendar date and time of day.
std::optional<platform::LocalDateTime> ParseDate(std::string_view text) {
  // The length is tested first, which makes the fixed positions below valid to read.
  if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  auto y = ParseDigits(text, 0, 4), mo = ParseDigits(text, 5, 2), d = ParseDigits(text, 8, 2);
  auto h = ParseDigits(text, 11, 2), mi = ParseDigits(text, 14, 2), s = ParseDigits(text, 17, 2);
  if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
  // Four digits cannot exceed 9999, so the year needs only a lower limit here, unlike in
  // ValidDate.
  if (*y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *d > DaysInMonth(*y, *mo) || *h > 23 || *mi > 59 || *s > 59) {
    return std::nullopt;
  }
  return platform::LocalDateTime{*y, *mo, *d, *h, *mi, *s};
}

}  // namespace

bool TaikyokuLogData::ValidDate(const platform::LocalDateTime& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month) && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 &&
         d.second >= 0 && d.second <= 59;
}

TaikyokuLogData::TaikyokuLogData(platform::LocalDateTime date, PlayerType playerType, int sente, int nante,
                                 int result, int drop, int handicap, std::string_view title)
    : date(date),
      playerType(playerType),
      sente(sente),
      nante(nante),
      result(result),
      drop(drop),
      handicap(handicap),
      title(ReplaceSplit(title)) {}

std::optional<TaikyokuLogData> TaikyokuLogData::FromString(std::string_view log) {
  const std::vector<std::string_view> fields = platform::Split(log, TaikyokuLogManager::dataSplit);
  // Eight fields are the date, six numbers and the title; six fields are the date, four numbers
  // and the title.
  if (fields.size() != 8 && fields.size() != 6) return std::nullopt;
  const bool withOdds = fields.size() == 8;

  auto date = ParseDate(fields[0]);
  if (!date) return std::nullopt;
  // Starts at zero so that the six-field form gives drop 0 and handicap 0.
  std::array<int, 6> numbers{};  // playerType, sente, nante, result, drop, handicap
  const size_t numberCount = withOdds ? 6 : 4;
  for (size_t i = 0; i < numberCount; ++i) {
    auto n = platform::WholeNumber<int>(fields[i + 1]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  // Any integer is accepted as playerType here; whoever uses it as a level must check the range,
  // as the statistics' Count does.
  return TaikyokuLogData(*date, static_cast<PlayerType>(numbers[0]), numbers[1], numbers[2], numbers[3], numbers[4],
                         numbers[5], fields.back());
}

std::string TaikyokuLogData::GetToString() const {
  // The title is cleaned again here: a field assigned directly must not split the entry.
  return fmt::format("{},{},{},{},{},{},{},{}", FormatLogDateTime(date), static_cast<int>(playerType), sente, nante,
                     result, drop, handicap, ReplaceSplit(title));
}

void TaikyokuLogData::SetTitle(std::string_view newTitle) { title = ReplaceSplit(newTitle); }

void TaikyokuLogData::ReplaceSplit() { title = ReplaceSplit(title); }

// "a_b,c" becomes "abc". Both separators are ASCII, so no byte inside a multi-byte UTF-8 character
// can match them.
std::string TaikyokuLogData::ReplaceSplit(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != TaikyokuLogManager::arraySplit && c != TaikyokuLogManager::dataSplit) out.push_back(c);
  }
  return out;
}

// The zero padding gives the 19 characters ParseDate insists on, for years up to 9999.
std::string FormatLogDateTime(const platform::LocalDateTime& d) {
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

std::string FormatLogDay(const platform::LocalDateTime& d) {
  return fmt::format("{:04}/{:02}/{:02}", d.year, d.month, d.day);
}

std::string TaikyokuLogManager::LogData() { return Store().GetString(logDataKey, ""); }

std::vector<TaikyokuLogData> TaikyokuLogManager::GetKyokumenLogData() {
  std::vector<TaikyokuLogData> entries;
  VisitKyokumenLogData([&](TaikyokuLogData&& e) { entries.push_back(std::move(e)); });
  return entries;
}

void TaikyokuLogManager::VisitKyokumenLogData(const std::function<void(TaikyokuLogData&&)>& visit) {
  // The views below, including the part given to FromString, point into this local copy, so it has
  // to live until the loop ends.
  const std::string text = LogData();
  std::string_view rest = text;
  for (size_t i = 1; !rest.empty(); ++i) {
    const size_t end = rest.find(arraySplit);
    const std::string_view part = rest.substr(0, end);
    // "A_B_" yields "A", then "B", and then rest is empty and the loop ends. Without a final '_'
    // the last part is still read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (part.empty()) continue;  // the part after the last '_'
    if (auto entry = TaikyokuLogData::FromString(part)) {
      visit(std::move(*entry));
    } else {
      platform::Log("対局ログ {} 件目が読めないので飛ばします: {}", i, part);
    }
  }
}

std::string TaikyokuLogManager::SetKyokumenLogData(const TaikyokuLogData& data, bool save) {
  const std::string text = data.GetToString();
  if (!save) {
    // Without save, existing entries stay untouched, but a missing key is created with empty text,
    // so HasKey answers true afterwards.
    if (!Store().HasKey(logDataKey)) Store().SetString(logDataKey, "");
    return text;
  }
  std::string log = LogData();
  // A log cut short after its last entry would swallow the new entry into the damaged one.
  if (!log.empty() && log.back() != arraySplit) log.push_back(arraySplit);
  log += text;
  // Closing each entry with the separator lets the next one be appended directly.
  log.push_back(arraySplit);
  Store().SetString(logDataKey, log);
  return text;
}

void TaikyokuLogManager::TaikyokuLogDataRefresh() { Store().DeleteKey(logDataKey); }

// While a continued game's setup is set in SaveData, these getters answer with it, so the entry
// describes the game played and not the player's stored choices. It must therefore be called
// before that setup is cleared.
TaikyokuLogData TaikyokuLogManager::MakeGameEndEntry(int nante, int result) {
  const PlayerType opponent = SaveData::CPU() ? static_cast<PlayerType>(SaveData::CPULevel()) : PlayerType::Player;
  return TaikyokuLogData(platform::CurrentClock().Now(), opponent, SaveData::White() ? 0 : 1, nante, result,
                         SaveData::Drop(), SaveData::Handicap(), "");
}

void TaikyokuLogManager::SaveLog(bool win, const LostPieceCounts& lostPieces) {
  // The counter updates belong together, so a new one should go between this line and Commit.
  platform::StoreTransaction tx(Store());
  SaveData::SetPlayCount(PlusOne(SaveData::PlayCount()));
  if (win) SaveData::SetWinCount(PlusOne(SaveData::WinCount()));

  for (size_t kind = 0; kind < lostPieces.size(); ++kind) {
    if (lostPieces[kind] > 0) SaveData::AddPieceDead(static_cast<PieceType>(kind), lostPieces[kind]);
  }

  for (SpecialMove sm : {SpecialMove::Enpassant, SpecialMove::Castling, SpecialMove::Promotion, SpecialMove::Stalemate}) {
    // The per-game counter is read and added to the lifetime one but not cleared here, so a second
    // call for the same game would count its moves and pieces twice.
    const int32_t thisGame = SaveData::GetSpecialMove(sm, true);
    if (thisGame > 0) SaveData::AddSpecialMove(sm, false, thisGame);
  }
  tx.Commit();
}
