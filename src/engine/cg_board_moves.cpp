// Legal move generation: move sets turned into the move list of one side, with blocking, pins,
// king safety, answers to check and ordering. Pins and checks come from the opponent's entries
// collected in the same pass, not from trial moves; trial moves are kept to the root.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "engine/cg_board.h"
#include "engine/cg_value_modifiers.h"

namespace {

using V = cgValueModifiers;

bool IsSlider(int piece) {
  const int a = std::abs(piece);
  return a == W_ROOK || a == W_BISHOP || a == W_QUEEN;
}

// The ray of a slider's set holding `index`, from the piece outward; empty when none holds it.
std::span<const int8_t> RayHolding(const cgMoveSet& set, int index) {
  if (!IsSlider(set.type)) return {};
  const auto entries = set.Moves();
  size_t start = 0;
  bool found = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] < 0) {
      if (found) return entries.subspan(start, i - start);
      start = i + 1;
    } else if (entries[i] == index) {
      found = true;
    }
  }
  return found ? entries.subspan(start) : std::span<const int8_t>{};
}

bool Holds(std::span<const int8_t> squares, int s) {
  return std::find(squares.begin(), squares.end(), s) != squares.end();
}

// Highest positional value first; equal values keep the order they were generated in. Sorting
// small keys and copying each move once is much cheaper than shifting the moves themselves.
void SortByPositionalValue(cgMoveList& list) {
  const size_t n = list.size();
  std::array<uint32_t, cgMoveList::capacity> keys;
  for (size_t i = 0; i < n; ++i)
    keys[i] = (static_cast<uint32_t>(127 - list[i].positionalVal) << 16) | static_cast<uint32_t>(i);
  std::sort(keys.begin(), keys.begin() + n);
  const cgMoveList unsorted = list;
  for (size_t i = 0; i < n; ++i) list[i] = unsorted[keys[i] & 0xFFFFu];
}

// Squares that answer a single check: the checker's square and, for a slider, the squares
// between it and the king. At most 7.
struct BlockSquares {
  std::array<uint8_t, 8> squares{};
  size_t count = 0;
  bool Holds(uint8_t s) const {
    for (size_t i = 0; i < count; ++i)
      if (squares[i] == s) return true;
    return false;
  }
};

}  // namespace

cgMoveList cgBoard::removeIllegalMoves(const cgMoveSet& moveSet, bool isEnemy) const {
  cgMoveList out;
  removeIllegalMoves(moveSet, isEnemy, out);
  return out;
}

void cgBoard::removeIllegalMoves(const cgMoveSet& set, bool isEnemy, cgMoveList& out) const {
  const int8_t p = squares[set.from];
  const bool pawnSet = set.type == W_PAWN || set.type == B_PAWN;
  const bool jumper = set.type == W_KNIGHT || set.type == W_KING;
  const bool capturesNow = handiTurn <= static_cast<int>(moves.size());
  bool open = true;
  bool quiet = true;
  bool capturesAllowed = !pawnSet;
  for (uint8_t i = 0; i < set.count; ++i) {
    const int e = set.moves[i];
    if (jumper) open = true;
    if (e == cgMoveSet::RayEnd) {
      open = true;
      continue;
    }
    if (e == cgMoveSet::CapturesFollow) {
      quiet = false;
      capturesAllowed = true;
      continue;
    }
    if (!open && quiet) continue;
    const auto to = static_cast<uint8_t>(e);
    const int8_t t = squares[to];
    if (quiet && t == 0) {
      out.push_back(cgSimpleMove(set.from, to, set.positionalValues[i]));
    } else if ((p <= 0 && t > 0) || (p > 0 && t < 0)) {
      if (capturesAllowed && capturesNow) {
        const int8_t weight = (t == W_KING || t == B_KING) ? V::AlphaBeta_Weight_Check : V::AlphaBeta_Weight_Capture;
        out.push_back(cgSimpleMove(set.from, to, weight));
      }
      open = false;
    } else if (!quiet && t == 0 && capturesAllowed && to == _enPassantSquare) {
      out.push_back(cgEnPassantMove(set.from, to, V::AlphaBeta_Weight_Capture, _enPassantCapturesOn));
    } else if (t == 0) {
      // A pawn's diagonal onto an empty square: only the opponent's entries mark it as attacked.
      if (capturesAllowed && !quiet && isEnemy)
        out.push_back(cgSimpleMove(set.from, to, V::AlphaBeta_Weight_Capture));
    } else {
      // A piece of the same colour: defended, and the ray ends here.
      if (isEnemy) out.push_back(cgSimpleMove(set.from, to, set.positionalValues[i]));
      open = false;
    }
  }
}

