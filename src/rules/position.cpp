// Bitboards (bit s = square s, a1 = bit 0), sliding attacks by rays and a bit scan, and legal
// generation with a check mask and pin lines, so no move is tried and taken back to test it.
#include "rules/position.h"

#include "rules/san_text.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace rules {

namespace {

using Bits = uint64_t;

constexpr Bits Bit(int s) { return Bits{1} << s; }
// An empty set gives 64 here and -1 in Msb, neither of them a square, so callers test for an empty
// set first.
constexpr int Lsb(Bits b) { return std::countr_zero(b); }
constexpr int Msb(Bits b) { return 63 - std::countl_zero(b); }
// Takes the lowest square out of the set and returns it: 0b1100 gives 2 and leaves 0b1000. Loops
// over pieces and targets run on this, from a1 upwards.
constexpr int PopLsb(Bits& b) {
  const int s = Lsb(b);
  b &= b - 1;
  return s;
}

constexpr Bits FileA = 0x0101010101010101ull;
constexpr Bits Rank1 = 0xFFull;
constexpr Bits Rank8 = Rank1 << 56;
// The lowest byte is rank 1: 0xAA sets b1, d1, f1 and h1, and the 0x55 above it sets a2, c2, e2
// and g2.
constexpr Bits LightSquares = 0x55AA55AA55AA55AAull;

constexpr int P = static_cast<int>(PieceType::Pawn), R = static_cast<int>(PieceType::Rook),
              N = static_cast<int>(PieceType::Knight), B = static_cast<int>(PieceType::Bishop),
              Q = static_cast<int>(PieceType::Queen), K = static_cast<int>(PieceType::King);

// The eight directions: N, S, E, W (rook), NE, NW, SE, SW (bishop). Those with a positive step
// scan with Lsb for the first blocker, the others with Msb.
constexpr int DirX[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr int DirY[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr bool DirUp[8] = {true, false, true, false, true, true, false, false};

// Lookup tables for attacks on an empty board, and the random numbers that are XORed into a
// position's key. In `between` and `line`, pairs of squares that share no rank, file or diagonal
// stay 0.
struct Tables {
  Bits ray[8][64]{};
  Bits knight[64]{};
  Bits king[64]{};
  Bits pawnAttack[2][64]{};  // [black][square]
  Bits between[64][64]{};    // squares strictly between two aligned squares
  Bits line[64][64]{};       // the whole line through two aligned squares
  uint64_t zPiece[2][6][64]{};
  uint64_t zCastling[16]{};
  uint64_t zEp[8]{};
  uint64_t zExtra[4]{};
  uint64_t zBlack = 0;

  Tables() {
    auto on = [](int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; };
    for (int s = 0; s < 64; ++s) {
      const int x = FileOf(s), y = RankOf(s);
      // A ray leaves out its own square and runs to the edge of the board: east from a1 it holds
      // b1 to h1.
      for (int d = 0; d < 8; ++d)
        for (int k = 1; on(x + k * DirX[d], y + k * DirY[d]); ++k) ray[d][s] |= Bit(SquareAt(x + k * DirX[d], y + k * DirY[d]));
      static constexpr int KnX[8] = {1, 2, 2, 1, -1, -2, -2, -1}, KnY[8] = {2, 1, -1, -2, -2, -1, 1, 2};
      for (int i = 0; i < 8; ++i) {
        if (on(x + KnX[i], y + KnY[i])) knight[s] |= Bit(SquareAt(x + KnX[i], y + KnY[i]));
        if (on(x + DirX[i], y + DirY[i])) king[s] |= Bit(SquareAt(x + DirX[i], y + DirY[i]));
      }
      // Indexed by the pawn's colour and square. Read the other way round, the squares a black
      // pawn on s attacks are those from which a white pawn attacks s; Attackers and the en
      // passant code use it like that.
      for (int dx : {-1, 1}) {
        if (on(x + dx, y + 1)) pawnAttack[0][s] |= Bit(SquareAt(x + dx, y + 1));
        if (on(x + dx, y - 1)) pawnAttack[1][s] |= Bit(SquareAt(x + dx, y - 1));
      }
    }
    for (int a = 0; a < 64; ++a)
      for (int d = 0; d < 8; ++d) {
        Bits r = ray[d][a];
        while (r) {
          const int b = PopLsb(r);
          // For a1 and d1, looking east: b1 to h1, without e1 to h1 and without d1 itself, leaves
          // b1 and c1.
          between[a][b] = ray[d][a] & ~ray[d][b] & ~Bit(b);
          // The whole line: both rays from a in this direction and its opposite, and a itself.
          static constexpr int Opp[8] = {1, 0, 3, 2, 7, 6, 5, 4};
          line[a][b] = ray[d][a] | ray[Opp[d]][a] | Bit(a);
        }
      }
    // A fixed generator, so keys are the same in every run.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    // The order of these loops decides which number each key gets. A table added in between, or a
    // changed size, shifts the numbers after it and so changes the keys of positions.
    for (auto& side : zPiece)
      for (auto& kind : side)
        for (uint64_t& z : kind) z = next();
    for (uint64_t& z : zCastling) z = next();
    // No rights, like no extra moves further down, adds nothing to the key. The numbers are still
    // drawn and then cleared, so the later ones keep their place.
    zCastling[0] = 0;
    for (uint64_t& z : zEp) z = next();
    for (uint64_t& z : zExtra) z = next();
    zExtra[0] = 0;
    zBlack = next();
  }
};

// Built on the first call, so a Position made while other globals are being initialised finds the
// tables ready.
const Tables& T() {
  static const Tables t;
  return t;
}

// Attacks along four directions from firstDir on: 0 for the rook's, 4 for the bishop's. The first
// blocker itself stays in the result, whichever side it belongs to, so callers mask out their own
// pieces. A rook on a1 with a piece on d1 starts from b1 to h1; the XOR with the ray from d1 takes
// away e1 to h1 and leaves b1, c1 and d1.
Bits SlideAttacks(int s, Bits occupied, int firstDir) {
  const Tables& t = T();
  Bits a = 0;
  for (int d = firstDir; d < firstDir + 4; ++d) {
    Bits r = t.ray[d][s];
    const Bits blockers = r & occupied;
    if (blockers) r ^= t.ray[d][DirUp[d] ? Lsb(blockers) : Msb(blockers)];
    a |= r;
  }
  return a;
}
Bits RookAttacks(int s, Bits occupied) { return SlideAttacks(s, occupied, 0); }
Bits BishopAttacks(int s, Bits occupied) { return SlideAttacks(s, occupied, 4); }

// Rights lost when a piece leaves or reaches a square (a king's or a rook's home).
constexpr uint8_t RightsKeptBy(int s) {
  switch (s) {
    case 0: return static_cast<uint8_t>(~WhiteQueenSide);
    case 4: return static_cast<uint8_t>(~(WhiteKingSide | WhiteQueenSide));
    case 7: return static_cast<uint8_t>(~WhiteKingSide);
    case 56: return static_cast<uint8_t>(~BlackQueenSide);
    case 60: return static_cast<uint8_t>(~(BlackKingSide | BlackQueenSide));
    case 63: return static_cast<uint8_t>(~BlackKingSide);
    default: return 0xFF;
  }
}

// Board codes are the kind plus one, negative for Black, which leaves 0 for an empty square.
int CodeOf(bool black, int kind) { return black ? -(kind + 1) : kind + 1; }

// The kind is an index into this string, so its letters must stay in the order of PieceType's
// values.
char LetterOf(int kind) { return "PRNBQK"[kind]; }

std::optional<int> KindOfLetter(char c) {
  switch (c) {
    case 'P': return P;
    case 'R': return R;
    case 'N': return N;
    case 'B': return B;
    case 'Q': return Q;
    case 'K': return K;
    default: return std::nullopt;
  }
}

bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankChar(char c) { return c >= '1' && c <= '8'; }

}  // namespace

std::string SquareName(Square s) {
  // "-" is also how FEN writes a missing en passant square, so Fen() can pass epSquare_ straight
  // in.
  if (s < 0 || s > 63) return "-";
  return {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))};
}

