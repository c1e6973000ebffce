/*
 * Keeps games in the key-value store, each as JSON under its own key, beside a list of ids that
 * gives their order. ToText and FromText are the two ends of that format and must change together.
 * Reading goes through List, which first brings in a game still under the old single key; Load and
 * Exists build on it. Save and Remove change a game's key and the list in one transaction, so that
 * the two stay in step. Replay turns the stored kifu back into moves.
 */
#include "records/kept_game.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "rules/record_token.h"

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

constexpr int kVersion = 1;

// "3 1 2": the ids, most recently played first. Anything that is not an id is skipped.
std::vector<int> ReadIds(platform::KeyValueStore& s) {
  std::vector<int> ids;
  const std::string text = s.GetString(KeptGame::ListKey);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    int id = 0;
    const auto [next, ec] = std::from_chars(p, end, id);
    // The first mention of an id wins, as it is the most recent: "3 1 3 x 2" gives 3, 1, 2. A
    // number too large for int leaves id at 0 and is skipped too.
    if (ec == std::errc() && id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // from_chars returns p itself when no number starts there; the single step keeps the loop from
    // standing still.
    p = next == p ? p + 1 : next;
  }
  return ids;
}

void WriteIds(platform::KeyValueStore& s, const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) {
    if (!text.empty()) text += ' ';
    text += std::to_string(id);
  }
  if (text.empty()) {
    if (s.HasKey(KeptGame::ListKey)) s.DeleteKey(KeptGame::ListKey);
  } else {
    s.SetString(KeptGame::ListKey, text);
  }
}

// The one game an earlier version kept goes to the front of the list, in one transaction. A
// damaged one stays where it is (logged once a run): nothing is thrown away.
void MoveOldGameIntoList(platform::KeyValueStore& s) {
  if (!s.HasKey(KeptGame::Key)) return;
  std::optional<KeptGame> old = KeptGame::FromText(s.GetString(KeptGame::Key));
  if (!old) {
    static bool told = false;
    if (!told) platform::Log("中断した対局が読めません");
    told = true;
    return;
  }
  platform::StoreTransaction tx(s);
  // With id 0 Save gives out a fresh id and puts the game in front. Save reads the ids directly
  // and not through List, so this function is not entered again.
  old->id = 0;
  old->Save();
  s.DeleteKey(KeptGame::Key);
  tx.Commit();
  platform::Log("中断した対局を一覧に移しました");
}

}  // namespace

std::string KeptGame::KeyOf(int id) { return std::string(Key) + "." + std::to_string(id); }

int KeptGame::Nante() const {
  int n = 0;
  bool inToken = false;
  for (char c : kifu) {
    // A token counts at its first character, so double or trailing spaces add nothing: "ab  cd "
    // gives 2.
    if (c != ' ' && !inToken) ++n;
    inToken = c != ' ';
  }
  return n;
}

std::string KeptGame::ToText() const {
  nlohmann::json j = {{"v", kVersion},          {"cpu", cpu},         {"level", cpuLevel},
                      {"white", white},         {"drop", drop},       {"handicap", handicap},
                      {"kifu", kifu},           {"c50", c50},         {"playerTime", playerTime},
                      {"enemyTime", enemyTime}, {"playTime", playTime}, {"hints", hints},
                      {"takenBack", takenBack}};
  // Optional when read back as well, unlike the fields above, whose absence makes FromText refuse
  // the text.
  if (ladder != 0) j["ladder"] = ladder;
  if (date) j["date"] = {date->year, date->month, date->day, date->hour, date->minute, date->second};
  return j.dump();
}

std::optional<KeptGame> KeptGame::FromText(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse gives a value that is no object. contains has to come before j["v"],
  // since [] on a const json needs the key to be there.
  if (!j.is_object() || !j.contains("v") || !j["v"].is_number_integer() || j["v"].get<int>() != kVersion)
    return std::nullopt;
  KeptGame g;
  bool ok = true;
  // A missing or wrongly typed field clears ok, and the text is refused after all the reads. The
  // check comes before get, which throws for a type it cannot convert.
  auto read = [&](const char* name, auto& out, auto check) {
    using T = std::decay_t<decltype(out)>;
    const auto it = j.find(name);
    if (it == j.end() || !check(*it)) {
      ok = false;
      return;
    }
    out = it->template get<T>();
  };
  auto isBool = [](const nlohmann::json& v) { return v.is_boolean(); };
  auto isInt = [](const nlohmann::json& v) { return v.is_number_integer(); };
  auto isNum = [](const nlohmann::json& v) { return v.is_number(); };
  auto isStr = [](const nlohmann::json& v) { return v.is_string(); };
  read("cpu", g.cpu, isBool);
  read("level", g.cpuLevel, isInt);
  read("white", g.white, isBool);
  read("drop", g.drop, isInt);
  read("handicap", g.handicap, isInt);
  read("kifu", g.kifu, isStr);
  read("c50", g.c50, isStr);
  read("playerTime", g.playerTime, isNum);
  read("enemyTime", g.enemyTime, isNum);
  read("playTime", g.playTime, isNum);
  read("hints", g.hints, isInt);
  read("takenBack", g.takenBack, isBool);
  if (!ok) return std::nullopt;
  // Kept by an earlier version without it, or not a number: the stored level is played.
  if (const auto l = j.find("ladder"); l != j.end() && l->is_number_integer()) g.ladder = l->get<int>();
  // Values no game can have are damage, not a setup to open.
  if (g.cpuLevel < 1 || g.cpuLevel > SaveData::CPULevelMax || g.drop < 0 || g.drop > 7 || g.handicap < 0 ||
      g.handicap > 2 || g.hints < 0 || !std::isfinite(g.playerTime) || !std::isfinite(g.enemyTime) ||
      !std::isfinite(g.playTime))
    return std::nullopt;
  // The date only labels the game in the list: one that does not read is left out, the game kept.
  if (const auto d = j.find("date"); d != j.end() && d->is_array() && d->size() == 6 &&
                                     std::all_of(d->begin(), d->end(), [](const auto& v) { return v.is_number_integer(); })) {
    const platform::LocalDateTime t{(*d)[0].get<int>(), (*d)[1].get<int>(), (*d)[2].get<int>(),
                                    (*d)[3].get<int>(), (*d)[4].get<int>(), (*d)[5].get<int>()};
    // Second 60 is let through, as a leap second has it.
    if (t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
        t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60)
      g.date = t;
  }
  return g;
}