namespace {

// The phases of findLegalMoves, in the order it runs them.

// An en passant chance: the opponent's pawn has just made its double step (two ranks, 16
// squares); Black's ends on rank 5, above a4.
void FindEnPassantChance(cgBoard& b, bool asWhite) {
  b._enPassantSquare = cgGlobal::NoSquare;
  b._enPassantCapturesOn = cgGlobal::NoSquare;
  if (b.moves.empty()) return;
  const cgSimpleMove& last = b.moves.back();
  if (!last.IsNull() && b.squares[last.to] == (asWhite ? B_PAWN : W_PAWN) && std::abs(last.from - last.to) == 16) {
    b._enPassantSquare = static_cast<uint8_t>(last.to < SQ_A4 ? last.from + 8 : last.from - 8);
    b._enPassantCapturesOn = last.to;
  }
}

// Every piece's move set turned into entries: the side's into `own`, the opponent's into `enemy`.
void CollectEntries(const cgBoard& b, bool asWhite, cgMoveList& own, cgMoveList& enemy) {
  for (int sq = 0; sq < 64; ++sq) {
    const int8_t p = b.squares[sq];
    if (p == 0) continue;
    const cgMoveSet& set = cgBoard::_findMoveSetFor(p, sq);
    if ((p > 0) == asWhite)
      b.removeIllegalMoves(set, false, own);
    else
      b.removeIllegalMoves(set, true, enemy);
  }
}

struct Side {
  int8_t king;
  int8_t rook;
  int base;  // the side's back rank: base + file
  explicit Side(bool asWhite)
      : king(asWhite ? W_KING : B_KING), rook(asWhite ? W_ROOK : B_ROOK), base(asWhite ? SQ_A1 : SQ_A8) {}
};

struct Castles {
  bool shortCastle = false;
  bool longCastle = false;
};

// Castling candidates, from the counters and the squares. The king must stand on its own
// square: a board set up from a lesson position need not have it there.
Castles CastlingCandidates(const cgBoard& b, bool asWhite, const Side& side) {
  Castles c;
  const bool kingUnmoved =
      (asWhite ? b._whiteKingMoves : b._blackKingMoves) == 0 && b.squares[side.base + FILE_E] == side.king;
  if (!kingUnmoved) return c;
  const bool castled = asWhite ? b.whiteHasCastled : b.blackHasCastled;
  const auto& sq = b.squares;
  const int base = side.base;
  c.shortCastle = (asWhite ? b._whiteHRookMoves : b._blackHRookMoves) == 0 && !castled &&
                  sq[base + FILE_H] == side.rook && sq[base + FILE_F] == 0 && sq[base + FILE_G] == 0;
  c.longCastle = (asWhite ? b._whiteARookMoves : b._blackARookMoves) == 0 && !castled &&
                 sq[base + FILE_A] == side.rook && sq[base + FILE_B] == 0 && sq[base + FILE_C] == 0 &&
                 sq[base + FILE_D] == 0;
  return c;
}

// Pin: the first piece on the attacker's ray through `e.to` is ours (not the king) and the next
// is our king; then our moves off the line, other than the capture of the attacker, go.
void DropPinnedMoves(const cgBoard& b, bool asWhite, const Side& side, const cgSimpleMove& e, cgMoveList& own) {
  const auto ray = RayHolding(cgBoard::_findMoveSetFor(b.squares[e.from], e.from), e.to);
  size_t firstAt = ray.size();
  size_t kingAt = ray.size();
  for (size_t k = 0; k < ray.size(); ++k) {
    const int8_t occ = b.squares[ray[k]];
    if (occ == 0) continue;
    if (firstAt == ray.size()) {
      if (occ == side.king || (occ > 0) != asWhite) break;
      firstAt = k;
    } else {
      if (occ == side.king) kingAt = k;
      break;
    }
  }
  if (kingAt < ray.size()) {
    const auto before = ray.first(kingAt);
    own.keep_if([&](const cgSimpleMove& m) { return !(Holds(before, m.from) && !Holds(before, m.to) && m.to != e.from); });
  }
}

// Walks the opponent's entries: check, pins, and the squares castling may not cross. True when
// the side is in check.
bool ApplyEnemyEntries(const cgBoard& b, bool asWhite, const Side& side, const cgMoveList& enemy, cgMoveList& own,
                       Castles& castles) {
  bool inCheck = false;
  for (const cgSimpleMove& e : enemy) {
    const int8_t t = b.squares[e.to];
    if (t == side.king) {
      inCheck = true;
      castles.shortCastle = castles.longCastle = false;
      continue;
    }
    // An entry onto an occupied square ends at the first piece of its ray: only one of ours can
    // be pinned there.
    if (t != 0 && (t > 0) == asWhite && IsSlider(b.squares[e.from])) DropPinnedMoves(b, asWhite, side, e, own);
    // The king may not cross or land on an attacked square (b1 / b8 may be attacked).
    if (castles.shortCastle && (e.to == side.base + FILE_F || e.to == side.base + FILE_G)) castles.shortCastle = false;
    if (castles.longCastle && (e.to == side.base + FILE_C || e.to == side.base + FILE_D)) castles.longCastle = false;
  }
  return inCheck;
}

void AppendCastles(bool asWhite, const Castles& castles, cgMoveList& own) {
  if (castles.longCastle) own.push_back(asWhite ? cgCastlingMove::WhiteLong(V::AlphaBeta_Weight_LongCastle)
                                                : cgCastlingMove::BlackLong(V::AlphaBeta_Weight_LongCastle));
  if (castles.shortCastle) own.push_back(asWhite ? cgCastlingMove::WhiteShort(V::AlphaBeta_Weight_ShortCastle)
                                                 : cgCastlingMove::BlackShort(V::AlphaBeta_Weight_ShortCastle));
}

// The king neither steps onto a square the opponent reaches nor takes a defended piece; an
// opponent pawn's straight step does not attack.
void KeepKingSafe(const cgBoard& b, const Side& side, const cgMoveList& enemy, cgMoveList& own) {
  std::array<bool, 64> covered{};
  for (const cgSimpleMove& e : enemy) {
    const bool pawnStep = std::abs(b.squares[e.from]) == W_PAWN && std::abs(e.to - e.from) % 8 == 0;
    if (!pawnStep) covered[e.to] = true;
  }
  own.keep_if([&](const cgSimpleMove& m) { return b.squares[m.from] != side.king || !covered[m.to]; });
}

// In check: one checker leaves king moves, captures of it and blocks of its line; two leave
// only king moves.
void AnswerCheck(const cgBoard& b, const Side& side, const cgMoveList& enemy, cgMoveList& own) {
  const cgSimpleMove* attacker = nullptr;
  int attackers = 0;
  for (const cgSimpleMove& e : enemy)
    if (b.squares[e.to] == side.king) {
      if (attackers == 0) attacker = &e;
      ++attackers;
    }
  const auto isKingMove = [&](const cgSimpleMove& m) { return m.IsNull() || b.squares[m.from] == side.king; };
  if (attackers == 1) {
    BlockSquares blocks;
    blocks.squares[blocks.count++] = attacker->from;
    if (IsSlider(b.squares[attacker->from])) {
      const auto ray = RayHolding(cgBoard::_findMoveSetFor(b.squares[attacker->from], attacker->from), attacker->to);
      for (int8_t s : ray) {
        if (s == attacker->to) break;
        blocks.squares[blocks.count++] = static_cast<uint8_t>(s);
      }
    }
    own.keep_if([&](const cgSimpleMove& m) {
      return isKingMove(m) || blocks.Holds(m.to) || (m.IsEnPassant() && blocks.Holds(m.attackingSquare));
    });
  } else {
    own.keep_if(isKingMove);
  }
}

}  // namespace