Square SquareOfName(std::string_view n) {
  if (n.size() != 2 || !IsFileChar(n[0]) || !IsRankChar(n[1])) return NoSquare;
  return SquareAt(n[0] - 'a', n[1] - '1');
}

bool MoveList::Contains(Move m) const {
  for (Move o : *this)
    if (o == m) return true;
  return false;
}

const char* StatusName(Status s) {
  switch (s) {
    case Status::Ongoing: return "ongoing";
    case Status::Checkmate: return "checkmate";
    case Status::Stalemate: return "stalemate";
    case Status::InsufficientMaterial: return "insufficient material";
    case Status::FiftyMoves: return "fifty-move rule";
    case Status::Repetition: return "threefold repetition";
  }
  return "";
}

// --- building ------------------------------------------------------------------------------------

Position::Position() { Recompute(); }

// Put brings the bitboards and key up to date by itself, but castling_ is set directly, so the key
// needs the last Recompute.
Position Position::Start() {
  Position p;
  static constexpr int Back[8] = {R, N, B, Q, K, B, N, R};
  for (int x = 0; x < 8; ++x) {
    p.Put(SquareAt(x, 0), static_cast<PieceCode>(CodeOf(false, Back[x])));
    p.Put(SquareAt(x, 1), W_PAWN);
    p.Put(SquareAt(x, 6), B_PAWN);
    p.Put(SquareAt(x, 7), static_cast<PieceCode>(CodeOf(true, Back[x])));
  }
  p.castling_ = WhiteKingSide | WhiteQueenSide | BlackKingSide | BlackQueenSide;
  p.Recompute();
  return p;
}

Position Position::Odds(int drop) {
  Position p = Start();
  // Drop: None, N, R, B, Q, QR, QRN, QRNB.
  static constexpr uint8_t Removed[8] = {0,
                                         1 << N,
                                         1 << R,
                                         1 << B,
                                         1 << Q,
                                         (1 << Q) | (1 << R),
                                         (1 << Q) | (1 << R) | (1 << N),
                                         (1 << Q) | (1 << R) | (1 << N) | (1 << B)};
  if (drop <= 0 || drop >= 8) return p;
  for (int x = 0; x < 8; ++x) {
    // Codes start at 1 and the mask's bits at 0, hence code - 1. A set bit removes both pieces of
    // that kind, so drop 2 takes away both rooks; no mask holds the king.
    const int code = p.At(SquareAt(x, 0));
    if (code > 0 && (Removed[drop] >> (code - 1) & 1)) p.Put(SquareAt(x, 0), NO_PIECE);
  }
  // A right without its rook would make Valid refuse this position when its FEN is read back.
  if (!p.At(0)) p.castling_ &= ~WhiteQueenSide;
  if (!p.At(7)) p.castling_ &= ~WhiteKingSide;
  p.Recompute();
  return p;
}

Position Position::Handicap(int handicap) {
  Position p = Start();
  // The field counts the moves White still has in a row: handicap 1 gives two, handicap 2 gives
  // three. Other values leave the normal start.
  if (handicap == 1 || handicap == 2) p.extraWhite_ = static_cast<int8_t>(handicap + 1);
  p.Recompute();
  return p;
}

Position Position::Setup(int drop, int handicap) {
  // The two don't combine: with a valid drop the handicap is ignored.
  if (drop > 0 && drop < 8) return Odds(drop);
  return Handicap(handicap);
}

