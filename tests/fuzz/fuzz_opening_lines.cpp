// Opening lines: the text the computer's opening book is read from. Every move read has squares on
// the board; the computer asked for a move from the start, and again after the first line's first
// move, walks every line (playing them on a board of its own, legal or not) and answers with a
// legal move.
#include <optional>
#include <string>

#include "engine/cg_engine.h"
#include "engine/cg_trace.h"
#include "fuzz_support.h"

namespace {

// One request to a book-using level; the answer, checked to be legal where it was asked.
void Ask(const cgEngineBase::TraceData& lines, cgBoard& board) {
  std::unique_ptr<cgEngineBase> engine = cgEngineLevel::Create(2);
  engine->SetTraceData(lines);
  std::optional<cgSimpleMove> answer;
  const bool white = board.whiteTurnToMove();
  engine->MakeMove(board, white, [&](const cgSimpleMove& m, cgEngineBase&) { answer = m; });
  for (int frame = 0; frame < 2000 && !answer; ++frame) platform::FrameLoop::Main().Tick(1.0 / 60.0);
  FUZZ_CHECK(answer.has_value());
  bool legal = false;
  for (const cgSimpleMove& m : board.findStrictLegalMoves(white)) legal = legal || m.SameMove(*answer);
  FUZZ_CHECK(legal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzzsupport::Fresh();
  const cgEngineBase::TraceData lines = cgTrace::Parse(fuzzsupport::Text(data, size));
  for (const auto& line : lines) {
    FUZZ_CHECK(!line.empty());
    for (const cgSimpleMove& m : line) {
      FUZZ_CHECK(m.from < 64 && m.to < 64);
      if (m.IsEnPassant()) FUZZ_CHECK(m.attackingSquare < 64);
    }
  }
  if (lines.empty()) return 0;
  cgBoard board;
  Ask(lines, board);
  // The game plays only legal moves, so the second question comes from a real position.
  const cgSimpleMove& first = lines.front().front();
  for (const cgSimpleMove& m : board.findStrictLegalMoves(true)) {
    if (!m.SameMove(first)) continue;
    board.move(m);
    Ask(lines, board);
    break;
  }
  return 0;
}
