/*
 * Turns logged games and the stored counters into the numbers and text keys that a screen places
 * in rows. Per-level rows are built empty first and then filled one log entry at a time by Count,
 * whether the entries come from a list or straight from the log's visitor. The rate functions all
 * end in RateText, and the totals are read from SaveData at the moment of the call, so nothing is
 * cached between calls.
 */
#include "records/statistics.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <fmt/format.h>

#include "platform/log.h"
#include "records/save_data.h"

namespace {

// Row i holds level i + 1, and Count relies on that order. A negative count becomes 0 before the
// cast, since as a size_t it would ask for a huge vector.
std::vector<RecordData> EmptyRecordData(int levels) {
  std::vector<RecordData> rows(static_cast<size_t>(std::max(levels, 0)));
  for (size_t i = 0; i < rows.size(); ++i) rows[i].level = static_cast<int>(i) + 1;
  return rows;
}

void Count(std::vector<RecordData>& rows, const TaikyokuLogData& entry) {
  const int level = static_cast<int>(entry.playerType);
  // With no rows at all, entries are passed over silently; otherwise a call with levels 0 would
  // log a line for each computer game.
  if (entry.playerType == PlayerType::Player || rows.empty()) return;
  if (level < 1 || level > static_cast<int>(rows.size())) {
    platform::Log("対局ログのレベル {} は成績表にないので数えません", level);
    return;
  }
  RecordData& row = rows[static_cast<size_t>(level - 1)];
  if (entry.result == TaikyokuLogData::WIN) {
    ++row.win;
  } else if (entry.result == TaikyokuLogData::LOSE) {
    ++row.lose;
  } else {
    ++row.draw;
  }
}

}  // namespace

std::vector<RecordData> MakeRecordData(const std::vector<TaikyokuLogData>& log) {
  return MakeRecordData(log, SaveData::CPULevelMax);
}

std::vector<RecordData> MakeRecordData(const std::vector<TaikyokuLogData>& log, int levels) {
  std::vector<RecordData> rows = EmptyRecordData(levels);
  for (const TaikyokuLogData& entry : log) Count(rows, entry);
  return rows;
}

LogOverview ReadLogOverview(int levels, int dataMax) {
  LogOverview o;
  o.records = EmptyRecordData(levels);
  const size_t keep = static_cast<size_t>(std::max(dataMax, 0));
  std::deque<TaikyokuLogData> last;
  // Counting comes before the window check, so dataMax 0 still gives complete rows. The window
  // drops its oldest entry before adding one: with dataMax 2 and entries A, B, C, A leaves when C
  // arrives.
  TaikyokuLogManager::VisitKyokumenLogData([&](TaikyokuLogData&& e) {
    Count(o.records, e);
    if (keep == 0) return;
    if (last.size() == keep) last.pop_front();
    last.push_back(std::move(e));
  });
  o.last.assign(std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
  return o;
}

std::string RateText(int num, int total) {
  if (total <= 0) return "0.000";
  // The cast avoids integer division: 2 of 3 gives "0.667", not 0.
  return fmt::format("{:.3f}", static_cast<double>(num) / total);
}

// A row holding only draws has a total of 0 and so shows "0.000".
std::string RecordRateText(const RecordData& row) { return RateText(row.win, row.win + row.lose); }

std::string TotalCountText() { return std::to_string(SaveData::PlayCount()); }

std::string TotalRateText() { return RateText(SaveData::WinCount(), SaveData::PlayCount()); }

std::vector<RecordLossRow> MakeRecordLossRows() {
  return {
      {"t126", SaveData::GetSpecialMove(SpecialMove::Enpassant, false), false},
      {"t127", SaveData::GetSpecialMove(SpecialMove::Castling, false), false},
      {"t128", SaveData::GetSpecialMove(SpecialMove::Promotion, false), false},
      {"t103", SaveData::GetSpecialMove(SpecialMove::Stalemate, false), false},
      {"t121", 0, true},
      {"t125", SaveData::GetPieceDead(PieceType::Pawn), false},
      {"t100", SaveData::GetPieceDead(PieceType::Rook), false},
      {"t99", SaveData::GetPieceDead(PieceType::Knight), false},
      {"t98", SaveData::GetPieceDead(PieceType::Bishop), false},
      {"t97", SaveData::GetPieceDead(PieceType::Queen), false},
  };
}

std::vector<TaikyokuLogData> LastLogEntries(const std::vector<TaikyokuLogData>& log, int dataMax) {
  // Limiting keep to the log's size keeps the start iterator inside the list: 5 entries with
  // dataMax 3 start at index 2, and a negative dataMax gives an empty list.
  const size_t keep = std::min(log.size(), static_cast<size_t>(std::max(dataMax, 0)));
  return std::vector<TaikyokuLogData>(log.end() - static_cast<std::ptrdiff_t>(keep), log.end());
}

std::string LogLevelText(PlayerType playerType, const TextLookup& text) {
  if (playerType == PlayerType::Player) return text("t81");
  return text("t10") + std::to_string(static_cast<int>(playerType));
}

std::string_view LogSenteKey(int sente) { return sente == 1 ? "t12" : "t11"; }

std::string_view LogResultKey(int result) {
  if (result == TaikyokuLogData::DRAW) return "t89";
  if (result == TaikyokuLogData::WIN) return "t13";
  return "t14";
}