// Overwrites what stood on the square. Castling rights and the en passant square are left alone,
// so a caller who edits the board must see to them.
void Position::Put(Square s, PieceCode code) {
  board_[s] = code;
  Recompute();
}
void Position::SetWhiteToMove(bool white) {
  white_ = white;
  Recompute();
}
void Position::SetCastlingRights(uint8_t rights) {
  castling_ = rights & 15;
  Recompute();
}
void Position::SetEnPassantSquare(Square s) {
  epSquare_ = static_cast<int8_t>(s >= 0 && s < 64 ? s : NoSquare);
  Recompute();
}
void Position::SetCounters(int halfmove, int fullmove) {
  // 30000 fits the int16_t field. The counters are not part of the key, so no Recompute follows.
  halfmove_ = static_cast<int16_t>(std::max(0, std::min(halfmove, 30000)));
  fullmove_ = std::max(1, fullmove);
}

void Position::SetExtraWhiteMoves(int moves) {
  // At most 3, since the key has four numbers for this count, 0 to 3.
  extraWhite_ = static_cast<int8_t>(std::max(0, std::min(moves, 3)));
  Recompute();
}

// The bitboards and the key from the board array.
void Position::Recompute() {
  // Rebuilds everything derived from board_ and the state fields. PlayInPlace keeps the same
  // values up to date step by step, so a new part of the key has to be added in both places.
  const Tables& t = T();
  for (auto& side : pieces_)
    for (Bits& b : side) b = 0;
  colour_[0] = colour_[1] = 0;
  key_ = 0;
  for (int s = 0; s < 64; ++s) {
    const int c = board_[s];
    if (!c) continue;
    // Code -3 gives black 1 and kind 2, the indices used in pieces_, colour_ and zPiece.
    const int black = c < 0, kind = (c < 0 ? -c : c) - 1;
    pieces_[black][kind] |= Bit(s);
    colour_[black] |= Bit(s);
    key_ ^= t.zPiece[black][kind][s];
  }
  occupied_ = colour_[0] | colour_[1];
  if (!white_) key_ ^= t.zBlack;
  key_ ^= t.zCastling[castling_ & 15];
  key_ ^= t.zExtra[extraWhite_ & 3];
  if (epSquare_ != NoSquare) {
    // Only a square a pawn of the side to move can reach makes the positions differ.
    const int us = white_ ? 0 : 1;
    // The other side's pawn attacks from the en passant square are the squares our pawns would
    // take from: for White to move and e6, these are d5 and f5. With no white pawn there the
    // position gets the same key as one without an en passant square, and the two count as a
    // repetition.
    if (t.pawnAttack[1 - us][epSquare_] & pieces_[us][P]) key_ ^= t.zEp[FileOf(epSquare_)];
  }
}

void Position::Remove(Square s) {
  const int c = board_[s];
  // PlayInPlace calls this on the target square of quiet moves too, so an empty square has to be a
  // no-op.
  if (!c) return;
  const int black = c < 0, kind = (c < 0 ? -c : c) - 1;
  pieces_[black][kind] &= ~Bit(s);
  colour_[black] &= ~Bit(s);
  occupied_ &= ~Bit(s);
  key_ ^= T().zPiece[black][kind][s];
  board_[s] = 0;
}

// The square must be empty and c not 0. A piece still standing there would stay behind in its
// bitboards and in the key.
void Position::Place(Square s, int c) {
  const int black = c < 0, kind = (c < 0 ? -c : c) - 1;
  pieces_[black][kind] |= Bit(s);
  colour_[black] |= Bit(s);
  occupied_ |= Bit(s);
  key_ ^= T().zPiece[black][kind][s];
  board_[s] = static_cast<int8_t>(c);
}

// The key comes first as a quick way to tell positions apart, and the fields then rule out a
// chance match. The move counters are compared too, so a repeated position is not equal in this
// sense; History compares keys instead.
bool operator==(const Position& a, const Position& b) {
  return a.key_ == b.key_ && std::equal(a.board_, a.board_ + 64, b.board_) && a.white_ == b.white_ &&
         a.castling_ == b.castling_ && a.epSquare_ == b.epSquare_ && a.extraWhite_ == b.extraWhite_ &&
         a.halfmove_ == b.halfmove_ && a.fullmove_ == b.fullmove_;
}

// --- attacks and generation ------------------------------------------------------------------------

Bits Position::Attackers(Square s, bool byWhite, Bits occupied) const {
  // Looks outward from s: a knight attacks s if it stands a knight's move away from it, and so on
  // for each kind. The occupied squares are a parameter, so callers can ask about a board on which
  // a piece has moved.
  const Tables& t = T();
  const int them = byWhite ? 0 : 1;
  const Bits* p = pieces_[them];
  return (t.pawnAttack[1 - them][s] & p[P]) | (t.knight[s] & p[N]) | (t.king[s] & p[K]) |
         (RookAttacks(s, occupied) & (p[R] | p[Q])) | (BishopAttacks(s, occupied) & (p[B] | p[Q]));
}

bool Position::InCheck() const {
  const int us = white_ ? 0 : 1;
  const Bits king = pieces_[us][K];
  // Without a king Lsb would give 64, past the end of the tables; such a board counts as not in
  // check.
  return king && Attackers(Lsb(king), !white_, occupied_);
}

