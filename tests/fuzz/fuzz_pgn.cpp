// PGN texts: whatever the bytes, reading stores nothing, and every game it accepts writes PGN
// that reads back into the same record, handicap and tags.
#include <string>

#include "fuzz_support.h"
#include "notation/pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;  // a few games say all a longer text would
  fuzzsupport::Fresh();
  const PgnRead read = ReadPgn(fuzzsupport::Text(data, size));
  FUZZ_CHECK(read.games.size() + read.refused.size() == static_cast<size_t>(read.found));
  for (const PgnGame& g : read.games) {
    FUZZ_CHECK(!g.record.empty());
    const PgnWriteResult w = WritePgn(g);
    FUZZ_CHECK(w.ok());
    const PgnRead again = ReadPgn(w.text);
    FUZZ_CHECK(again.games.size() == 1 && again.games[0].record == g.record);
    // What the slot keeps beside the game comes back too.
    FUZZ_CHECK(again.games[0].handicap == g.handicap && again.games[0].tags == g.tags);
  }
  return 0;
}