std::vector<KeptGame> KeptGame::List() {
  platform::KeyValueStore& s = Store();
  MoveOldGameIntoList(s);
  std::vector<KeptGame> out;
  for (int id : ReadIds(s)) {
    const std::string key = KeyOf(id);
    // An id without its key, or with text that does not read, is passed over but stays in the list
    // and the store.
    if (!s.HasKey(key)) continue;
    std::optional<KeptGame> g = FromText(s.GetString(key));
    if (!g) {
      platform::Log("中断した対局 {} が読めません", id);
      continue;
    }
    // The text does not hold the id, so it is set from the list; without it a later Save would
    // store the game a second time under a fresh id.
    g->id = id;
    out.push_back(std::move(*g));
  }
  return out;
}

std::optional<KeptGame> KeptGame::Load(int id) {
  std::vector<KeptGame> all = List();
  // 0 asks for the game played last, or more exactly the first in the list that can be read.
  if (id == 0) return all.empty() ? std::nullopt : std::optional<KeptGame>(std::move(all.front()));
  for (KeptGame& g : all)
    if (g.id == id) return std::move(g);
  return std::nullopt;
}

bool KeptGame::Exists() { return !List().empty(); }

bool KeptGame::Save() {
  platform::KeyValueStore& s = Store();
  std::vector<int> ids = ReadIds(s);
  if (id == 0) {
    // A fresh id: above every id listed and every key still standing beside the list.
    int next = 1;
    // With ids 3 and 1 listed next becomes 4, and 5 if an unlisted game still stands under 4, so
    // that game is not overwritten.
    for (int i : ids) next = std::max(next, i + 1);
    while (s.HasKey(KeyOf(next))) ++next;
    // The id stays on this object, so its next Save goes to the same key.
    id = next;
  }
  // A move of the game played last is one write; another game also goes to the list's front.
  const bool front = !ids.empty() && ids.front() == id;
  platform::StoreTransaction tx(s);
  s.SetString(KeyOf(id), ToText());
  if (!front) {
    // Erased before it is inserted, so an id that moves to the front is not listed twice.
    std::erase(ids, id);
    ids.insert(ids.begin(), id);
    WriteIds(s, ids);
  }
  return tx.Commit();
}

void KeptGame::Remove(int id) {
  if (id <= 0) return;
  platform::KeyValueStore& s = Store();
  std::vector<int> ids = ReadIds(s);
  // Either trace is enough to go on: a key without a list entry is deleted too, and so is an entry
  // without a key.
  const bool listed = std::find(ids.begin(), ids.end(), id) != ids.end();
  if (!listed && !s.HasKey(KeyOf(id))) return;
  std::erase(ids, id);
  platform::StoreTransaction tx(s);
  if (s.HasKey(KeyOf(id))) s.DeleteKey(KeyOf(id));
  WriteIds(s, ids);
  if (!tx.Commit()) platform::Log("中断した対局 {} を消せません", id);
}

void KeptGame::ApplySetup() const {
  SaveData::SetPlayingSetup(SaveData::GameSetup{cpu, cpuLevel, white, drop, handicap, ladder});
}

KeptGame::Replayed KeptGame::Replay() const {
  Replayed out;
  rules::Position p = rules::Position::Setup(drop, handicap);
  std::string_view rest = kifu;
  while (!rest.empty()) {
    const size_t sp = rest.find(' ');
    // With no space left sp is npos, and substr(0, npos) takes the whole rest as the last token.
    const std::string_view token = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    if (token.empty()) continue;
    // A token is read against the position reached so far, so each move must be played on p before
    // the next token is looked at.
    const std::optional<rules::Move> m = rules::MoveOfRecordToken(p, token);
    if (!m) {
      // The later tokens build on this move, so reading stops here. The moves before it stay in
      // out.moves, and a caller can tell a broken record by refused.
      out.refused = std::string(token);
      break;
    }
    out.moves.push_back(rules::RuleMoveOf(*m));
    p.PlayInPlace(*m);
  }
  return out;
}