// Legal moves of the side to move, written to `out`, or with Count just counted, in which case
// `out` isn't used and may be null. Checkers and pinned pieces are found first; then the targets
// of the other pieces are cut down with masks. The king's steps and en passant get tests of their
// own, because they change which lines are open.
template <bool Count>
uint64_t Position::Generate(MoveList* out) const {
  const Tables& t = T();
  const int us = white_ ? 0 : 1, them = 1 - us;
  const Bits own = colour_[us], enemy = colour_[them], occ = occupied_;
  // While White makes a handicap start's moves in a row, nothing can be taken.
  const bool noCaptures = white_ && extraWhite_ > 0;
  const Bits takeable = noCaptures ? 0 : enemy;
  uint64_t count = 0;
  auto add = [&](int from, int to, Move::Kind kind) {
    if constexpr (Count) ++count;
    else out->Add(Move(from, to, kind));
  };
  auto addTargets = [&](int from, Bits targets) {
    if constexpr (Count) {
      count += static_cast<uint64_t>(std::popcount(targets));
    } else {
      while (targets) out->Add(Move(from, PopLsb(targets)));
    }
  };

  const Bits kingBits = pieces_[us][K];
  // A board without our king has no checks or pins, and its pieces move freely.
  const int ksq = kingBits ? Lsb(kingBits) : -1;
  Bits checkers = 0, pinned = 0;
  if (ksq >= 0) {
    checkers = Attackers(ksq, !white_, occ);
    // Pins: enemy sliders on a line with the king behind exactly one piece of ours.
    const Bits rq = pieces_[them][R] | pieces_[them][Q], bq = pieces_[them][B] | pieces_[them][Q];
    // With enemy pieces alone as blockers the king looks through its own men. A slider seen this
    // way either gives check or has nothing but our pieces in between.
    Bits snipers = (RookAttacks(ksq, enemy) & rq) | (BishopAttacks(ksq, enemy) & bq);
    while (snipers) {
      const int s = PopLsb(snipers);
      const Bits between = t.between[ksq][s] & occ;
      // Exactly one bit, and ours: king e1, own rook e4 and enemy rook e8 leave e4, which is
      // pinned. Nothing in between means check instead, and two pieces of ours shield each other.
      if (between && !(between & (between - 1)) && (between & own)) pinned |= between;
    }
    // The king's own steps, onto squares no enemy piece reaches once the king has left its square.
    Bits steps = t.king[ksq] & ~own & ~(noCaptures ? enemy : 0);
    // With the king still on the board it would hide squares behind it: a rook on e8 checking a
    // king on e2 also covers e1.
    const Bits occNoKing = occ & ~kingBits;
    while (steps) {
      const int to = PopLsb(steps);
      if (!Attackers(to, !white_, occNoKing)) add(ksq, to, Move::Normal);
    }
  }
  if (checkers & (checkers - 1)) return count;  // double check: only the king moves

  // In single check another piece must take the checker or step in between: against a rook on e8
  // and a king on e1 that leaves e2 to e8. For a knight or pawn nothing lies between, so just its
  // own square remains.
  const Bits checkMask = checkers ? (t.between[ksq][Lsb(checkers)] | checkers) : ~Bits{0};
  // A pinned piece may still move along the line through its king, up to and including the capture
  // of the pinning piece.
  auto pinLine = [&](int from) { return (pinned & Bit(from)) ? t.line[ksq][from] : ~Bits{0}; };

  // Knights (a pinned knight never moves), bishops, rooks, queens.
  for (Bits b = pieces_[us][N] & ~pinned; b;) {
    const int from = PopLsb(b);
    // `enemy & ~takeable` is empty in normal play. In White's handicap row it holds the enemy
    // pieces and so takes captures out of the targets.
    addTargets(from, t.knight[from] & ~own & ~(enemy & ~takeable) & checkMask);
  }
  for (Bits b = pieces_[us][B] | pieces_[us][Q]; b;) {
    const int from = PopLsb(b);
    addTargets(from, BishopAttacks(from, occ) & ~own & ~(enemy & ~takeable) & checkMask & pinLine(from));
  }
  for (Bits b = pieces_[us][R] | pieces_[us][Q]; b;) {
    const int from = PopLsb(b);
    addTargets(from, RookAttacks(from, occ) & ~own & ~(enemy & ~takeable) & checkMask & pinLine(from));
  }

  // Pawns.
  const int up = white_ ? 8 : -8;
  const Bits lastRank = white_ ? Rank8 : Rank1;
  // A single step that lands on rank 3 for White, or rank 6 for Black, began on the pawn's home
  // rank, so this decides who may step twice.
  const Bits thirdRank = white_ ? (Rank1 << 16) : (Rank1 << 40);
  auto addPawn = [&](int from, int to, Move::Kind kind) {
    // A pawn reaching the last rank makes four moves, so the counting branch adds 4 to agree with
    // the list.
    if (Bit(to) & lastRank) {
      if constexpr (Count) {
        count += 4;
      } else {
        for (Move::Kind k : {Move::PromoteQueen, Move::PromoteRook, Move::PromoteBishop, Move::PromoteKnight})
          out->Add(Move(from, to, k));
      }
    } else {
      add(from, to, kind);
    }
  };
  const Bits empty = ~occ;
  for (Bits b = pieces_[us][P]; b;) {
    const int from = PopLsb(b);
    const Bits allowed = checkMask & pinLine(from);
    const int one = from + up;
    // Whether the first square is empty is tested apart from whether a pawn may stop there. In
    // check, a pawn on d2 may have to pass over d3, which doesn't help, to block on d4.
    if (Bit(one) & empty) {
      if (Bit(one) & allowed) addPawn(from, one, Move::Normal);
      const int two = one + up;
      if ((Bit(one) & thirdRank) && (Bit(two) & empty & allowed)) add(from, two, Move::DoubleStep);
    }
    Bits caps = t.pawnAttack[us][from] & takeable & allowed;
    while (caps) addPawn(from, PopLsb(caps), Move::Normal);
  }
  // En passant: the captured pawn and ours both leave the rank, so a rook or queen behind them
  // may then reach the king; that is tested on the board as it would be.
  if (epSquare_ != NoSquare && !noCaptures) {
    // For White and e6, ep is 44 and the victim stands on e5, 36; for Black the sign of `up` turns
    // this round.
    const int ep = epSquare_, victim = ep - up;
    if ((Bit(victim) & pieces_[them][P]) && !(Bit(ep) & occ)) {
      for (Bits b = t.pawnAttack[them][ep] & pieces_[us][P]; b;) {
        const int from = PopLsb(b);
        if (ksq >= 0) {
          // Take a king on a5, our pawn on b5, a black pawn just moved to c5 and a rook on h5. Two
          // pawns stand between, so the pin search finds nothing, yet after b5xc6 both are gone
          // and the rook hits the king.
          const Bits after = (occ & ~Bit(from) & ~Bit(victim)) | Bit(ep);
          const Bits rq = pieces_[them][R] | pieces_[them][Q], bq = pieces_[them][B] | pieces_[them][Q];
          if ((RookAttacks(ksq, after) & rq) || (BishopAttacks(ksq, after) & bq)) continue;
          // In check, the capture must take the checker (the double-stepped pawn) or block.
          if (checkers && !(checkers & Bit(victim)) && !(checkMask & Bit(ep))) continue;
        }
        add(from, ep, Move::EnPassant);
      }
    }
  }

  // Castling: not out of check, the squares between empty, none the king crosses or reaches attacked.
  if (!checkers && ksq >= 0) {
    const int home = white_ ? 4 : 60;
    const uint8_t kingSide = white_ ? WhiteKingSide : BlackKingSide, queenSide = white_ ? WhiteQueenSide : BlackQueenSide;
    const int rookCode = CodeOf(!white_, R);
    // The rook is looked for as well as the right, because SetCastlingRights and Put can leave a
    // right without one.
    if (ksq == home && (castling_ & kingSide) && board_[home + 3] == rookCode &&
        !(occ & (Bit(home + 1) | Bit(home + 2))) && !Attackers(home + 1, !white_, occ) &&
        !Attackers(home + 2, !white_, occ))
      add(home, home + 2, Move::Castling);
    // The b-file square, home - 3, must be empty for the rook to pass but may be attacked, since
    // the king doesn't cross it.
    if (ksq == home && (castling_ & queenSide) && board_[home - 4] == rookCode &&
        !(occ & (Bit(home - 1) | Bit(home - 2) | Bit(home - 3))) && !Attackers(home - 1, !white_, occ) &&
        !Attackers(home - 2, !white_, occ))
      add(home, home - 2, Move::Castling);
  }
  return count;
}

