// The stored game log ("LogDataNew"): every entry that reads, and what the statistics screen and
// the lists make of them. An entry that reads writes a text that reads back as the same entry.
#include <string>

#include "fuzz_support.h"
#include "records/statistics.h"
#include "records/taikyoku_log.h"

namespace {

bool Same(const TaikyokuLogData& a, const TaikyokuLogData& b) {
  return a.GetToString() == b.GetToString() && a.nante == b.nante && a.result == b.result &&
         a.playerType == b.playerType && a.title == b.title;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::World& world = fuzzsupport::Fresh();
  const std::string text(fuzzsupport::Text(data, size));
  world.Store().SetString(TaikyokuLogManager::logDataKey, text);
  const std::vector<TaikyokuLogData> log = TaikyokuLogManager::GetKyokumenLogData();
  FUZZ_CHECK(TaikyokuLogManager::LogData() == text);  // reading never writes
  for (const TaikyokuLogData& entry : log) {
    const std::string written = entry.GetToString();
    FUZZ_CHECK(written.find(TaikyokuLogManager::arraySplit) == std::string::npos);
    const auto again = TaikyokuLogData::FromString(written);
    FUZZ_CHECK(again && Same(*again, entry));
    FormatLogDay(entry.date);
    LogLevelText(entry.playerType, [](std::string_view key) { return std::string(key); });
    LogSenteKey(entry.sente);
    LogResultKey(entry.result);
  }
  for (const RecordData& row : MakeRecordData(log)) {
    FUZZ_CHECK(row.win >= 0 && row.lose >= 0 && row.draw >= 0);
    RecordRateText(row);
  }
  for (const int dataMax : {0, 6, 1 << 30}) FUZZ_CHECK(LastLogEntries(log, dataMax).size() <= log.size());
  // An entry appended to whatever is stored is the last one read back.
  const TaikyokuLogData made({2024, 5, 1, 13, 45, 7}, PlayerType::Cpu2, 0, 57, TaikyokuLogData::WIN, 0, 0, "");
  TaikyokuLogManager::SetKyokumenLogData(made, true);
  const std::vector<TaikyokuLogData> after = TaikyokuLogManager::GetKyokumenLogData();
  FUZZ_CHECK(!after.empty() && Same(after.back(), made));
  return 0;
}
