/*
 * Saves, lists, renames and deletes finished games in numbered slots, working on the two strings
 * SaveData stores for a slot. A non-empty move record alone makes a slot taken, but its log entry
 * must also parse before KifuLoad hands the game out. Saving and renaming write both strings
 * together through SaveData::UserKifuRecord, while deletion shifts the raw strings in a
 * transaction of its own. Operations that walk the slots ask UserKifuMax for the count each time,
 * so newly granted slots are usable at once.
 */
#include "records/kifu_slots.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

std::optional<KifuData> KifuSlots::KifuLoad(int slot) {
  std::string kifu = SaveData::UserKifuLoad(slot);
  if (kifu.empty()) {
    platform::Log("手が空");
    return std::nullopt;
  }
  std::optional<TaikyokuLogData> log = TaikyokuLogData::FromString(SaveData::UserLogLoad(slot));
  if (!log) {
    platform::Log("KifuSlots: slot {} has moves but its log entry does not read; it is kept as it is", slot);
    return std::nullopt;
  }
  return KifuData{std::move(kifu), std::move(*log)};
}

bool KifuSlots::Occupied(int slot) { return !SaveData::UserKifuLoad(slot).empty(); }

KifuSaveOutcome KifuSlots::KifuSave(std::string_view kifu, std::string_view log, std::string_view title) {
  // A ',' or '_' in the title would split the stored entry and make the slot unreadable.
  const std::string clean = TaikyokuLogData::ReplaceSplit(title);
  // The title is tested first, so an empty game without a title reports NeedTitle.
  if (clean.empty()) return {KifuSaveResult::NeedTitle, 0};
  if (kifu.empty() || log.empty()) return {KifuSaveResult::NothingToSave, 0};
  // Appending works because log ends with an empty title field. The parse below confirms that the
  // joined entry can be loaded before anything is written.
  const std::string stored = std::string(log) + clean;
  if (!TaikyokuLogData::FromString(stored)) {
    platform::Log("KifuSlots: the game's log entry does not read ({}); nothing saved", stored);
    return {KifuSaveResult::NothingToSave, 0};
  }
  const int max = SaveData::UserKifuMax();
  for (int slot = 1; slot <= max; ++slot) {
    if (Occupied(slot)) continue;
    SaveData::UserKifuRecord(slot, kifu, stored);
    platform::Log("{}番目に保存しました", slot);
    return {KifuSaveResult::Saved, slot};
  }
  return {KifuSaveResult::Full, 0};
}

void KifuSlots::KifuSaveDirect(std::string_view kifu, std::string_view log, int num) {
  SaveData::UserKifuRecord(num, kifu, log);
}

bool KifuSlots::Retitle(int slot, std::string_view title) {
  const std::string clean = TaikyokuLogData::ReplaceSplit(title);
  if (clean.empty()) return false;
  // A damaged slot stops here, so its unreadable log entry is not overwritten.
  std::optional<KifuData> data = KifuLoad(slot);
  if (!data) return false;
  data->log.SetTitle(clean);
  KifuSaveDirect(data->kifu, data->log.GetToString(), slot);
  return true;
}

void KifuSlots::Delete(int slot) {
  const int max = SaveData::UserKifuMax();
  if (slot < 1 || slot > max) return;
  // Every later game moves down by one and the last slot empties. Worked out in memory first, so
  // that only the values that change are written, all in one transaction: a kill half-way must
  // not leave a game in two slots or a hole in the numbering.
  std::vector<std::pair<std::string, std::string>> now;  // slots slot..max: record, log
  now.reserve(static_cast<size_t>(max - slot + 1));
  for (int a = slot; a <= max; ++a) now.emplace_back(SaveData::UserKifuLoad(a), SaveData::UserLogLoad(a));
  platform::KeyValueStore& store = platform::Service<platform::KeyValueStore>::Get();
  platform::StoreTransaction tx(store);
  for (size_t i = 0; i < now.size(); ++i) {
    const int a = slot + static_cast<int>(i);
    static const std::pair<std::string, std::string> kEmpty;
    // With max 10 and slot 3, now holds slots 3 to 10: i = 0 gives slot 3 the strings of slot 4,
    // and i = 7 has no successor, so slot 10 gets kEmpty.
    const auto& next = i + 1 < now.size() ? now[i + 1] : kEmpty;
    if (next.first != now[i].first) store.SetString(SaveData::UserKifuKey(a), next.first);
    if (next.second != now[i].second) store.SetString(SaveData::UserLogKey(a), next.second);
  }
  tx.Commit();
}

std::vector<KifuSlotRow> KifuSlots::List() {
  std::vector<KifuSlotRow> rows;
  const int max = SaveData::UserKifuMax();
  for (int slot = 1; slot <= max; ++slot) {
    if (!Occupied(slot)) continue;
    // The slot is taken, so a row without data means that its log entry does not parse.
    rows.push_back({slot, KifuLoad(slot)});
  }
  if (rows.empty()) platform::Log("棋譜データがありません");
  return rows;
}

bool KifuSlots::CanExtend() { return SaveData::KifuExtention() < SaveData::KifuExtentionMax; }

bool KifuSlots::Extend() {
  // Clamping first lets a damaged count recover: -4 counts as 0 and becomes 10. The cap below
  // turns 85 into 90 instead of 95.
  const int32_t now = std::clamp(SaveData::KifuExtention(), 0, SaveData::KifuExtentionMax);
  if (now >= SaveData::KifuExtentionMax) return false;
  SaveData::SetKifuExtention(std::min(now + SaveData::KifuExtentionPlus, SaveData::KifuExtentionMax));
  return true;
}