void Position::LegalMoves(MoveList& out) const {
  // The list is emptied first, so a caller can use one list again and again.
  out.Clear();
  Generate<false>(&out);
}

MoveList Position::LegalMoves() const {
  MoveList l;
  LegalMoves(l);
  return l;
}

bool Position::IsLegal(Move m) const { return LegalMoves().Contains(m); }

// Counts the legal moves without building a list, so asking costs a full generation and not a look
// for the first move.
bool Position::HasLegalMove() const { return Generate<true>(nullptr) > 0; }
bool Position::IsCheckmate() const { return InCheck() && !HasLegalMove(); }
bool Position::IsStalemate() const { return !InCheck() && !HasLegalMove(); }

bool Position::InsufficientMaterial() const {
  for (int side = 0; side < 2; ++side)
    if (pieces_[side][P] | pieces_[side][R] | pieces_[side][Q]) return false;
  const Bits knights = pieces_[0][N] | pieces_[1][N], bishops = pieces_[0][B] | pieces_[1][B];
  // Counted over both sides: bare kings or a single knight or bishop end the game here. Knight
  // against knight goes on to the last line and is not called insufficient.
  const int minors = std::popcount(knights | bishops);
  if (minors <= 1) return true;
  // Bishops only, all on one colour of square.
  return !knights && (!(bishops & LightSquares) || !(bishops & ~LightSquares));
}

Status Position::GetStatus() const {
  // Mate and stalemate come before the draws, so a mating move still wins when it also brings the
  // fifty-move count to its end. Repetition can't be seen from one position; History::GetStatus
  // adds it.
  if (!HasLegalMove()) return InCheck() ? Status::Checkmate : Status::Stalemate;
  if (InsufficientMaterial()) return Status::InsufficientMaterial;
  if (FiftyMoves()) return Status::FiftyMoves;
  return Status::Ongoing;
}

PieceType Position::Mover(Move m) const {
  // An empty starting square gives PieceType::Max.
  const int c = board_[m.From()];
  return c ? static_cast<PieceType>((c < 0 ? -c : c) - 1) : PieceType::Max;
}

bool Position::IsCapture(Move m) const { return m.IsEnPassant() || (board_[m.To()] != 0 && !m.IsCastling()); }

// --- playing ----------------------------------------------------------------------------------------

