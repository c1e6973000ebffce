/*
 * Writes puzzles as tab-separated lines, reads them back and checks them against the rules of
 * chess. Moves are stored as text that has meaning only on the position they are played in, so
 * writing, reading and checking each step a position along the solution. ReadSet passes each
 * parsed puzzle through Check, so what it returns meets the same conditions the generator asks of
 * its own.
 */
#include "puzzles/puzzle.h"

#include <algorithm>

#include "platform/charconv.h"
#include "platform/split.h"

namespace puzzles {

bool Puzzle::HasTheme(std::string_view theme) const {
  return std::find(themes.begin(), themes.end(), theme) != themes.end();
}

// A count beyond the solution stops at its end, and zero or less gives the start.
rules::Position Puzzle::After(int plies) const {
  rules::Position p = start;
  for (int i = 0; i < plies && i < static_cast<int>(solution.size()); ++i) p = p.Play(solution[i]);
  return p;
}

// The order is also that of a puzzle's themes as FindThemes returns them, and Check refuses a name
// that is not listed. A new theme must therefore be added here too.
const std::vector<std::string>& AllThemes() {
  static const std::vector<std::string> themes = {
      "mateIn1", "mateIn2", "mateIn3", "hangingPiece", "fork", "pin", "skewer", "discoveredAttack",
      "backRankMate", "promotion", "capturingDefender",
  };
  return themes;
}

std::string WriteLine(const Puzzle& p) {
  std::string out = p.id + '\t' + p.start.Fen() + '\t';
  if (p.lastMove) {
    // The last move is written on the position it was played in, which FEN does not keep: its
    // squares are enough to show it.
    out += rules::SquareName(p.lastMove->From()) + rules::SquareName(p.lastMove->To());
  } else {
    out += '-';
  }
  out += '\t';
  // Stepped along with the moves, since Uci is asked of the position before each one.
  rules::Position pos = p.start;
  for (size_t i = 0; i < p.solution.size(); ++i) {
    if (i) out += ' ';
    out += pos.Uci(p.solution[i]);
    pos = pos.Play(p.solution[i]);
  }
  out += '\t';
  for (size_t i = 0; i < p.themes.size(); ++i) out += (i ? "," : "") + p.themes[i];
  out += '\t' + std::to_string(p.rating);
  return out;
}

// Returns the first fault found. Each move is tested for legality before it is played, so the mate
// test sees a position reached by legal moves alone.
std::string Check(const Puzzle& p) {
  if (p.solution.empty()) return "no solution";
  if (p.solution.size() % 2 == 0) return "the solution ends on the defender's move";
  rules::Position pos = p.start;
  for (const rules::Move m : p.solution) {
    if (!pos.IsLegal(m)) return "illegal move " + rules::SquareName(m.From()) + rules::SquareName(m.To());
    pos = pos.Play(m);
  }
  const bool mateTheme = p.HasTheme("mateIn1") || p.HasTheme("mateIn2") || p.HasTheme("mateIn3");
  if (mateTheme && !pos.IsCheckmate()) return "a mate theme, but the line does not mate";
  // Three plies are two solver moves, so a mating line of that length must carry mateIn2.
  if (mateTheme && !p.HasTheme("mateIn" + std::to_string(p.SolverMoves()))) return "the mate's length is not its theme";
  for (const std::string& t : p.themes)
    if (std::find(AllThemes().begin(), AllThemes().end(), t) == AllThemes().end()) return "unknown theme " + t;
  return "";
}

ReadResult ReadSet(std::string_view text) {
  ReadResult out;
  int n = 0;
  for (const std::string_view raw : platform::Split(text, '\n')) {
    // Counted before comments and empty lines are skipped, so the number in a problem matches the
    // line in the text.
    ++n;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto refuse = [&](const std::string& why) { out.problems.push_back("line " + std::to_string(n) + ": " + why); };
    const std::vector<std::string_view> f = platform::Split(line, '\t');
    if (f.size() != 6) {
      refuse("expected 6 fields, found " + std::to_string(f.size()));
      continue;
    }
    Puzzle p;
    p.id = std::string(f[0]);
    const std::optional<rules::Position> start = rules::Position::FromFen(f[1]);
    if (p.id.empty() || !start) {
      refuse("no id or no valid FEN");
      continue;
    }
    p.start = *start;
    if (f[2] != "-") {
      const rules::Square from = rules::SquareOfName(f[2].substr(0, 2));
      // The length is tested first because substr(2, 2) throws on a text shorter than two
      // characters.
      const rules::Square to = f[2].size() >= 4 ? rules::SquareOfName(f[2].substr(2, 2)) : rules::NoSquare;
      if (from == rules::NoSquare || to == rules::NoSquare) {
        refuse("bad last move " + std::string(f[2]));
        continue;
      }
      p.lastMove = rules::Move(from, to);
    }
    bool ok = true;
    rules::Position pos = p.start;
    for (const std::string_view t : platform::Split(f[3], ' ')) {
      if (t.empty()) continue;
      const rules::ReadMove m = pos.ReadUci(t);
      if (!m.move) {
        refuse("illegal or malformed move " + std::string(t));
        ok = false;
        break;
      }
      p.solution.push_back(*m.move);
      pos = pos.Play(*m.move);
    }
    if (!ok) continue;
    for (const std::string_view t : platform::Split(f[4], ','))
      if (!t.empty()) p.themes.emplace_back(t);
    const std::optional<int> rating = platform::WholeNumber<int>(f[5]);
    if (!rating || *rating < 0 || *rating > 4000) {
      refuse("bad rating " + std::string(f[5]));
      continue;
    }
    p.rating = *rating;
    // Catches what parsing lets through: an empty solution, an even number of moves, an unknown
    // theme or a mate theme that does not fit.
    if (const std::string why = Check(p); !why.empty()) {
      refuse(why);
      continue;
    }
    out.puzzles.push_back(std::move(p));
  }
  return out;
}

}  // namespace puzzles
