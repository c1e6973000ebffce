// Record tokens: a move record (tokens between spaces) read the ways the game reads a token: the
// record parser, the opening lines' conversion, and a notation board that plays every token it
// can (as a record token or as SAN). A move it plays must write SAN that reads back as itself.
#include <string>

#include "engine/cg_trace.h"
#include "fuzz_support.h"
#include "game/piece_manager.h"
#include "notation/san.h"

namespace {

void CheckSquare(const PieceManager::KifuData::Data& d) {
  if (!d.success) return;
  FUZZ_CHECK(d.x >= 0 && d.x < 8 && d.y >= 0 && d.y < 8);
}

bool SameMove(const RuleMove& a, const RuleMove& b) {
  return a.fromX == b.fromX && a.fromY == b.fromY && a.toX == b.toX && a.toY == b.toY && a.promotion == b.promotion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // a record of a few hundred moves says all a longer one would
  fuzzsupport::Fresh();
  NotationBoard board;
  const PieceManager parser;  // the game's own reader of a token
  bool white = true;
  for (std::string_view token : fuzzsupport::Split(fuzzsupport::Text(data, size), ' ')) {
    const PieceManager::KifuData d = parser.ConvertKifuData(token);
    FUZZ_CHECK(d.failure == token.empty());
    CheckSquare(d.posData);
    CheckSquare(d.moveData);
    CheckSquare(d.enemyData);
    FUZZ_CHECK(!d.castling || token.find('_') == std::string_view::npos);
    FUZZ_CHECK(PieceManager::CheckKifuDataSame(d, d));

    if (const auto engineMove = cgTrace::ConvertToken(token, white)) {
      FUZZ_CHECK(engineMove->from < 64 && engineMove->to < 64);
      if (engineMove->IsEnPassant()) FUZZ_CHECK(engineMove->attackingSquare < 64);
    }

    if (board.Ended()) continue;
    std::optional<RuleMove> move = board.MoveOfToken(token);
    if (!move) move = board.Read(token).move;
    if (!move) continue;
    const std::string san = board.San(*move);
    const SanRead again = board.Read(san);
    FUZZ_CHECK(again.move && SameMove(*again.move, *move));
    board.Play(*move);
    white = board.WhiteToMove();
  }
  return 0;
}
