/*
 * Plays one puzzle as a cursor along its solution and turns the outcome into ratings and history.
 * In a session ply_ is the index of the next solution move: Try handles the even plies and Reply
 * the odd ones, so a caller alternates them until the session is finished and then asks for Score.
 * RecordResult works that score into a copy of the progress and writes it as short texts, which
 * LoadProgress parses again, so the two must change together. NextPuzzle chooses by the learned
 * ratings and the order of done, while DailyPuzzle depends on the date and the set alone.
 */
#include "puzzles/trainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/split.h"

namespace puzzles {

// puzzle_ is a reference, so the puzzle, and any vector it lives in, must outlive the session.
PuzzleSession::PuzzleSession(const Puzzle& puzzle) : puzzle_(puzzle), position_(puzzle.start), last_(puzzle.lastMove) {}

PuzzleSession::Answer PuzzleSession::Try(rules::Move move) {
  // An illegal move gets the same answer as one out of turn and changes nothing, so a slip on the
  // board does not fail the puzzle.
  if (!SolverToMove() || !position_.IsLegal(move)) return Answer::NotYourTurn;
  const rules::Move expected = puzzle_.solution[static_cast<size_t>(ply_)];
  const rules::Position after = position_.Play(move);
  const bool lastOfLine = ply_ + 1 == static_cast<int>(puzzle_.solution.size());
  // The solution's own end position is looked at too, so a different mate is accepted only where
  // the line itself mates. Only the last ply is tested: earlier, the remaining solution moves
  // would not fit a different position.
  const bool mateToo = lastOfLine && after.IsCheckmate() && puzzle_.After(static_cast<int>(puzzle_.solution.size())).IsCheckmate();
  // The move is played before it is judged, so a wrong one is on the board as well; this is why
  // PlaySolution has to go back to the start.
  position_ = after;
  last_ = move;
  if (move == expected || mateToo) {
    ++ply_;
    // The next move begins with no hint shown. hinted_ stays set, since Score judges the whole
    // puzzle.
    hint_ = 0;
    // In a line of three moves the solver has plies 0 and 2: after the first, ply_ is 1 and the
    // answer Correct; after the second, ply_ is 3 and the answer Solved.
    if (ply_ == static_cast<int>(puzzle_.solution.size())) finished_ = true;
    return finished_ ? Answer::Solved : Answer::Correct;
  }
  failed_ = true;
  finished_ = true;
  return Answer::Wrong;
}

std::optional<rules::Move> PuzzleSession::Reply() {
  // An odd ply_ is the defender's. It is odd after the solving move too, so without the test of
  // finished_ the read below could go past the end of the line.
  if (finished_ || ply_ % 2 == 0) return std::nullopt;
  const rules::Move m = puzzle_.solution[static_cast<size_t>(ply_++)];
  position_ = position_.Play(m);
  last_ = m;
  return m;
}

void PuzzleSession::Hint() {
  if (!SolverToMove()) return;
  // Further requests stay at level 2, where both HintFrom and HintTo answer.
  hint_ = std::min(hint_ + 1, 2);
  hinted_ = true;
}

std::optional<rules::Square> PuzzleSession::HintFrom() const {
  // SolverToMove hides the hint while a reply is due, so the square shown is from a move of the
  // solver's and not the defender's.
  if (hint_ < 1 || !SolverToMove()) return std::nullopt;
  return puzzle_.solution[static_cast<size_t>(ply_)].From();
}

std::optional<rules::Square> PuzzleSession::HintTo() const {
  if (hint_ < 2 || !SolverToMove()) return std::nullopt;
  return puzzle_.solution[static_cast<size_t>(ply_)].To();
}

std::vector<rules::Move> PuzzleSession::PlaySolution() {
  std::vector<rules::Move> played;
  // Solved or already shown, so nothing is left to play. Returning before solution_ is set keeps
  // the score of a solved puzzle.
  if (finished_ && !failed_) return played;
  if (failed_) {
    // From the puzzle's own position again after a wrong move.
    position_ = puzzle_.start;
    // ply_ must go back together with position_, as each move of the line fits only its own
    // position. Without a wrong move the loop goes on from where the solver stands: with 5 moves
    // and ply_ at 2 it plays the last 3.
    ply_ = 0;
  }
  solution_ = true;
  for (; ply_ < static_cast<int>(puzzle_.solution.size()); ++ply_) {
    const rules::Move m = puzzle_.solution[static_cast<size_t>(ply_)];
    position_ = position_.Play(m);
    last_ = m;
    played.push_back(m);
  }
  finished_ = true;
  return played;
}

double PuzzleSession::Score() const {
  // RecordResult uses these values directly as Glicko-2 scores, so they must stay within 0 to 1;
  // it tells a failure, a hinted and a clean solve apart by them.
  if (failed_ || solution_) return 0.0;
  return hinted_ ? 0.5 : 1.0;
}

// --- progress -------------------------------------------------------------------------------------

namespace {

constexpr const char* kRatingKey = "Tavelon.Puzzle.Rating";     // "rating,deviation,volatility"
constexpr const char* kCountsKey = "Tavelon.Puzzle.Counts";     // "solved,failed,streak,best"
constexpr const char* kHistoryKey = "Tavelon.Puzzle.History";   // ratings, comma-separated
constexpr const char* kDoneKey = "Tavelon.Puzzle.Done";         // ids, comma-separated
constexpr const char* kThemesKey = "Tavelon.Puzzle.Themes";     // "theme:count,..."
constexpr const char* kDailyKey = "Tavelon.Puzzle.Daily";       // the date of the last daily
constexpr const char* kLearnedKey = "Tavelon.Puzzle.Learned";   // "id:rating:deviation:volatility,..."
constexpr size_t kHistoryMax = 200;
// Beyond this the oldest ids drop out, and NextPuzzle then takes those puzzles as not played.
constexpr size_t kDoneMax = 5000;
// A shipped puzzle's rating counts as known this well for the player's rating.
constexpr double kPuzzleDeviation = 80.0;
// The deviation a shipped rating starts with when it is learned: made from the engine's margins,
// it is a first guess that the players' results soon correct.
constexpr double kShippedDeviation = 200.0;

std::vector<std::string> Fields(std::string_view text, char sep) {
  std::vector<std::string> out;
  // Empty text gives no fields, which LoadProgress takes as nothing stored and not as damage.
  if (text.empty()) return out;
  for (std::string_view f : platform::Split(text, sep)) out.emplace_back(f);
  return out;
}

std::optional<double> Number(std::string_view s) {
  // Written by us with %.4f; anything else reads as damaged.
  double v = 0;
  char tail = 0;
  // The %c catches trailing text: "12.5" converts one item and passes, "12.5x" converts two and is
  // refused. %lf also accepts "inf" and "nan", hence the isfinite test.
  if (std::sscanf(std::string(s).c_str(), "%lf%c", &v, &tail) != 1 || !std::isfinite(v)) return std::nullopt;
  return v;
}

template <class T>
std::string Join(const std::vector<T>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    // Chosen at compile time, because std::to_string does not take a string and the other branch
    // would not compile for one.
    if constexpr (std::is_same_v<T, std::string>) {
      out += v[i];
    } else {
      out += std::to_string(v[i]);
    }
  }
  return out;
}

}  // namespace