void Position::PlayInPlace(Move m) {
  // Expects a legal move and doesn't check it. Boards and key are changed in step with the move
  // and must end up as Recompute would make them, or History would miss repetitions.
  const Tables& t = T();
  const int from = m.From(), to = m.To();
  const int code = board_[from];
  // Read before the pieces move: Remove(to) below clears the square this looks at.
  const bool capture = board_[to] != 0 || m.IsEnPassant();
  const bool pawn = code == W_PAWN || code == B_PAWN;

  // The key's side, rights and en passant parts come off here and go back on below.
  key_ ^= t.zCastling[castling_];
  key_ ^= t.zExtra[extraWhite_ & 3];
  if (epSquare_ != NoSquare) {
    const int us = white_ ? 0 : 1;
    // Has to happen before a piece moves, since this part of the key depends on where our pawns
    // stand. Afterwards the test could come out differently and leave a stray number in the key.
    if (t.pawnAttack[1 - us][epSquare_] & pieces_[us][P]) key_ ^= t.zEp[FileOf(epSquare_)];
  }

  // The captured pawn is not on the target square: for White's e5xd6, to is 43 and the pawn stands
  // on d5, 35.
  if (m.IsEnPassant()) Remove(white_ ? to - 8 : to + 8);
  Remove(to);
  Remove(from);
  // white_ still names the mover here; the turn changes further down.
  Place(to, m.IsPromotion() ? CodeOf(!white_, static_cast<int>(m.Promotion())) : code);
  if (m.IsCastling()) {
    // King from 4 to 6 brings the rook from 7 to 5; from 4 to 2, from 0 to 3. Black's squares are
    // the same plus 56.
    const int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? from + 1 : from - 1;
    const int rook = board_[rookFrom];
    Remove(rookFrom);
    Place(rookTo, rook);
  }
  // Both squares count: a rook that leaves h1 loses White's right, and one captured on h8 loses
  // Black's. Rook h1 takes h8 clears both at once.
  castling_ &= RightsKeptBy(from) & RightsKeptBy(to);
  // The square halfway is the one passed over: e2 to e4 is 12 and 28, which gives 20, e3.
  epSquare_ = m.GetKind() == Move::DoubleStep ? static_cast<int8_t>((from + to) / 2) : static_cast<int8_t>(NoSquare);
  halfmove_ = capture || pawn ? 0 : static_cast<int16_t>(std::min(halfmove_ + 1, 30000));
  ++plies_;

  bool pass = true;
  // With two moves in a row, the first brings the count to 1: White stays on move, the move number
  // goes up and the en passant square is dropped, as Black gets no reply. The second brings it to
  // 0 and the turn passes as usual.
  if (white_ && extraWhite_ > 0) {
    --extraWhite_;
    // White moves again: Black's turn is skipped, and it counts in the move number.
    if (extraWhite_ > 0) pass = false, ++fullmove_, epSquare_ = NoSquare;
  }
  if (pass) {
    if (!white_) ++fullmove_;
    white_ = !white_;
    key_ ^= t.zBlack;
  }

  key_ ^= t.zCastling[castling_];
  key_ ^= t.zExtra[extraWhite_ & 3];
  // Now judged for the new side to move and with the pawns in their new places, just as Recompute
  // does.
  if (epSquare_ != NoSquare) {
    const int us = white_ ? 0 : 1;
    if (t.pawnAttack[1 - us][epSquare_] & pieces_[us][P]) key_ ^= t.zEp[FileOf(epSquare_)];
  }
}

Position Position::Play(Move m) const {
  Position next = *this;
  next.PlayInPlace(m);
  return next;
}

uint64_t Position::Perft(int depth) const {
  if (depth <= 0) return 1;
  // The last level is counted instead of played, which spares making a position for every leaf.
  // Depth 2 from the start plays 20 moves and adds up 20 counts of 20, giving 400.
  if (depth == 1) return Generate<true>(nullptr);
  MoveList moves;
  LegalMoves(moves);
  uint64_t nodes = 0;
  for (Move m : moves) nodes += Play(m).Perft(depth - 1);
  return nodes;
}

// --- FEN ----------------------------------------------------------------------------------------------

bool Position::Valid() const {
  for (int side = 0; side < 2; ++side) {
    const Bits* p = pieces_[side];
    // Exactly one king a side; the Lsb of the king's bitboard further down relies on it.
    if (std::popcount(p[K]) != 1) return false;
    // Every piece beyond the starting set is a promoted pawn.
    const int pawns = std::popcount(p[P]);
    // Two queens make one promoted pawn, so at most seven pawns may be left beside them; with
    // eight the sum is 9 and the position is refused.
    const int promoted = std::max(0, std::popcount(p[Q]) - 1) + std::max(0, std::popcount(p[R]) - 2) +
                         std::max(0, std::popcount(p[B]) - 2) + std::max(0, std::popcount(p[N]) - 2);
    if (pawns > 8 || pawns + promoted > 8) return false;
  }
  if ((pieces_[0][P] | pieces_[1][P]) & (Rank1 | Rank8)) return false;
  // The side that has just moved cannot be in check.
  const int them = white_ ? 1 : 0;
  if (Attackers(Lsb(pieces_[them][K]), white_, occupied_)) return false;
  // A right is accepted with king and rook at home and refused otherwise, which keeps the FEN in
  // line with what Generate needs for castling.
  if ((castling_ & (WhiteKingSide | WhiteQueenSide)) && board_[4] != W_KING) return false;
  if ((castling_ & (BlackKingSide | BlackQueenSide)) && board_[60] != B_KING) return false;
  if ((castling_ & WhiteKingSide) && board_[7] != W_ROOK) return false;
  if ((castling_ & WhiteQueenSide) && board_[0] != W_ROOK) return false;
  if ((castling_ & BlackKingSide) && board_[63] != B_ROOK) return false;
  if ((castling_ & BlackQueenSide) && board_[56] != B_ROOK) return false;
  if (epSquare_ != NoSquare) {
    // Behind a pawn of the side that just moved, on its fourth rank, with both squares it passed empty.
    const int rank = white_ ? 5 : 2, pawn = white_ ? epSquare_ - 8 : epSquare_ + 8, start = white_ ? epSquare_ + 8 : epSquare_ - 8;
    // With White to move and e6 as the square, a black pawn must stand on e5 (36), while e6 (44)
    // and the e7 it came from (52) are empty.
    if (RankOf(epSquare_) != rank || board_[pawn] != (white_ ? B_PAWN : W_PAWN) || board_[epSquare_] || board_[start])
      return false;
  }
  return true;
}

