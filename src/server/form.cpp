/*
 * Turns a request body into a checked game upload and replays the uploaded moves to see that the
 * rules allow them. Form::Parse decodes the body, ParseKifuUpload reads the fields in a fixed
 * order and keeps the first problem, and RecordProblem then plays the record move by move.
 * PgnOfGame goes the other way, from a stored game to PGN text. Both RecordProblem and PgnOfGame
 * enter one shared rules world behind a mutex, so replays and PGN writing run one at a time across
 * all threads.
 */
#include "server/form.h"

#include <httplib.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <vector>

#include "mg/server_calls.h"
#include "notation/pgn.h"
#include "notation/san.h"
#include "platform/charconv.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"

namespace server {

// The lead byte gives the number of continuation bytes n and the first bits of the code point;
// each continuation byte adds six more. C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is accepted,
// while C0 80 gives 0, below the 0x80 that two bytes must reach, and is refused. A sequence cut
// off by the end of the text is refused before its missing bytes are read.
bool ValidText(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + static_cast<size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

Form Form::Parse(const std::string& body) {
  Form f;
  httplib::Params params;
  httplib::detail::parse_query_text(body, params);
  for (auto& [k, v] : params) f.fields_.emplace(k, v);
  return f;
}

const std::string* Form::Find(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : &it->second;
}

Checked<std::string> TextField(const Form& f, const std::string& key, size_t cap, bool allowEmpty) {
  const std::string* v = f.Find(key);
  using R = Checked<std::string>;
  if (!v) return R::Refused(fmt::format("the field {} is missing", key));
  // The length comes first, so that the UTF-8 scan never walks more than `cap` bytes.
  if (v->size() > cap) return R::Refused(fmt::format("the field {} is longer than {} bytes", key, cap));
  if (!ValidText(*v)) return R::Refused(fmt::format("the field {} is not UTF-8 text", key));
  if (!allowEmpty && v->empty()) return R::Refused(fmt::format("the field {} is empty", key));
  return *v;
}

Checked<int64_t> IntField(const Form& f, const std::string& key, int64_t lo, int64_t hi) {
  const std::string* v = f.Find(key);
  using R = Checked<int64_t>;
  if (!v) return R::Refused(fmt::format("the field {} is missing", key));
  // Twenty characters are enough for the longest int64_t, -9223372036854775808; longer text is
  // refused without being parsed.
  const std::optional<int64_t> n = v->size() <= 20 ? platform::WholeNumber<int64_t>(*v) : std::nullopt;
  if (!n) return R::Refused(fmt::format("the field {} is not a whole number", key));
  if (*n < lo || *n > hi) return R::Refused(fmt::format("the field {} is {}, outside {}..{}", key, *n, lo, hi));
  return *n;
}

namespace {

// The rules keep their state in statics of the game controller and reach the platform through
// services: one record at a time is played, in a world of its own that stores and sends nothing.
class RulesWorld {
 public:
  std::mutex mutex;
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::FixedClock clock{{2024, 1, 1, 0, 0, 0}};
  platform::Random random{1};
  MG::NoServerCalls calls;
};

RulesWorld& World() {
  static RulesWorld w;
  return w;
}

}  // namespace

// The rules' world, held for the length of a scope.
class InRulesWorld {
 public:
  // The members are built in declaration order: the lock is taken before the services are put in
  // place, and on the way out they are taken down before it is released. The store is emptied
  // under the lock, so each replay starts without what the last one left there. The mutex is not
  // recursive, so a thread must not open a second world while it holds one.
  InRulesWorld()
      : w_(World()), lock_(w_.mutex), store_(w_.store.get()), clock_(&w_.clock), random_(&w_.random),
        calls_(&w_.calls) {
    w_.store->DeleteAll();
  }

 private:
  RulesWorld& w_;
  std::lock_guard<std::mutex> lock_;
  platform::ScopedService<platform::KeyValueStore> store_;
  platform::ScopedService<platform::Clock> clock_;
  platform::ScopedService<platform::Random> random_;
  platform::ScopedService<MG::GameServerCalls> calls_;
};

std::string PgnOfGame(const KifuUpload& g, const std::string& receivedAt) {
  PgnGame p;
  // Reads n digits at a fixed place of "YYYY-MM-DD HH:MM:SS", so the hour starts at 11 and the
  // whole text has 19 characters. A part that is no number becomes 0; a shorter text leaves the
  // date at its default.
  auto part = [&](size_t at, size_t n) { return platform::WholeNumber<int>(receivedAt.substr(at, n)).value_or(0); };
  if (receivedAt.size() >= 19)
    p.date = {part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2)};
  p.playerType = static_cast<int>(g.cpuLevel);
  p.sente = static_cast<int>(g.playOrder);
  p.result = static_cast<int>(g.result);
  p.drop = static_cast<int>(g.dropType);
  p.handicap = static_cast<int>(g.handicap);
  p.record = g.kifu;
  InRulesWorld world;
  PgnWriteResult w = WritePgn(p);
  return w.ok() ? w.text : std::string();
}

namespace {

// The forms the game's writer produces; its reader is lenient (it ignores what follows a square),
// so a token is first held to them.
bool TokenShaped(std::string_view t) {
  if (t == "O-O" || t == "O-O-O") return true;
  auto piece = [](char c) { return std::string_view("PRNBQK").find(c) != std::string_view::npos; };
  auto square = [&](size_t at) {
    return at + 3 <= t.size() && piece(t[at]) && t[at + 1] >= 'a' && t[at + 1] <= 'h' && t[at + 2] >= '1' &&
           t[at + 2] <= '8';
  };
  // A move is two piece-and-square groups joined by '_', as in "Pe2_Pe4", with an optional third
  // group and an optional promotion. "Pe7_Pd8_Rd8=Q" moves `at` from 7 to 11 to 13, the full
  // length; anything left over fails the last comparison.
  if (!square(0) || t.size() < 7 || t[3] != '_' || !square(4)) return false;
  size_t at = 7;
  if (at < t.size() && t[at] == '_') {
    if (!square(at + 1)) return false;
    at += 4;
  }
  if (at + 2 == t.size() && t[at] == '=' && std::string_view("RNBQ").find(t[at + 1]) != std::string_view::npos)
    at += 2;
  return at == t.size();
}

}  // namespace

std::string RecordProblem(const std::string& kifu, const std::string& count50, int drop, int handicap) {
  if (kifu.empty()) return "the record is empty";
  if (kifu.front() == ' ' || kifu.back() == ' ' || kifu.find("  ") != std::string::npos)
    return "the record's moves are not separated by single spaces";
  const std::vector<std::string_view> tokens = platform::Split(kifu, ' ');
  const std::vector<std::string_view> counters = platform::Split(count50, ' ');
  // The first counter belongs to the starting position and counters[i + 1] to the position after
  // half-move i, so three half-moves need four counters.
  if (counters.size() != tokens.size() + 1)
    return fmt::format("the counter record has {} entries for {} half-moves (one more is needed)", counters.size(),
                       tokens.size());
  if (counters[0] != "0") return "the counter record does not start at 0";

  InRulesWorld world;
  NotationBoard board(drop, handicap);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!TokenShaped(tokens[i])) return fmt::format("half-move {} ({}) is not a move of the record's notation", i + 1, tokens[i]);
    // Asked before the move is looked up, so that a move after the end gets this reason and not
    // that of an illegal move.
    if (board.Ended()) return fmt::format("half-move {} ({}) comes after the game had ended", i + 1, tokens[i]);
    const std::optional<RuleMove> m = board.MoveOfToken(tokens[i]);
    if (!m) return fmt::format("half-move {} ({}) is not a legal move there", i + 1, tokens[i]);
    board.Play(*m);
    // The reader takes a token by its squares; the record must also name the pieces as the game's
    // writer does (the rules' own record of the move just played).
    const std::string& written = board.Record();
    // The token must be the whole last entry of the record, not just its tail: "O-O" also ends
    // "O-O-O", but there a '-' stands before it instead of a space.
    if (!written.ends_with(tokens[i]) ||
        (written.size() > tokens[i].size() && written[written.size() - tokens[i].size() - 1] != ' '))
      return fmt::format("half-move {} ({}) names its pieces wrongly (the rules write {})", i + 1, tokens[i],
                         written.substr(written.rfind(' ') == std::string::npos ? 0 : written.rfind(' ') + 1));
    const std::optional<int> c = platform::WholeNumber<int>(counters[i + 1]);
    if (!c || *c != board.Current().HalfmoveClock())
      return fmt::format("the counter after half-move {} is {}, the rules count {}", i + 1, counters[i + 1],
                         board.Current().HalfmoveClock());
  }
  return {};
}

