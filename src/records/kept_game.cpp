#include "records/kept_game.h"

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

}  // namespace

std::string KeptGame::ToText() const {
  nlohmann::json j = {{"v", kVersion},          {"cpu", cpu},         {"level", cpuLevel},
                      {"white", white},         {"drop", drop},       {"handicap", handicap},
                      {"kifu", kifu},           {"c50", c50},         {"playerTime", playerTime},
                      {"enemyTime", enemyTime}, {"playTime", playTime}, {"hints", hints},
                      {"takenBack", takenBack}};
  return j.dump();
}

std::optional<KeptGame> KeptGame::FromText(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object() || !j.contains("v") || !j["v"].is_number_integer() || j["v"].get<int>() != kVersion)
    return std::nullopt;
  KeptGame g;
  bool ok = true;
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
  // Values no game can have are damage, not a setup to open.
  if (g.cpuLevel < 1 || g.cpuLevel > SaveData::CPULevelMax || g.drop < 0 || g.drop > 7 || g.handicap < 0 ||
      g.handicap > 2 || g.hints < 0 || !std::isfinite(g.playerTime) || !std::isfinite(g.enemyTime) ||
      !std::isfinite(g.playTime))
    return std::nullopt;
  return g;
}

std::optional<KeptGame> KeptGame::Load() {
  platform::KeyValueStore& s = Store();
  if (!s.HasKey(Key)) return std::nullopt;
  std::optional<KeptGame> g = FromText(s.GetString(Key));
  if (!g) platform::Log("中断した対局が読めません");
  return g;
}

bool KeptGame::Exists() { return Load().has_value(); }

void KeptGame::Save() const { Store().SetString(Key, ToText()); }

void KeptGame::Clear() {
  platform::KeyValueStore& s = Store();
  if (s.HasKey(Key)) s.DeleteKey(Key);
}

void KeptGame::ApplySetup() const {
  platform::StoreTransaction tx(Store());
  SaveData::SetCPU(cpu);
  SaveData::SetCPULevel(cpuLevel);
  SaveData::SetWhite(white);
  SaveData::SetDrop(drop);
  SaveData::SetHandicap(handicap);
  SaveData::SetCPUFellow(false);
  tx.Commit();
}

KeptGame::Replayed KeptGame::Replay() const {
  Replayed out;
  rules::Position p = rules::Position::Setup(drop, handicap);
  std::string_view rest = kifu;
  while (!rest.empty()) {
    const size_t sp = rest.find(' ');
    const std::string_view token = rest.substr(0, sp);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    if (token.empty()) continue;
    const std::optional<rules::Move> m = rules::MoveOfRecordToken(p, token);
    if (!m) {
      out.refused = std::string(token);
      break;
    }
    out.moves.push_back(rules::RuleMoveOf(*m));
    p.PlayInPlace(*m);
  }
  return out;
}