PuzzleProgress LoadProgress(platform::KeyValueStore& store) {
  PuzzleProgress p;
  bool damaged = false;
  // Nothing stored keeps the starting rating silently, three good numbers replace it, and anything
  // else keeps the start and is logged.
  const std::vector<std::string> r = Fields(store.GetString(kRatingKey), ',');
  if (r.size() == 3) {
    const auto a = Number(r[0]), b = Number(r[1]), c = Number(r[2]);
    // Glicko2Update takes the logarithm of the squared volatility, so a zero must not get through.
    if (a && b && c && *b > 0 && *c > 0) {
      p.rating = {*a, *b, *c};
    } else {
      damaged = true;
    }
  } else if (!r.empty()) {
    damaged = true;
  }
  const std::vector<std::string> counts = Fields(store.GetString(kCountsKey), ',');
  if (counts.size() == 4) {
    int* into[] = {&p.solved, &p.failed, &p.streak, &p.bestStreak};
    // A count that does not read becomes 0 while the others are kept.
    for (size_t i = 0; i < 4; ++i) *into[i] = platform::WholeNumber<int>(counts[i]).value_or(0);
  }
  for (const std::string& h : Fields(store.GetString(kHistoryKey), ','))
    if (const auto v = platform::WholeNumber<int>(h)) p.history.push_back(*v);
  p.done = Fields(store.GetString(kDoneKey), ',');
  for (const std::string& t : Fields(store.GetString(kThemesKey), ',')) {
    const auto colon = t.find(':');
    // A theme without a colon or a whole number costs only its own entry.
    if (colon == std::string::npos) continue;
    if (const auto n = platform::WholeNumber<int>(std::string_view(t).substr(colon + 1)))
      p.solvedByTheme.emplace_back(t.substr(0, colon), *n);
  }
  p.lastDaily = store.GetString(kDailyKey);
  for (const std::string& e : Fields(store.GetString(kLearnedKey), ',')) {
    const std::vector<std::string> f = Fields(e, ':');
    // The size is tested before each index, so an entry with the wrong number of fields gives
    // three empty values and ends in the damaged branch.
    const auto a = f.size() == 4 ? Number(f[1]) : std::nullopt, b = f.size() == 4 ? Number(f[2]) : std::nullopt,
               c = f.size() == 4 ? Number(f[3]) : std::nullopt;
    if (a && b && c && *b > 0 && *c > 0 && !f[0].empty()) {
      p.learned.emplace_back(f[0], Glicko2Rating{*a, *b, *c});
    } else {
      damaged = true;
    }
  }
  if (damaged) platform::Log("puzzles: a stored rating is damaged; what can be read is kept");
  return p;
}

