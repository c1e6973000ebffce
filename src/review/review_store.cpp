/*
 * Keeps a review's engine results as one text per saved slot and turns them back into a judged
 * game. StoreReview joins version, record and encoded positions with '|', and StoredReview checks
 * all three before handing the positions back. Marks and accuracies are not stored:
 * AnnotateFromStoredReview has GameReview judge the positions again, and PgnAnnotationsOf reads
 * the result.
 */
#include "review/review_store.h"

#include <fmt/format.h>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "review/game_review.h"

namespace {
// Changing this makes StoredReview refuse every text written under the old value.
constexpr std::string_view kVersion = "1";
}

std::string ReviewKey(int slot) { return SaveData::UserReviewKey(slot); }

// A position without a best move ends at its colon, and an empty list becomes an empty text, which
// DecodeAnalysis accepts.
std::string EncodeAnalysis(const std::vector<PositionAnalysis>& positions) {
  std::string out;
  for (const PositionAnalysis& a : positions) {
    if (!out.empty()) out += ' ';
    out += fmt::format("{}{}:{}", a.score.mate ? 'm' : 'c', a.score.value, a.bestMove);
  }
  return out;
}

// One bad item rejects the whole text, since leaving it out would shift the later analyses onto
// the wrong positions.
std::optional<std::vector<PositionAnalysis>> DecodeAnalysis(std::string_view text) {
  std::vector<PositionAnalysis> out;
  if (text.empty()) return out;
  for (std::string_view item : platform::Split(text, ' ')) {
    const size_t colon = item.find(':');
    // The shortest valid item is "c0:", three characters. The size is tested first so that item[0]
    // exists, and a leading 'c' or 'm' puts the colon at 1 or later, so colon - 1 below cannot
    // wrap.
    if (item.size() < 3 || colon == std::string_view::npos || (item[0] != 'c' && item[0] != 'm')) return std::nullopt;
    // In "m-2:h7h6" the colon is at 3, so the two characters from 1 are the value, "-2".
    const std::optional<int> value = platform::WholeNumber<int>(item.substr(1, colon - 1));
    const std::string_view best = item.substr(colon + 1);
    if (!value || (!best.empty() && !LooksLikeUciMove(best))) return std::nullopt;
    PositionAnalysis a;
    a.score = {item[0] == 'm', *value};
    a.bestMove = std::string(best);
    out.push_back(std::move(a));
  }
  return out;
}

void StoreReview(int slot, std::string_view record, const std::vector<PositionAnalysis>& positions) {
  auto* store = platform::Service<platform::KeyValueStore>::TryGet();
  // Without a store or a real slot the analysis is simply not kept; slot 0 means the game is not a
  // saved one.
  if (!store || slot <= 0) return;
  // The record must not contain '|', because StoredReview expects exactly three parts.
  store->SetString(ReviewKey(slot), fmt::format("{}|{}|{}", kVersion, record, EncodeAnalysis(positions)));
}

std::optional<std::vector<PositionAnalysis>> StoredReview(int slot, std::string_view record) {
  auto* store = platform::Service<platform::KeyValueStore>::TryGet();
  if (!store || slot <= 0 || !store->HasKey(ReviewKey(slot))) return std::nullopt;
  const std::string text = store->GetString(ReviewKey(slot));
  const std::vector<std::string_view> parts = platform::Split(text, '|');
  if (parts.size() != 3 || parts[0] != kVersion) {
    platform::Log("review: the stored analysis of slot {} is damaged and is not used", slot);
    return std::nullopt;
  }
  // Not logged, as a reused slot is ordinary and no damage.
  if (parts[1] != record) return std::nullopt;  // made for the game the slot held before
  std::optional<std::vector<PositionAnalysis>> a = DecodeAnalysis(parts[2]);
  if (!a) platform::Log("review: the stored analysis of slot {} is damaged and is not used", slot);
  return a;
}

std::vector<PgnAnnotation> PgnAnnotationsOf(const GameReview& review) {
  std::vector<PgnAnnotation> out;
  for (const ReviewedMove& m : review.Moves()) {
    const EngineScore s = m.judged.after;
    // [%eval 0.31] in pawns from White's side, [%eval #-2] for a mate; a mate on the board has none.
    std::string comment;
    if (!(s.mate && s.value == 0))
      comment = s.mate ? fmt::format("[%eval #{}]", s.value) : fmt::format("[%eval {:.2f}]", s.value / 100.0);
    // Unmarked moves get an entry too, with NAG 0, so annotation i belongs to half-move i.
    out.push_back({MarkNag(m.judged.mark), std::move(comment)});
  }
  return out;
}

void AnnotateFromStoredReview(int slot, PgnGame& game) {
  std::optional<std::vector<PositionAnalysis>> known = StoredReview(slot, game.record);
  if (!known) return;
  std::optional<ReviewGame> rg = ReviewGameOfRecord(game.record, game.drop, game.handicap);
  if (!rg) return;
  // No engine starter is given and Step is not called, so only stored positions that cover the
  // game lead to Done; otherwise the game's annotations stay as they were.
  GameReview review(std::move(*rg), std::move(*known));
  if (review.GetState() == GameReview::State::Done) game.annotations = PgnAnnotationsOf(review);
}
