// The game server's reading of a request: a form-encoded body taken apart, its fields read with
// their ranges and caps, and a finished game's record played through the game's rules. An upload
// it takes must hold to what was checked and write as PGN.
#include <string>

#include "fuzz_support.h"
#include "server/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;  // the server refuses larger bodies before reading them
  const std::string body(fuzzsupport::Text(data, size));
  const server::Form form = server::Form::Parse(body);
  for (const char* key : {"generate_id", "comment", "kifu"}) {
    const auto text = server::TextField(form, key, server::kLongText);
    FUZZ_CHECK(text.ok() != !text.problem.empty());
    if (text.ok()) FUZZ_CHECK(server::ValidText(*text.value) && text.value->size() <= server::kLongText);
  }
  const auto n = server::IntField(form, "tutorial", 0, 127);
  if (n.ok()) FUZZ_CHECK(*n.value >= 0 && *n.value <= 127);

  const auto game = server::ParseKifuUpload(form);
  FUZZ_CHECK(game.ok() != !game.problem.empty());
  if (!game.ok()) return 0;
  const server::KifuUpload& g = *game.value;
  FUZZ_CHECK(!g.kifu.empty() && g.dropType >= 0 && g.dropType <= 7 && g.handicap >= 0 && g.handicap <= 2);
  FUZZ_CHECK(g.result >= 0 && g.result <= 2 && g.playUnique >= 0 && g.playUnique <= 5 && g.cpuLevel != 0);
  FUZZ_CHECK(server::RecordProblem(g.kifu, g.count50, static_cast<int>(g.dropType), static_cast<int>(g.handicap)).empty());
  FUZZ_CHECK(!server::PgnOfGame(g, "2027-01-03 12:00:00").empty());
  return 0;
}