std::optional<Position> Position::FromFen(std::string_view fen) {
  std::vector<std::string_view> f;
  for (size_t i = 0; i < fen.size();) {
    while (i < fen.size() && std::isspace(static_cast<unsigned char>(fen[i]))) ++i;
    const size_t start = i;
    while (i < fen.size() && !std::isspace(static_cast<unsigned char>(fen[i]))) ++i;
    if (i > start) f.push_back(fen.substr(start, i - start));
  }
  // Four fields leave out the two counters, which then keep the values of a new Position.
  if (f.size() != 4 && f.size() != 6) return std::nullopt;
  // The board is filled in directly and not through Put, so bitboards and key don't match it until
  // the Recompute at the end. Valid reads the bitboards and must come after that.
  Position p;
  int x = 0, y = 7;
  for (char c : f[0]) {
    if (c == '/') {
      // A rank must add up to eight files before its "/", and after the lowest rank no further "/"
      // is taken.
      if (x != 8 || y == 0) return std::nullopt;
      x = 0, --y;
    } else if (c >= '1' && c <= '8') {
      x += c - '0';
      if (x > 8) return std::nullopt;
    } else {
      const auto kind = KindOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      if (!kind || x >= 8) return std::nullopt;
      p.board_[SquareAt(x++, y)] = static_cast<int8_t>(CodeOf(std::islower(static_cast<unsigned char>(c)) != 0, *kind));
    }
  }
  if (x != 8 || y != 0) return std::nullopt;
  if (f[1] != "w" && f[1] != "b") return std::nullopt;
  p.white_ = f[1] == "w";
  if (f[2] != "-") {
    for (char c : f[2]) {
      const uint8_t bit = c == 'K' ? WhiteKingSide : c == 'Q' ? WhiteQueenSide : c == 'k' ? BlackKingSide : c == 'q' ? BlackQueenSide : 0;
      // Letters may come in any order, but a second "K" is refused, as is a letter that names no
      // right.
      if (!bit || (p.castling_ & bit)) return std::nullopt;
      p.castling_ |= bit;
    }
  }
  if (f[3] != "-") {
    const Square s = SquareOfName(f[3]);
    if (s == NoSquare) return std::nullopt;
    p.epSquare_ = static_cast<int8_t>(s);
  }
  if (f.size() == 6) {
    auto number = [](std::string_view s) -> std::optional<int> {
      // Five digits at most, so v can't overflow; the halfmove count is then held to 30000 for its
      // smaller field.
      if (s.empty() || s.size() > 5) return std::nullopt;
      int v = 0;
      for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
      }
      return v;
    };
    const auto half = number(f[4]), full = number(f[5]);
    if (!half || !full) return std::nullopt;
    p.halfmove_ = static_cast<int16_t>(std::min(*half, 30000));
    p.fullmove_ = std::max(1, *full);
  }
  p.Recompute();
  if (!p.Valid()) return std::nullopt;
  return p;
}

// extraWhite_ has no place in a FEN, so a position written in the middle of a handicap row comes
// back as one with ordinary turns.
std::string Position::Fen() const {
  std::string s;
  for (int y = 7; y >= 0; --y) {
    int empty = 0;
    for (int x = 0; x < 8; ++x) {
      const int c = board_[SquareAt(x, y)];
      if (!c) {
        ++empty;
        continue;
      }
      // A run of empty squares is written when a piece or the end of the rank closes it: two empty
      // squares, a rook and five more give "2R5".
      if (empty) s += static_cast<char>('0' + empty), empty = 0;
      const char l = LetterOf((c < 0 ? -c : c) - 1);
      s += c < 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(l))) : l;
    }
    if (empty) s += static_cast<char>('0' + empty);
    if (y) s += '/';
  }
  s += white_ ? " w " : " b ";
  std::string rights;
  if (castling_ & WhiteKingSide) rights += 'K';
  if (castling_ & WhiteQueenSide) rights += 'Q';
  if (castling_ & BlackKingSide) rights += 'k';
  if (castling_ & BlackQueenSide) rights += 'q';
  s += rights.empty() ? "-" : rights;
  s += ' ' + SquareName(epSquare_);
  s += ' ' + std::to_string(halfmove_) + ' ' + std::to_string(fullmove_);
  return s;
}

// --- UCI and SAN ---------------------------------------------------------------------------------------

std::string Position::Uci(Move m) const {
  // Castling comes out as the king's own two-square move, "e1g1", because the rook isn't part of
  // the text.
  std::string s = SquareName(m.From()) + SquareName(m.To());
  if (m.IsPromotion()) s += static_cast<char>(std::tolower(static_cast<unsigned char>(LetterOf(static_cast<int>(m.Promotion())))));
  return s;
}

ReadMove Position::ReadUci(std::string_view text) const {
  ReadMove r;
  if (text.size() < 4 || text.size() > 5) {
    r.error = ReadError::Malformed;
    return r;
  }
  const Square from = SquareOfName(text.substr(0, 2)), to = SquareOfName(text.substr(2, 2));
  PieceType promotion = PieceType::Max;
  if (text.size() == 5) {
    // Either case is taken for the promotion letter, so "e7e8Q" reads like "e7e8q". Pawn and king
    // are refused as malformed.
    const auto k = KindOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(text[4]))));
    if (!k || *k == P || *k == K) {
      r.error = ReadError::Malformed;
      return r;
    }
    promotion = static_cast<PieceType>(*k);
  }
  if (from == NoSquare || to == NoSquare) {
    r.error = ReadError::Malformed;
    return r;
  }
  bool promotes = false;
  // The text is matched against the legal moves and the move found is returned, because it carries
  // the kind (castling, en passant, double step) that four characters don't tell.
  for (Move m : LegalMoves()) {
    if (m.From() != from || m.To() != to) continue;
    if (m.Promotion() == promotion) {
      r.move = m;
      return r;
    }
    // "e7e8" for a pawn finds the squares but no plain move, and is reported as a missing
    // promotion so the caller can ask for the piece.
    promotes |= m.IsPromotion() && promotion == PieceType::Max;
  }
  r.error = promotes ? ReadError::NeedsPromotion : ReadError::NoSuchMove;
  return r;
}

