#pragma once
// What the statistics screen and the log list show, computed from the log and the lifetime
// counters; the screens only place these values in rows.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/taikyoku_log.h"

// One row of the per-level table.
struct RecordData {
  int level = 0;
  int win = 0;
  int lose = 0;
  int draw = 0;
  int rate = 0;  // kept for the row layout; the shown rate is RecordRateText
};

// Rows for levels 1..levels counted from the log. Two-player games are left out, and so are
// entries whose level has no row (the game never writes them; a damaged one must not count).
std::vector<RecordData> MakeRecordData(const std::vector<TaikyokuLogData>& log, int levels);
// The rows of every level the computer plays (SaveData::CPULevelMax).
std::vector<RecordData> MakeRecordData(const std::vector<TaikyokuLogData>& log);

// num / total with three decimals ("0.000" when total <= 0); may exceed 1.
std::string RateText(int num, int total);
// win / (win + lose): draws are left out of the per-level rate.
std::string RecordRateText(const RecordData& row);
// The totals above the counter rows: PlayCount and WinCount / PlayCount (draws count as games).
std::string TotalCountText();
std::string TotalRateText();

// One counter row of the statistics screen; a heading row has no number.
struct RecordLossRow {
  std::string_view titleKey;
  int num = 0;
  bool titleOnly = false;
};
// The ten counter rows in screen order: special moves, a heading, pieces lost Pawn..Queen.
std::vector<RecordLossRow> MakeRecordLossRows();

// What the statistics screen shows of the log, from one read of it: the per-level rows and the
// last `dataMax` entries, oldest first. Only those entries are kept while it reads.
struct LogOverview {
  std::vector<RecordData> records;
  std::vector<TaikyokuLogData> last;
};
LogOverview ReadLogOverview(int levels, int dataMax);

// The last `dataMax` entries (all when there are fewer), oldest first.
std::vector<TaikyokuLogData> LastLogEntries(const std::vector<TaikyokuLogData>& log, int dataMax);

// Row texts shared by the log list and the saved-game list. `text` looks up a text key.
using TextLookup = std::function<std::string(std::string_view key)>;
// "t81" for a two-player game, else the "t10" text followed by the level.
std::string LogLevelText(PlayerType playerType, const TextLookup& text);
// "t12" when the human played Black, else "t11".
std::string_view LogSenteKey(int sente);
// The log list's result keys: "t13" win, "t14" lose, "t89" draw.
std::string_view LogResultKey(int result);
