/*
 * Looks for the reason a move was bad by playing it out on the board and returning the first
 * explanation that holds. ExplainMove compares the position before the move, the one after it and
 * the one after the reply, while FreeCapture, AttacksFrom and AttackersOf tell what can be taken
 * and what is attacked. Mates are tried first, then a missed promotion, then what the reply wins,
 * then a missed capture; naming the better move is the last resort. The order decides which of
 * several true reasons is told.
 */
#include "review/reasons.h"

#include <algorithm>
#include <cstdlib>

namespace {

using rules::Move;
using rules::Position;
using rules::Square;

// The sign of a code is its colour and its size is the type plus one; an empty square gives Max,
// which PieceValue counts as 0.
PieceType TypeOf(PieceCode c) { return c == NO_PIECE ? PieceType::Max : static_cast<PieceType>(std::abs(c) - 1); }
bool WhiteCode(PieceCode c) { return c > 0; }
bool OwnedBy(PieceCode c, bool white) { return c != NO_PIECE && WhiteCode(c) == white; }

bool OnBoard(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }

bool IsSlider(PieceType t) { return t == PieceType::Bishop || t == PieceType::Rook || t == PieceType::Queen; }

constexpr int kRook[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishop[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// The directions a slider of kind `t` moves in.
std::vector<std::pair<int, int>> Rays(PieceType t) {
  std::vector<std::pair<int, int>> d;
  if (t == PieceType::Rook || t == PieceType::Queen)
    for (auto& r : kRook) d.emplace_back(r[0], r[1]);
  if (t == PieceType::Bishop || t == PieceType::Queen)
    for (auto& r : kBishop) d.emplace_back(r[0], r[1]);
  return d;
}

// The side to move takes on `capture.To()` and nothing worth as much comes back: the piece is
// not defended, or it is worth two pawns more than the piece taking it.
bool FreeCapture(const Position& p, Move capture) {
  // En passant is left out because the pawn taken does not stand on the target square, so its
  // value could not be read there.
  if (!p.IsCapture(capture) || capture.IsEnPassant()) return false;
  const int gain = PieceValue(TypeOf(p.At(capture.To())));
  const int risk = PieceValue(p.Mover(capture));
  // A knight taking a rook gains 5 - 3 = 2 and counts as free even if it is retaken.
  if (gain - risk >= 2) return true;
  // Legal moves decide here, not attacks: a defender that is pinned and cannot retake does not
  // protect the piece.
  const Position next = p.Play(capture);
  for (Move m : next.LegalMoves())
    if (m.To() == capture.To()) return false;
  return true;
}

// Goes by attacks alone, so unlike in FreeCapture a pinned defender still counts.
bool Defended(const Position& p, Square s, bool byWhite) { return !AttackersOf(p, s, byWhite).empty(); }

// Plays every legal move in turn and gives the first that mates, or a null move when none does.
Move FindMate(const Position& p) {
  for (Move m : p.LegalMoves())
    if (p.Play(m).IsCheckmate()) return m;
  return {};
}

}  // namespace

int PieceValue(PieceType t) {
  switch (t) {
    case PieceType::Pawn: return 1;
    case PieceType::Knight:
    case PieceType::Bishop: return 3;
    case PieceType::Rook: return 5;
    case PieceType::Queen: return 9;
    // Far above the other pieces together, so a king sorts first among fork targets and always
    // counts as worth more than the piece pinned before it.
    case PieceType::King: return 100;
    case PieceType::Max: break;
  }
  return 0;
}

// Squares held by the piece's own side are included, which is what lets Defended find protectors.
// An empty square attacks nothing.
std::vector<Square> AttacksFrom(const Position& p, Square s) {
  const PieceCode c = p.At(s);
  const PieceType t = TypeOf(c);
  const int x = rules::FileOf(s), y = rules::RankOf(s);
  std::vector<Square> out;
  auto add = [&](int ax, int ay) {
    if (OnBoard(ax, ay)) out.push_back(rules::SquareAt(ax, ay));
  };
  switch (t) {
    case PieceType::Pawn: {
      // Only the two diagonals, whether or not anything stands there; a pawn's forward steps are
      // moves but not attacks.
      const int dy = WhiteCode(c) ? 1 : -1;
      add(x - 1, y + dy);
      add(x + 1, y + dy);
      break;
    }
    case PieceType::Knight:
      for (auto& k : kKnight) add(x + k[0], y + k[1]);
      break;
    case PieceType::King:
      for (auto& k : kKing) add(x + k[0], y + k[1]);
      break;
    case PieceType::Max:
      break;
    default:
      for (auto [dx, dy] : Rays(t)) {
        for (int ax = x + dx, ay = y + dy; OnBoard(ax, ay); ax += dx, ay += dy) {
          out.push_back(rules::SquareAt(ax, ay));
          // Checked after the square is added, so the first piece in the way is itself attacked
          // and those behind it are not.
          if (p.At(ax, ay) != NO_PIECE) break;
        }
      }
  }
  return out;
}

std::vector<Square> AttackersOf(const Position& p, Square s, bool white) {
  std::vector<Square> out;
  for (Square from = 0; from < 64; ++from) {
    if (!OwnedBy(p.At(from), white)) continue;
    const std::vector<Square> a = AttacksFrom(p, from);
    if (std::find(a.begin(), a.end(), s) != a.end()) out.push_back(from);
  }
  return out;
}

// An illegal `played` gives kind None, while a null or illegal `best` or `reply` is just ignored.
// A `best` equal to `played` counts as none, so a move is never called better than itself.
Reason ExplainMove(const Position& before, Move played, Move best, Move reply, bool replyForcesMate) {
  Reason r;
  if (!before.IsLegal(played)) return r;
  const bool mover = before.WhiteToMove();
  const Position after = before.Play(played);
  const bool haveBest = !best.IsNull() && before.IsLegal(best) && !(best == played);
  const bool haveReply = !reply.IsNull() && after.IsLegal(reply);

  // A mate on the board comes first, given or missed.
  Move mate = haveReply && after.Play(reply).IsCheckmate() ? reply : FindMate(after);
  // The engine's reply is preferred when it mates; otherwise any mating answer counts, even if the
  // engine's reply was a different move.
  if (!mate.IsNull()) {
    r.kind = ReasonKind::AllowsMate;
    r.reply = after.San(mate);
    return r;
  }
  if (haveBest && before.Play(best).IsCheckmate()) {
    r.kind = ReasonKind::MissedMate;
    r.better = before.San(best);
    return r;
  }
  // Only when the move played did not promote at all; promoting to another piece falls through to
  // the later reasons.
  if (haveBest && best.IsPromotion() && !played.IsPromotion()) {
    r.kind = ReasonKind::MissedPromotion;
    r.square = best.From();
    r.better = before.San(best);
    return r;
  }

  // The reply's SAN is set at the start for all the reasons in this block and cleared at its end
  // when none of them holds.
  if (haveReply) {
    r.reply = after.San(reply);
    const Position next = after.Play(reply);
    const Square s = reply.To();
    // Read after the reply is played, so a pawn that promoted counts as its new piece.
    const PieceType attacker = TypeOf(next.At(s));
    // The piece the answer takes for nothing.
    const bool hanging = FreeCapture(after, reply) && OwnedBy(after.At(reply.To()), mover);
    const int taken = hanging ? PieceValue(TypeOf(after.At(reply.To()))) : 0;
    // A fork: the piece that arrived attacks two of ours that it wins if they stay, and it
    // cannot itself be taken for nothing. It is the story when it wins more than the capture.
    bool forkerFree = false;
    for (Move m : next.LegalMoves())
      if (m.To() == s && FreeCapture(next, m)) forkerFree = true;
    std::vector<Square> targets;
    if (!forkerFree) {
      for (Square t : AttacksFrom(next, s)) {
        const PieceCode c = next.At(t);
        if (!OwnedBy(c, mover)) continue;
        const PieceType tt = TypeOf(c);
        // A target must be the king, worth more than the attacker, or undefended. For a knight, a
        // rook (5 over 3) qualifies, but a defended bishop (3 against 3) does not.
        if (tt == PieceType::King || PieceValue(tt) > PieceValue(attacker) || !Defended(next, t, mover))
          targets.push_back(t);
      }
      // Most valuable first, so targets[1] is the second best: a knight on king and rook gives 100
      // and 5, and the fork wins 5.
      std::sort(targets.begin(), targets.end(), [&](Square a, Square b) {
        return PieceValue(TypeOf(next.At(a))) > PieceValue(TypeOf(next.At(b)));
      });
    }
    // Of two targets the smaller one is what the fork surely wins (the king only runs).
    const int forkWins = targets.size() >= 2 ? PieceValue(TypeOf(next.At(targets[1]))) : 0;
    // A tie goes to the simpler story of the capture. A knight that takes a free pawn (1) and
    // forks king and rook (5) is told as a fork.
    if (hanging && taken >= forkWins) {
      r.kind = ReasonKind::HangingPiece;
      r.piece = TypeOf(after.At(reply.To()));
      r.square = reply.To();
      r.by = after.Mover(reply);
      r.bySquare = reply.From();
      if (haveBest) r.better = before.San(best);
      return r;
    }
    if (forkWins > 0) {
      r.kind = ReasonKind::Fork;
      r.by = attacker;
      r.bySquare = s;
      r.piece = TypeOf(next.At(targets[0]));
      r.square = targets[0];
      r.other = TypeOf(next.At(targets[1]));
      r.otherSquare = targets[1];
      if (haveBest) r.better = before.San(best);
      return r;
    }
    // A pin: the piece that arrived looks through one of ours at our king or a piece worth more.
    if (IsSlider(attacker)) {
      // AttacksFrom stops at the first piece, so each ray is walked again here to see what stands
      // behind it.
      for (auto [dx, dy] : Rays(attacker)) {
        Square first = rules::NoSquare;
        for (int x = rules::FileOf(s) + dx, y = rules::RankOf(s) + dy; OnBoard(x, y); x += dx, y += dy) {
          const PieceCode c = next.At(x, y);
          if (c == NO_PIECE) continue;
          // A piece of the attacker's own side blocks the ray, so nothing behind it can be pinned
          // to.
          if (!OwnedBy(c, mover)) break;
          if (first == rules::NoSquare) {
            // A king in front is in check, not pinned.
            if (TypeOf(c) == PieceType::King) break;
            first = rules::SquareAt(x, y);
            continue;
          }
          const PieceType behind = TypeOf(c), pinned = TypeOf(next.At(first));
          // Pinned to the king, or to a piece worth more than the pinner (it would be won).
          const bool hurts = behind == PieceType::King || PieceValue(behind) > PieceValue(attacker);
          // A bishop on a knight with the queen behind passes: 9 beats both 3s. Pawns in front are
          // ignored, and so is a queen before a rook, as the piece behind must be worth more.
          if (hurts && PieceValue(behind) > PieceValue(pinned) && PieceValue(pinned) >= PieceValue(PieceType::Knight)) {
            r.kind = ReasonKind::Pin;
            r.by = attacker;
            r.bySquare = s;
            r.piece = pinned;
            r.square = first;
            r.other = behind;
            r.otherSquare = rules::SquareAt(x, y);
            if (haveBest) r.better = before.San(best);
            return r;
          }
          break;
        }
      }
    }
    // Tried only after a hanging piece, a fork and a pin, which are easier to show on the board.
    if (replyForcesMate) {
      r.kind = ReasonKind::AllowsForcedMate;
      return r;
    }
    // The reasons below are about the move missed, not the answer, so its SAN must not stay in the
    // result.
    r.reply.clear();
  }

  if (haveBest && FreeCapture(before, best)) {
    const int got = PieceValue(TypeOf(before.At(best.To())));
    const int took = before.IsCapture(played) && !played.IsEnPassant() ? PieceValue(TypeOf(before.At(played.To()))) : 0;
    // What the played move took is set against it: taking a pawn (1) instead of a free knight (3)
    // is a missed capture, taking another knight is not.
    if (got > took) {
      r.kind = ReasonKind::MissedCapture;
      r.piece = TypeOf(before.At(best.To()));
      r.square = best.To();
      r.by = before.Mover(best);
      r.bySquare = best.From();
      r.better = before.San(best);
      return r;
    }
  }
  // Without a better move the kind stays None.
  if (haveBest) {
    r.kind = ReasonKind::BetterMove;
    r.better = before.San(best);
  }
  return r;
}