cgMoveList cgBoard::findLegalMoves(bool asWhite) {
  cgMoveList own;
  cgMoveList enemy;
  FindEnPassantChance(*this, asWhite);
  CollectEntries(*this, asWhite, own, enemy);
  const Side side(asWhite);
  Castles castles = CastlingCandidates(*this, asWhite, side);
  const bool inCheck = ApplyEnemyEntries(*this, asWhite, side, enemy, own, castles);
  AppendCastles(asWhite, castles, own);
  SortByPositionalValue(own);
  KeepKingSafe(*this, side, enemy, own);
  if (own.empty()) own.push_back(cgSimpleMove::Null());
  if (inCheck) {
    AnswerCheck(*this, side, enemy, own);
    if (own.empty()) own.push_back(cgSimpleMove::Null());
  }
  return own;
}

bool cgBoard::verifyLegality(const cgSimpleMove& testMove) {
  if (testMove.to == cgGlobal::NoSquare) return false;
  const int8_t p = squares[testMove.from];
  if (p != W_KING && p != B_KING) return true;
  move(testMove);
  const cgMoveList replies = findLegalMoves(whiteTurnToMove());
  revert();
  for (const cgSimpleMove& r : replies)
    if (r.to == testMove.to) return false;
  return true;
}

cgMoveList cgBoard::findStrictLegalMoves(bool asWhite) {
  cgMoveList list = findLegalMoves(asWhite);
  const uint8_t epSquare = _enPassantSquare;
  const uint8_t epCapturesOn = _enPassantCapturesOn;
  const int8_t king = asWhite ? W_KING : B_KING;
  for (size_t i = list.size(); i-- > 0;) {
    const cgSimpleMove m = list[i];
    bool legal = verifyLegality(m);
    // verifyLegality looks only at the replies the generator offers, so it misses an attack by a
    // pinned enemy piece (which still gives check) and a king stepping back along a slider's line.
    // En passant has its own blind spot: both pawns leave the line at once, which the pin test
    // cannot see. For these moves the computer must not leave its king attacked: apply and look.
    const bool kingStep = !m.IsNull() && !m.IsCastling() && squares[m.from] == king;
    if (legal && (m.IsEnPassant() || kingStep)) {
      move(m);
      const auto kingAt = std::find(squares.begin(), squares.end(), king);
      if (kingAt != squares.end())
        legal = !IsSquareAttacked(static_cast<uint8_t>(kingAt - squares.begin()), !asWhite);
      revert();
    }
    if (!legal) list.erase_at(i);
  }
  _enPassantSquare = epSquare;
  _enPassantCapturesOn = epCapturesOn;
  return list;
}

