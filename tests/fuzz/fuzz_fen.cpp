// FEN read into rules::Position: a text it takes writes back as itself (the counters may be
// added), and every legal move of it reads back from its SAN and its UCI, and plays.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "rules/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::optional<rules::Position> p = rules::Position::FromFen(fuzzsupport::Text(data, size));
  if (!p) return 0;
  FUZZ_CHECK(p->Valid());
  const std::optional<rules::Position> again = rules::Position::FromFen(p->Fen());
  FUZZ_CHECK(again && *again == *p && again->Fen() == p->Fen());
  const rules::MoveList moves = p->LegalMoves();
  FUZZ_CHECK(moves.Size() <= 218);
  for (rules::Move m : moves) {
    FUZZ_CHECK(p->ReadSan(p->San(m)).move == m);
    FUZZ_CHECK(p->ReadUci(p->Uci(m)).move == m);
    const rules::Position next = p->Play(m);
    FUZZ_CHECK(next.Valid() && next.WhiteToMove() != p->WhiteToMove());
  }
  FUZZ_CHECK(p->Perft(2) < 218u * 218u);
  return 0;
}
