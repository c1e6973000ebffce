/*
 * Stores finished games in numbered slots of the key-value store, and lists, retitles and deletes
 * them. A save cleans the title, checks that the finished log entry can be parsed back, then
 * writes to the lowest slot without moves; reading goes through the same parser, so a log that
 * fails it marks the slot as damaged. Nothing is cached here: each call reads the store again
 * through SaveData, which supplies the keys and the slot limit. The code relies on slots being
 * filled without gaps, which deletion preserves by shifting the later games down.
 */
#include "records/kifu_slots.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

struct TagField {
  const char* name;
  std::string SlotTags::*field;
};
// Writing and reading both walk this table, so the two cannot disagree on a name. The names are
// the stored JSON keys: renaming one drops that field from tags already saved.
constexpr TagField kTagFields[] = {{"White", &SlotTags::white}, {"Black", &SlotTags::black},
                                   {"Event", &SlotTags::event}, {"Site", &SlotTags::site},
                                   {"Round", &SlotTags::round}, {"Date", &SlotTags::date}};

}  // namespace

std::string SlotTags::ToText() const {
  // Starting from an object makes tags with no fields come out as "{}"; a default JSON value would
  // come out as "null", which FromText rejects.
  nlohmann::json j = nlohmann::json::object();
  for (const TagField& f : kTagFields)
    if (!(this->*f.field).empty()) j[f.name] = this->*f.field;
  // Names from a file may hold bytes that are not UTF-8: they are replaced, never refused.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SlotTags SlotTags::FromText(std::string_view text) {
  SlotTags t;
  // Leaves before the parser, so that a slot without tags is not logged as unreadable.
  if (text.empty()) return t;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // this one test covers bad syntax and a wrong top-level type.
  if (!j.is_object()) {
    platform::Log("KifuSlots: the PGN tags beside a slot do not read; they are left out");
    return t;
  }
  // A missing name or a value that is not a string leaves just that field empty; the other fields
  // are still read.
  for (const TagField& f : kTagFields)
    if (const auto it = j.find(f.name); it != j.end() && it->is_string()) t.*f.field = it->get<std::string>();
  return t;
}

SlotTags KifuSlots::TagsLoad(int slot) { return SlotTags::FromText(Store().GetString(SaveData::UserTagsKey(slot))); }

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
  return KifuData{std::move(kifu), std::move(*log), TagsLoad(slot)};
}

// Looks at the moves alone, so a slot with a damaged log still counts as taken and KifuSave does
// not write over it.
bool KifuSlots::Occupied(int slot) { return !SaveData::UserKifuLoad(slot).empty(); }

KifuSaveOutcome KifuSlots::KifuSave(std::string_view kifu, std::string_view log, std::string_view title,
                                    const SlotTags& tags) {
  // A ',' or '_' in the title would split the stored entry and make the slot unreadable.
  const std::string clean = TaikyokuLogData::ReplaceSplit(title);
  if (clean.empty()) return {KifuSaveResult::NeedTitle, 0};
  if (kifu.empty() || log.empty()) return {KifuSaveResult::NothingToSave, 0};
  const std::string stored = std::string(log) + clean;
  // Parsed before anything is written, with the same parser KifuLoad uses, so a save cannot create
  // a slot that would be listed as damaged.
  if (!TaikyokuLogData::FromString(stored)) {
    platform::Log("KifuSlots: the game's log entry does not read ({}); nothing saved", stored);
    return {KifuSaveResult::NothingToSave, 0};
  }
  const int max = SaveData::UserKifuMax();
  for (int slot = 1; slot <= max; ++slot) {
    if (Occupied(slot)) continue;
    // Opened before the moves are written, so that the tags land together with them.
    platform::StoreTransaction tx(Store());
    SaveData::UserKifuRecord(slot, kifu, stored);
    const std::string tagsKey = SaveData::UserTagsKey(slot);
    // Tags left under this number by an earlier game must go, or a game saved without tags would
    // show someone else's players.
    if (!tags.Empty()) Store().SetString(tagsKey, tags.ToText());
    else if (Store().HasKey(tagsKey)) Store().DeleteKey(tagsKey);
    if (!tx.Commit()) {
      platform::Log("KifuSlots: slot {} could not be written; nothing saved", slot);
      return {KifuSaveResult::DiskFull, 0};
    }
    platform::Log("{}番目に保存しました", slot);
    return {KifuSaveResult::Saved, slot};
  }
  return {KifuSaveResult::Full, 0};
}