Glicko2Rating PuzzleRating(const Puzzle& p, const PuzzleProgress& progress) {
  for (const auto& [id, r] : progress.learned)
    if (id == p.id) return r;
  return {static_cast<double>(p.rating), kShippedDeviation, 0.06};
}

bool RecordResult(platform::KeyValueStore& store, const Puzzle& puzzle, double score, bool daily,
                  const std::string& date, PuzzleProgress& progress) {
  // The changes go into a copy, so the calculations below can still read the values from before
  // this result.
  PuzzleProgress next = progress;
  const Glicko2Rating before = PuzzleRating(puzzle, progress);
  // The puzzle's own learned deviation is not used here, only kPuzzleDeviation. From the starting
  // 800 with deviation 350, a clean solve of a puzzle rated 800 gives about 975 with deviation
  // 250. With the hint the score 0.5 equals the expected one, so the rating stays at 800 and only
  // the deviation falls.
  const Glicko2Result result{before.rating, kPuzzleDeviation, score};
  next.rating = Glicko2Update(progress.rating, std::span<const Glicko2Result>(&result, 1));
  // The puzzle learns from the player as the player from the puzzle.
  const Glicko2Result against{progress.rating.rating, progress.rating.deviation, 1.0 - score};
  // Rated against progress.rating, not next.rating: both sides start from their values before the
  // puzzle, so the order of the two updates does not matter.
  const Glicko2Rating learned = Glicko2Update(before, std::span<const Glicko2Result>(&against, 1));
  auto known = std::find_if(next.learned.begin(), next.learned.end(), [&](const auto& e) { return e.first == puzzle.id; });
  if (puzzle.id.find_first_of(",:") != std::string::npos) {
    // Not kept: the stored list could not be read back.
  } else if (known == next.learned.end()) {
    next.learned.emplace_back(puzzle.id, learned);
  } else {
    known->second = learned;
  }
  if (score > 0.0) {
    // Solved; with the hint it counts for the rating by half and leaves the streak as it was.
    ++next.solved;
    // The streak is raised before the comparison, so a streak and best of 4 and 4 become 5 and 5
    // at once.
    if (score >= 1.0) next.bestStreak = std::max(next.bestStreak, ++next.streak);
    for (const std::string& theme : puzzle.themes) {
      auto it = std::find_if(next.solvedByTheme.begin(), next.solvedByTheme.end(),
                             [&](const auto& e) { return e.first == theme; });
      if (it == next.solvedByTheme.end()) {
        next.solvedByTheme.emplace_back(theme, 1);
      } else {
        ++it->second;
      }
    }
  } else {
    ++next.failed;
    next.streak = 0;
  }
  next.history.push_back(static_cast<int>(std::lround(next.rating.rating)));
  if (next.history.size() > kHistoryMax) next.history.erase(next.history.begin());
  // Removing the id first keeps it in the list once, at its latest play. NextPuzzle relies on this
  // when it reads the index as an age.
  next.done.erase(std::remove(next.done.begin(), next.done.end(), puzzle.id), next.done.end());
  next.done.push_back(puzzle.id);
  if (next.done.size() > kDoneMax) next.done.erase(next.done.begin());
  if (daily) next.lastDaily = date;

  char rating[96];
  std::snprintf(rating, sizeof rating, "%.4f,%.4f,%.6f", next.rating.rating, next.rating.deviation, next.rating.volatility);
  std::string themes;
  for (const auto& [t, n] : next.solvedByTheme) themes += (themes.empty() ? "" : ",") + t + ":" + std::to_string(n);
  std::string learnedText;
  for (const auto& [id, r] : next.learned) {
    char one[160];
    std::snprintf(one, sizeof one, "%s:%.4f:%.4f:%.6f", id.c_str(), r.rating, r.deviation, r.volatility);
    learnedText += (learnedText.empty() ? "" : ",") + std::string(one);
  }
  platform::StoreTransaction tx(store);
  store.SetString(kRatingKey, rating);
  store.SetString(kCountsKey, Join(std::vector<int>{next.solved, next.failed, next.streak, next.bestStreak}));
  store.SetString(kHistoryKey, Join(next.history));
  store.SetString(kDoneKey, Join(next.done));
  store.SetString(kThemesKey, themes);
  if (daily) store.SetString(kDailyKey, date);
  store.SetString(kLearnedKey, learnedText);
  tx.Commit();
  progress = std::move(next);
  return true;
}