namespace {

// SAN without "+" or "#", given every legal move of the position.
std::string SanCore(const Position& p, Move m, const MoveList& legal) {
  if (m.IsCastling()) return m.To() > m.From() ? "O-O" : "O-O-O";
  const PieceType type = p.Mover(m);
  const bool capture = p.IsCapture(m);
  std::string s;
  if (type == PieceType::Pawn) {
    if (capture) {
      // A pawn's capture names its file even when no other pawn could take there, as in "exd5".
      s += static_cast<char>('a' + FileOf(m.From()));
      s += 'x';
    }
    s += SquareName(m.To());
    if (m.IsPromotion()) {
      s += '=';
      s += SanLetter(m.Promotion());
    }
    return s;
  }
  s += SanLetter(type);
  bool other = false, sameFile = false, sameRank = false;
  for (Move o : legal) {
    // Other pieces of the same kind that reach the same square make the origin necessary. The list
    // holds legal moves, so a pinned knight that can't go there doesn't add a letter.
    if (o.To() != m.To() || o.From() == m.From() || o.IsCastling() || p.Mover(o) != type) continue;
    other = true;
    sameFile |= FileOf(o.From()) == FileOf(m.From());
    sameRank |= RankOf(o.From()) == RankOf(m.From());
  }
  s += SanOrigin(FileOf(m.From()), RankOf(m.From()), other, sameFile, sameRank);
  if (capture) s += 'x';
  s += SquareName(m.To());
  return s;
}

}  // namespace

std::string Position::San(Move m) const {
  const MoveList legal = LegalMoves();
  std::string s = SanCore(*this, m, legal);
  // The mark needs the position after the move: "+" for check, "#" if there is also no legal
  // reply.
  const Position after = Play(m);
  // White's extra opening moves of a handicap keep the turn: no check is told there.
  if (after.white_ != white_ && after.InCheck()) s += after.HasLegalMove() ? "+" : "#";
  return s;
}

ReadMove Position::ReadSan(std::string_view text) const {
  ReadMove r;
  const std::optional<SanText> t = ParseSanText(text);
  if (!t) {
    r.error = ReadError::Malformed;
    return r;
  }
  const MoveList legal = LegalMoves();
  if (t->castling) {
    for (Move m : legal)
      if (m.IsCastling() && (m.To() < m.From()) == t->queenSide) r.move = m;
    if (!r.move) r.error = ReadError::NoSuchMove;
    return r;
  }
  const Square to = SquareAt(t->toX, t->toY);
  MoveList matches;
  bool promotionMissing = false;
  for (Move m : legal) {
    if (m.To() != to || Mover(m) != t->piece) continue;
    // A negative fromX or fromY means the text doesn't name that file or rank, so it filters
    // nothing.
    if ((t->fromX >= 0 && FileOf(m.From()) != t->fromX) || (t->fromY >= 0 && RankOf(m.From()) != t->fromY)) continue;
    // A king's two-square step is castling; written as a king move it is still understood.
    if (m.Promotion() != t->promotion) {
      // For "e8" with a pawn on e7 the four promotions fit in all but the piece; the flag turns
      // "no such move" into a request for it.
      if (t->promotion == PieceType::Max) promotionMissing = true;
      continue;
    }
    matches.Add(m);
  }
  if (matches.Size() == 1) {
    r.move = matches[0];
    return r;
  }
  if (matches.Size() > 1) {
    r.error = ReadError::Ambiguous;
    // More than one piece fits, so no move is chosen; the caller gets the SAN of each fitting move
    // to offer instead.
    for (Move m : matches) r.candidates.push_back(SanCore(*this, m, legal));
    return r;
  }
  r.error = promotionMissing ? ReadError::NeedsPromotion : ReadError::NoSuchMove;
  return r;
}

// --- History -------------------------------------------------------------------------------------------

History::History(const Position& start) { line_.push_back(start); }

// line_ holds one position more than moves_: line_[i + 1] is reached from line_[i] by moves_[i].
// An illegal move changes neither.
bool History::Play(Move m) {
  if (!Current().IsLegal(m)) return false;
  line_.push_back(Current().Play(m));
  moves_.push_back(m);
  return true;
}

bool History::Undo() {
  // The start position has no move of its own, so stopping here keeps line_ from running empty.
  if (moves_.empty()) return false;
  line_.pop_back();
  moves_.pop_back();
  return true;
}

int History::Occurrences() const {
  const Position& now = Current();
  int n = 0;
  // Only positions since the last capture or pawn move can repeat, every second half-move.
  const int back = std::min<int>(now.HalfmoveClock(), static_cast<int>(line_.size()) - 1);
  // Goes back from the current position, which counts itself, so the result is at least 1 and a
  // third occurrence gives 3. A FEN may start with a clock of 40; the length of line_ then limits
  // the way back. Keys include the side to move, so the same board with the other side to play
  // doesn't count.
  for (int i = static_cast<int>(line_.size()) - 1; i >= static_cast<int>(line_.size()) - 1 - back; --i)
    if (line_[i].Key() == now.Key()) ++n;
  return n;
}

Status History::GetStatus() const {
  const Status s = Current().GetStatus();
  // Mate, stalemate and insufficient material stand as they are. If both the fifty-move rule and
  // repetition apply, repetition is the one reported.
  if (s != Status::Ongoing && s != Status::FiftyMoves) return s;
  if (Occurrences() >= 3) return Status::Repetition;
  return s;
}

}  // namespace rules