bool cgBoard::isChecked(bool asWhite) {
  const cgMoveList list = findLegalMoves(!asWhite);
  for (const cgSimpleMove& m : list)
    if (!m.IsNull() && (squares[m.to] == W_KING || squares[m.to] == B_KING)) return true;
  return false;
}

bool cgBoard::IsSquareAttacked(uint8_t square, bool byWhite) const {
  const int sign = byWhite ? 1 : -1;
  // A pawn attacks `square` from the squares a pawn of the other colour on `square` would take on.
  const cgMoveSet& pawnSet = _findMoveSetFor(byWhite ? B_PAWN : W_PAWN, square);
  bool diagonals = false;
  for (int8_t e : pawnSet.Moves()) {
    if (e == cgMoveSet::CapturesFollow) {
      diagonals = true;
    } else if (diagonals && squares[e] == sign * W_PAWN) {
      return true;
    }
  }
  for (int8_t e : _findMoveSetFor(W_KNIGHT, square).Moves())
    if (squares[e] == sign * W_KNIGHT) return true;
  for (int8_t e : _findMoveSetFor(W_KING, square).Moves())
    if (squares[e] == sign * W_KING) return true;
  // Queen set rays in the order -9, -8, -7, -1, 1, 7, 8, 9: the odd-numbered ones are straight.
  static constexpr bool kStraight[8] = {false, true, false, true, true, false, true, false};
  int ray = 0;
  bool blocked = false;
  for (int8_t e : _findMoveSetFor(W_QUEEN, square).Moves()) {
    if (e == cgMoveSet::RayEnd) {
      ++ray;
      blocked = false;
      continue;
    }
    if (blocked) continue;
    const int8_t occ = squares[e];
    if (occ == 0) continue;
    blocked = true;
    if (occ == sign * W_QUEEN || occ == sign * (kStraight[ray] ? W_ROOK : W_BISHOP)) return true;
  }
  return false;
}

std::vector<uint8_t> cgBoard::_getFullRayFor(const cgMoveSet& set, uint8_t includesIndex) {
  const auto ray = RayHolding(set, includesIndex);
  return {ray.begin(), ray.end()};
}

std::vector<uint8_t> cgBoard::_getRayIn(const cgMoveSet& mset, uint8_t to) {
  std::vector<uint8_t> out;
  for (int8_t s : RayHolding(mset, to)) {
    if (s == to) break;
    out.push_back(static_cast<uint8_t>(s));
  }
  return out;
}

std::vector<uint8_t> cgBoard::_getBlockAttackSquares(const cgSimpleMove& forMove) const {
  std::vector<uint8_t> out{forMove.from};
  const int8_t piece = squares[forMove.from];
  if (IsSlider(piece)) {
    const auto between = _getRayIn(_findMoveSetFor(piece, forMove.from), forMove.to);
    out.insert(out.end(), between.begin(), between.end());
  }
  return out;
}