const Puzzle* NextPuzzle(const std::vector<Puzzle>& set, const PuzzleProgress& progress, const std::string& theme,
                         int pick) {
  std::vector<const Puzzle*> pool;
  for (const Puzzle& p : set)
    if (theme.empty() || p.HasTheme(theme)) pool.push_back(&p);
  if (pool.empty()) return nullptr;
  // The index in done serves as the age: 0 was played longest ago, -1 not at all.
  const auto playedAt = [&](const Puzzle* p) {
    const auto it = std::find(progress.done.begin(), progress.done.end(), p->id);
    return it == progress.done.end() ? -1 : static_cast<int>(it - progress.done.begin());
  };
  std::vector<const Puzzle*> fresh;
  for (const Puzzle* p : pool)
    if (playedAt(p) < 0) fresh.push_back(p);
  if (fresh.empty()) {
    // All played: the half played longest ago.
    std::sort(pool.begin(), pool.end(), [&](const Puzzle* a, const Puzzle* b) { return playedAt(a) < playedAt(b); });
    // Rounded up so that at least one puzzle stays: 5 leave 3, and 1 leaves 1.
    pool.resize((pool.size() + 1) / 2);
    fresh = pool;
  }
  const double r = progress.rating.rating;
  // The keys are views into the ids of progress.learned, which does not change during the call.
  // The map saves a walk through that list at each comparison of the sort.
  std::unordered_map<std::string_view, double> learned;
  for (const auto& [id, rating] : progress.learned) learned[id] = rating.rating;
  const auto distance = [&](const Puzzle* p) {
    const auto it = learned.find(p->id);
    return std::fabs((it == learned.end() ? p->rating : it->second) - r);
  };
  // Stable, so puzzles equally far from the rating keep their earlier order and the same pick
  // gives the same puzzle.
  std::stable_sort(fresh.begin(), fresh.end(), [&](const Puzzle* a, const Puzzle* b) { return distance(a) < distance(b); });
  const size_t few = std::min<size_t>(fresh.size(), 8);
  // pick wraps round the nearest eight or fewer: with eight, 10 gives index 2. A negative pick
  // gives the nearest.
  return fresh[static_cast<size_t>(std::max(pick, 0)) % few];
}

const Puzzle* DailyPuzzle(const std::vector<Puzzle>& set, const std::string& date) {
  if (set.empty()) return nullptr;
  // FNV-1a of the date: the same on every device and build.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : date) h = (h ^ c) * 1099511628211ull;
  // The hash becomes an index, so adding or reordering puzzles changes which one belongs to a
  // date.
  return &set[h % set.size()];
}

}  // namespace puzzles