// Checks neither the slot number nor the log text; the caller must pass a valid slot and a log
// that parses.
bool KifuSlots::KifuSaveDirect(std::string_view kifu, std::string_view log, int num) {
  return SaveData::UserKifuRecord(num, kifu, log);
}

bool KifuSlots::Retitle(int slot, std::string_view title) {
  const std::string clean = TaikyokuLogData::ReplaceSplit(title);
  if (clean.empty()) return false;
  // A damaged slot stops here, so its unreadable log is never rewritten. Tags and review survive a
  // retitle, because UserKifuRecord clears them only when both strings are empty.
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
  struct Held {
    std::string kifu, log;
    // The texts beside the slot, if any: its PGN tags and its review's analysis.
    std::optional<std::string> tags, review;
  };
  platform::KeyValueStore& store = Store();
  // Keeps a missing key apart from an empty text, so that the shift can delete a key instead of
  // storing an empty value.
  auto beside = [&store](const std::string& key) {
    return store.HasKey(key) ? std::optional(store.GetString(key)) : std::nullopt;
  };
  auto move = [&store](const std::string& key, const std::optional<std::string>& was, const std::optional<std::string>& now) {
    if (now == was) return;
    if (now) store.SetString(key, *now);
    else store.DeleteKey(key);
  };
  std::vector<Held> now;  // slots slot..max
  now.reserve(static_cast<size_t>(max - slot + 1));
  for (int a = slot; a <= max; ++a)
    now.push_back({SaveData::UserKifuLoad(a), SaveData::UserLogLoad(a), beside(SaveData::UserTagsKey(a)),
                   beside(SaveData::UserReviewKey(a))});
  platform::StoreTransaction tx(store);
  // Slot a takes what slot a + 1 held. With 5 slots, games in 1 to 4 and slot 2 deleted: 2 gets
  // 3's game, 3 gets 4's, 4 gets the emptiness of 5, and 5 is compared with kEmpty and needs no
  // write.
  for (size_t i = 0; i < now.size(); ++i) {
    const int a = slot + static_cast<int>(i);
    static const Held kEmpty;
    const Held& next = i + 1 < now.size() ? now[i + 1] : kEmpty;
    if (next.kifu != now[i].kifu) store.SetString(SaveData::UserKifuKey(a), next.kifu);
    if (next.log != now[i].log) store.SetString(SaveData::UserLogKey(a), next.log);
    move(SaveData::UserTagsKey(a), now[i].tags, next.tags);
    move(SaveData::UserReviewKey(a), now[i].review, next.review);
  }
  tx.Commit();
}

std::vector<KifuSlotRow> KifuSlots::List() {
  std::vector<KifuSlotRow> rows;
  const int max = SaveData::UserKifuMax();
  for (int slot = 1; slot <= max; ++slot) {
    // Tested first because KifuLoad returns none for empty and damaged slots alike; past this
    // point none means damaged.
    if (!Occupied(slot)) continue;
    rows.push_back({slot, KifuLoad(slot)});
  }
  if (rows.empty()) platform::Log("棋譜データがありません");
  return rows;
}

bool KifuSlots::CanExtend() { return SaveData::KifuExtention() < SaveData::KifuExtentionMax; }

bool KifuSlots::Extend() {
  // A negative stored count is treated as 0, as UserKifuMax does, so the grant is not used up in
  // climbing back to zero.
  const int32_t now = std::clamp(SaveData::KifuExtention(), 0, SaveData::KifuExtentionMax);
  if (now >= SaveData::KifuExtentionMax) return false;
  SaveData::SetKifuExtention(std::min(now + SaveData::KifuExtentionPlus, SaveData::KifuExtentionMax));
  return true;
}
