/*
 * Reads opening lines into engine moves. Parse splits the text into lines and tokens, and
 * ConvertToken splits a token at '_' into origin, destination and an optional captured square,
 * each read by ReadField. Parse keeps track of the side to move, because a castling token does not
 * name it.
 */
#include "engine/cg_trace.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/split.h"

namespace cgTrace {
namespace {

struct Field {
  int x = 0;
  int y = 0;
  bool success = false;
};

// A square field "Pe2": piece letter, file letter (an unknown one reads as the a-file), rank digit.
// The piece letter plays no part in the engine move. nullopt when the rank is not 1..8.
std::optional<Field> ReadField(std::string_view part) {
  // For the captured square this means "none": success stays false, which differs from the nullopt
  // of a bad rank.
  if (part.size() < 3) return Field{};
  static constexpr std::string_view files = "abcdefgh";
  const size_t x = files.find(part[1]);
  if (part[2] < '1' || part[2] > '8') return std::nullopt;
  return Field{x == std::string_view::npos ? 0 : static_cast<int>(x), part[2] - '1', true};
}

uint8_t Index(const Field& f) { return cgGlobal::IndexOf(f.x, f.y); }

}  // namespace

std::optional<cgSimpleMove> ConvertToken(std::string_view token, bool white) {
  if (token.empty()) return std::nullopt;
  const auto parts = platform::Split(token, '_');
  if (parts.size() == 1) {
    const bool kingSide = parts[0] == "O-O";
    if (white) return kingSide ? cgCastlingMove::WhiteShort() : cgCastlingMove::WhiteLong();
    return kingSide ? cgCastlingMove::BlackShort() : cgCastlingMove::BlackLong();
  }
  const auto pos = ReadField(parts[0]);
  const auto to = ReadField(parts[1]);
  // A token of two parts captures nothing, so it gets an empty field rather than a failure.
  const auto enemy = parts.size() >= 3 ? ReadField(parts[2]) : std::optional<Field>(Field{});
  if (!pos || !to || !enemy) return std::nullopt;
  // In "Pe5_Pd6_Pd5" the pawn lands on d6 but takes on d5, so it becomes en passant. An ordinary
  // capture names the same square twice and stays a simple move.
  if (enemy->success && Index(*enemy) != Index(*to))
    return cgEnPassantMove(Index(*pos), Index(*to), 0, Index(*enemy));
  return cgSimpleMove(Index(*pos), Index(*to), 0);
}

cgEngineBase::TraceData Parse(std::string_view text) {
  cgEngineBase::TraceData result;
  int lineNo = 0;
  for (std::string_view line : platform::Split(text, '\n')) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a file saved with CRLF
    const auto pieces = platform::Split(line, ' ');
    // Counts empty tokens too; blank lines are dropped here.
    if (pieces.size() < 3) continue;
    std::vector<cgSimpleMove> moves;
    bool white = true;
    for (std::string_view piece : pieces) {
      if (piece.empty()) continue;
      const auto move = ConvertToken(piece, white);
      if (!move) {
        platform::Log("opening lines: line {}: cannot read \"{}\", skipped", lineNo, piece);
        continue;
      }
      moves.push_back(*move);
      white = !white;
    }
    // Keeps openings without a single move out of the result.
    if (!moves.empty()) result.push_back(std::move(moves));
  }
  return result;
}

}  // namespace cgTrace
