#include "puzzles/themes.h"

#include <algorithm>
#include <cstdlib>

#include "review/reasons.h"

namespace puzzles {
namespace {

using rules::Position;
using rules::Square;

PieceType KindAt(const Position& pos, Square s) {
  const int c = pos.At(s);
  return c == 0 ? PieceType::Max : static_cast<PieceType>(std::abs(c) - 1);
}
bool WhiteAt(const Position& pos, Square s) { return pos.At(s) > 0; }
bool Empty(const Position& pos, Square s) { return pos.At(s) == 0; }
bool OnBoard(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

int Value(PieceType t) { return PieceValue(t); }

// The squares the piece on `from` attacks, as bits (a1 = bit 0).
uint64_t AttackMask(const Position& pos, Square from) {
  uint64_t out = 0;
  for (Square s : AttacksFrom(pos, from)) out |= 1ull << s;
  return out;
}

constexpr int kRook[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishop[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool Slides(PieceType t, int dx, int dy) {
  const bool straight = dx == 0 || dy == 0;
  return t == PieceType::Queen || (t == PieceType::Rook && straight) || (t == PieceType::Bishop && !straight);
}

// The first two pieces met from `from` along (dx, dy): front and behind, NoSquare when none.
std::pair<Square, Square> Ray(const Position& pos, Square from, int dx, int dy) {
  Square first = rules::NoSquare;
  int x = rules::FileOf(from) + dx, y = rules::RankOf(from) + dy;
  for (; OnBoard(x, y); x += dx, y += dy) {
    const Square s = rules::SquareAt(x, y);
    if (Empty(pos, s)) continue;
    if (first == rules::NoSquare) {
      first = s;
    } else {
      return {first, s};
    }
  }
  return {first, rules::NoSquare};
}

// Enemy pieces (of the side not `white`) the piece on `s` attacks.
std::vector<Square> Targets(const Position& pos, Square s, bool white) {
  std::vector<Square> out;
  const uint64_t a = AttackMask(pos, s);
  for (Square t = 0; t < 64; ++t)
    if ((a >> t) & 1 && !Empty(pos, t) && WhiteAt(pos, t) != white) out.push_back(t);
  return out;
}

bool Defended(const Position& pos, Square s) {
  // A piece is defended when one of its own side could take back on its square.
  return Attacked(pos, s, WhiteAt(pos, s));
}

// After the solver's move to `to`: the piece there attacks two enemy pieces each worth more than
// itself or undefended, or the king and another piece.
bool IsFork(const Position& after, Square to, bool white) {
  const PieceType mover = KindAt(after, to);
  int worth = 0;
  bool king = false;
  for (Square t : Targets(after, to, white)) {
    const PieceType k = KindAt(after, t);
    if (k == PieceType::King) {
      king = true;
    } else if (k != PieceType::Pawn && (Value(k) > Value(mover) || !Defended(after, t))) {
      ++worth;
    }
  }
  return worth + (king ? 1 : 0) >= 2;
}

// A slider of the solver on `s` pins (front piece worth less than the one behind, or the king
// behind) or skewers (front piece the more valuable, the rear one then exposed).
void PinsAndSkewers(const Position& after, Square s, bool white, bool& pin, bool& skewer) {
  const PieceType t = KindAt(after, s);
  if (t != PieceType::Bishop && t != PieceType::Rook && t != PieceType::Queen) return;
  for (const auto* dirs : {kRook, kBishop}) {
    for (int d = 0; d < 4; ++d) {
      const int dx = dirs[d][0], dy = dirs[d][1];
      if (!Slides(t, dx, dy)) continue;
      const auto [front, back] = Ray(after, s, dx, dy);
      if (front == rules::NoSquare || back == rules::NoSquare) continue;
      if (WhiteAt(after, front) == white || WhiteAt(after, back) == white) continue;
      const int vf = Value(KindAt(after, front)), vb = Value(KindAt(after, back));
      if (vb > vf && vf < Value(t) + 3) pin = true;
      if (vf > vb && vf >= Value(PieceType::Rook) && KindAt(after, back) != PieceType::Pawn) skewer = true;
    }
  }
}

}  // namespace

bool Attacked(const Position& pos, Square s, bool byWhite) { return !AttackersOf(pos, s, byWhite).empty(); }

std::vector<std::string> FindThemes(const Puzzle& p) {
  std::vector<std::string> found;
  const bool white = p.start.WhiteToMove();
  const auto has = [&](const char* t) { return std::find(found.begin(), found.end(), t) != found.end(); };
  const auto add = [&](const char* t) {
    if (!has(t)) found.push_back(t);
  };

  const Position end = p.After(static_cast<int>(p.solution.size()));
  if (end.IsCheckmate() && p.SolverMoves() <= 3) {
    add(p.SolverMoves() == 1 ? "mateIn1" : p.SolverMoves() == 2 ? "mateIn2" : "mateIn3");
    // The mated king on its own first rank, its way forward shut by its own pieces, the mate given
    // along that rank.
    const rules::Move last = p.solution.back();
    Square king = rules::NoSquare;
    for (Square s = 0; s < 64; ++s)
      if (KindAt(end, s) == PieceType::King && WhiteAt(end, s) != white) king = s;
    const int home = white ? 7 : 0;
    const PieceType mater = KindAt(end, last.To());
    if (king != rules::NoSquare && rules::RankOf(king) == home && rules::RankOf(last.To()) == home &&
        (mater == PieceType::Rook || mater == PieceType::Queen)) {
      const int fwd = white ? -1 : 1;
      bool shut = true;
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = rules::FileOf(king) + dx, y = home + fwd;
        if (OnBoard(x, y) && (Empty(end, rules::SquareAt(x, y)) || WhiteAt(end, rules::SquareAt(x, y)) == white))
          shut = false;
      }
      if (shut) add("backRankMate");
    }
  }

  // The solver's moves, with the positions before and after each.
  Position before = p.start;
  std::vector<std::pair<Square, Square>> captures;  // (square taken, ply) of the solver's captures
  for (size_t i = 0; i < p.solution.size(); ++i) {
    const rules::Move m = p.solution[i];
    const Position after = before.Play(m);
    if (i % 2 == 0) {
      if (m.IsPromotion()) add("promotion");
      if (before.IsCapture(m)) captures.push_back({m.To(), static_cast<Square>(i)});
      if (i == 0 && before.IsCapture(m) && !m.IsEnPassant() && !Defended(before, m.To()) &&
          KindAt(before, m.To()) != PieceType::Pawn)
        add("hangingPiece");
      if (IsFork(after, m.To(), white)) add("fork");
      bool pin = false, skewer = false;
      PinsAndSkewers(after, m.To(), white, pin, skewer);
      if (pin) add("pin");
      if (skewer) add("skewer");
      // Another of the solver's pieces now attacks a king or a piece worth more than a pawn that
      // it did not attack before: the moved piece was in its way.
      for (Square s = 0; s < 64 && !has("discoveredAttack"); ++s) {
        if (s == m.To() || Empty(after, s) || WhiteAt(after, s) != white) continue;
        const uint64_t was = AttackMask(before, s), now = AttackMask(after, s);
        for (Square t : Targets(after, s, white))
          if (!((was >> t) & 1) && ((now >> t) & 1) && KindAt(after, t) != PieceType::Pawn &&
              ((AttackMask(before, s) >> m.From()) & 1))
            add("discoveredAttack");
      }
    }
    before = after;
  }
  // Capturing the defender: the solver's first capture takes a piece that guarded another, which
  // a later capture of the solver then takes.
  if (captures.size() >= 2) {
    const Position start = p.start;
    const Square taken = captures[0].first;
    const Square later = captures[1].first;
    if (!Empty(start, later) && ((AttackMask(start, taken) >> later) & 1) && WhiteAt(start, taken) != white)
      add("capturingDefender");
  }

  std::vector<std::string> ordered;
  for (const std::string& t : AllThemes())
    if (has(t.c_str())) ordered.push_back(t);
  return ordered;
}

}  // namespace puzzles
