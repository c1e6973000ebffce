// The review's two readers of outside text: a stored analysis (beside a saved game) and an
// engine's "info" line. A stored text that reads must write back as itself; an info line that
// gives a score keeps it within bounds and its line to long algebraic moves.
#include <string>

#include "fuzz_support.h"
#include "review/review_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(fuzzsupport::Text(data, size));
  if (const std::optional<std::vector<PositionAnalysis>> a = DecodeAnalysis(text)) {
    const std::optional<std::vector<PositionAnalysis>> again = DecodeAnalysis(EncodeAnalysis(*a));
    FUZZ_CHECK(again && again->size() == a->size());
    for (size_t i = 0; i < a->size(); ++i) {
      FUZZ_CHECK((*again)[i].score == (*a)[i].score);
      FUZZ_CHECK((*again)[i].bestMove == (*a)[i].bestMove);
    }
  }
  for (std::string_view line : fuzzsupport::Split(text, '\n')) {
    PositionAnalysis info;
    if (ReadInfoLine(line, info)) {
      FUZZ_CHECK(info.score.value >= -100000 && info.score.value <= 100000);
      for (const std::string& m : info.pv) FUZZ_CHECK(LooksLikeUciMove(m));
    }
  }
  return 0;
}