Checked<KifuUpload> ParseKifuUpload(const Form& form) {
  KifuUpload u;
  // After the first refusal the reader returns empty text and zeros, so the order of these reads
  // decides which problem is reported, and no value in `u` counts until problem() is found empty.
  FieldReader f(form);
  u.generateId = f.Text("generate_id", kIdText);
  u.kifu = f.Text("kifu", kRecordText);
  u.count50 = f.Text("count50", kRecordText);
  u.dropType = f.Int("drop_type", 0, 7);
  u.handicap = f.Int("handicap", 0, 2);
  u.cpuLevel = f.Int("cpu_level", -1, 3);
  u.result = f.Int("result", 0, 2);
  u.playTime = f.Int("play_time", 0, 10LL * 365 * 24 * 3600);
  u.playCount = f.Int("play_count", 0, 100000);
  u.playOrder = f.Int("play_order", 0, 1);
  u.playUnique = f.Int("play_unique", 0, 5);
  u.appVer = f.Int("app_ver", 0, 1000000);
  std::string problem = f.problem();
  // The range -1..3 lets 0 through, so it is refused here. An earlier refusal also leaves cpuLevel
  // at 0, and without the test for an empty problem this message would replace the real one.
  if (problem.empty() && u.cpuLevel == 0) problem = "the field cpu_level is 0, neither a level (1..3) nor -1";
  if (problem.empty() && u.dropType > 0 && u.handicap > 0) problem = "piece odds and a handicap in one game";
  // The replay is the costly step and comes last, on fields already capped and ranged; the ranges
  // 0..7 and 0..2 also make the casts to int lossless.
  if (problem.empty())
    problem = RecordProblem(u.kifu, u.count50, static_cast<int>(u.dropType), static_cast<int>(u.handicap));
  if (!problem.empty()) return Checked<KifuUpload>::Refused(problem);
  return u;
}

}  // namespace server
