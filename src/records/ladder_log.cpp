#include "records/ladder_log.h"

#include <sstream>

#include "engine/cg_ladder.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

// The recent games at a level that the suggestion looks at.
constexpr size_t kRecent = 5;

}  // namespace

namespace LadderLog {

std::vector<LadderGame> Read() {
  std::vector<LadderGame> games;
  std::istringstream in(Store().GetString(Key));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream row(line);
    LadderGame g;
    std::string rest;
    if (!(row >> g.level >> g.score) || (row >> rest) || !cgLadder::RatingOf(g.level) ||
        (g.score != 0.0 && g.score != 0.5 && g.score != 1.0)) {
      platform::Log("レベル対局の記録が読めません: {}", line);
      continue;
    }
    games.push_back(g);
  }
  return games;
}

void Add(int level, double score) {
  if (!cgLadder::Find(level) || (score != 0.0 && score != 0.5 && score != 1.0)) {
    platform::Log("レベル対局の記録にしません: レベル {} 結果 {}", level, score);
    return;
  }
  std::vector<LadderGame> games = Read();
  games.push_back({level, score});
  if (games.size() > MaxGames) games.erase(games.begin(), games.end() - MaxGames);
  std::ostringstream out;
  for (const LadderGame& g : games) out << g.level << ' ' << g.score << '\n';
  Store().SetString(Key, out.str());
}

std::vector<Glicko2Rating> History(const std::vector<LadderGame>& games) {
  std::vector<Glicko2Rating> out;
  // Uncertain at first, from the rating of the level first played: a beginner who beats the
  // gentlest level once is not taken for a player of 1500.
  Glicko2Rating r;
  if (!games.empty()) r.rating = *cgLadder::RatingOf(games.front().level);
  for (const LadderGame& g : games) {
    // A game against a level no longer offered counts at the rating it had then.
    const Glicko2Result result{static_cast<double>(*cgLadder::RatingOf(g.level)), 0.0, g.score};
    r = Glicko2Update(r, std::span<const Glicko2Result>(&result, 1));
    out.push_back(r);
  }
  return out;
}

std::optional<Glicko2Rating> Current() {
  const std::vector<Glicko2Rating> h = History(Read());
  if (h.empty()) return std::nullopt;
  return h.back();
}

std::optional<Suggestion> Suggest(const std::vector<LadderGame>& games, bool withStockfish) {
  if (games.empty()) return std::nullopt;
  const int level = games.back().level;
  size_t run = 0, wins = 0, lossesRunning = 0;
  bool lossRunEnded = false;
  for (auto it = games.rbegin(); it != games.rend() && it->level == level && run < kRecent; ++it, ++run) {
    if (it->score == 1.0) ++wins;
    if (it->score == 0.0 && !lossRunEnded) ++lossesRunning;
    else lossRunEnded = true;
  }
  // A level no longer offered suggests from the level it plays as now.
  const int now = cgLadder::Resolve(level)->id;
  if (wins >= 3 && run - wins <= 1)
    if (const cgLadderLevel* up = cgLadder::Stronger(now, withStockfish)) return Suggestion{Suggestion::Kind::Stronger, up->id};
  if (lossesRunning >= 3)
    if (const cgLadderLevel* down = cgLadder::Gentler(now, withStockfish)) return Suggestion{Suggestion::Kind::Gentler, down->id};
  return std::nullopt;
}

}  // namespace LadderLog
