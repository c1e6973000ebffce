// The controller's own position in SAN and FEN: the legal moves, check and mate all come from
// the controller's rules (LegalRuleMoves and a hypothetical move), so what is typed never
// disagrees with what a touch may play, in a lesson as in a game.
#include "game/game_notation.h"

#include <algorithm>
#include <cctype>

#include "game/piece_manager.h"
#include "game/rule_moves.h"
#include "rules/san_text.h"

namespace {

PieceType MoverType(const PieceManager& pm, const RuleMove& m) {
  const Piece* p = pm.GetPieceFromXY(m.fromX, m.fromY);
  // An empty start square counts as a pawn, so callers need no null check.
  return p ? p->pieceType : PieceType::Pawn;
}

bool IsCapture(const PieceManager& pm, const RuleMove& m) {
  // En passant lands on an empty square, so the target lookup below would miss it.
  if (m.enpassant) return true;
  const Piece* target = pm.GetPieceFromXY(m.toX, m.toY);
  const Piece* mover = pm.GetPieceFromXY(m.fromX, m.fromY);
  return target && mover && target->isPlayer != mover->isPlayer;
}

// Both coordinates must be 0..7, counted from a1: (4, 3) gives "e4".
std::string Square(int x, int y) { return {static_cast<char>('a' + x), static_cast<char>('1' + y)}; }

// The SAN without "+" or "#", given every legal move of the position.
std::string SanCore(const PieceManager& pm, const RuleMove& m, const std::vector<RuleMove>& legal) {
  // File 6 is g, where the king lands on the king's side; any other castling is the long one.
  if (m.castling) return m.toX == 6 ? "O-O" : "O-O-O";
  const PieceType type = MoverType(pm, m);
  const bool capture = IsCapture(pm, m);
  std::string s;
  if (type == PieceType::Pawn) {
    // The start file is written for captures only ("exd5"). It is enough to tell pawns apart, as
    // two pawns of one side that can take on the same square stand on different files.
    if (capture) {
      s += static_cast<char>('a' + m.fromX);
      s += 'x';
    }
    s += Square(m.toX, m.toY);
    if (m.promotion != PieceType::Max) {
      s += '=';
      s += rules::SanLetter(m.promotion);
    }
    return s;
  }
  s += rules::SanLetter(type);
  bool other = false, sameFile = false, sameRank = false;
  // Looks for another piece of the same kind that can legally reach the same square. Knights on b1
  // and f3 that both reach d2 set `other` but neither same flag, the case SAN writes as "Nbd2". A
  // pinned twin is not in `legal` and adds nothing.
  for (const RuleMove& o : legal) {
    if (o.toX != m.toX || o.toY != m.toY || (o.fromX == m.fromX && o.fromY == m.fromY)) continue;
    if (o.castling || MoverType(pm, o) != type) continue;
    other = true;
    sameFile |= o.fromX == m.fromX;
    sameRank |= o.fromY == m.fromY;
  }
  s += rules::SanOrigin(m.fromX, m.fromY, other, sameFile, sameRank);
  if (capture) s += 'x';
  s += Square(m.toX, m.toY);
  return s;
}

// "+" or "#" for the move, found by playing it on the side.
std::string CheckSuffix(PieceManager& pm, const RuleMove& m) {
  // Read before the trial, because inside the callback whiteTurn is that of the position after the
  // move.
  const bool moverWhite = pm.whiteTurn;
  return TryRuleMove(pm, m, [moverWhite](const PieceManager& after) -> std::string {
    // White's extra opening moves of a handicap keep the turn: no check is told there.
    if (after.whiteTurn == moverWhite) return "";
    // Mate is asked before check, so a mate gets "#" alone.
    return after.isCheckmate ? "#" : after.isCheck ? "+" : "";
  });
}

}  // namespace

// `move` must belong to the position pm is in now: its kind and whether it captures are read from
// the pieces on the board before the move.
std::string WriteSan(PieceManager& pm, const RuleMove& move) {
  const std::vector<RuleMove> legal = LegalRuleMoves(pm);
  return SanCore(pm, move, legal) + CheckSuffix(pm, move);
}

SanRead ReadSan(PieceManager& pm, std::string_view text) {
  SanRead r;
  const std::optional<rules::SanText> t = rules::ParseSanText(text);
  if (!t) {
    r.error = SanRead::Error::Malformed;
    return r;
  }
  const std::vector<RuleMove> legal = LegalRuleMoves(pm);
  if (t->castling) {
    // The king's landing file tells the wings apart: c (2) for the queen's side, g (6) for the
    // king's side.
    const int toX = t->queenSide ? 2 : 6;
    for (const RuleMove& m : legal)
      if (m.castling && m.toX == toX) r.move = m;
    if (!r.move) r.error = SanRead::Error::NoSuchMove;
    return r;
  }
  std::vector<RuleMove> matches;
  bool promotionMissing = false;
  for (const RuleMove& m : legal) {
    if (m.toX != t->toX || m.toY != t->toY || MoverType(pm, m) != t->piece) continue;
    // A negative fromX or fromY means that part was not written and matches any start. "Nbd2"
    // fixes the file b, "N1d2" the rank.
    if ((t->fromX >= 0 && m.fromX != t->fromX) || (t->fromY >= 0 && m.fromY != t->fromY)) continue;
    // A king's two-square step is castling; written as a king move it is still understood.
    if (m.promotion != t->promotion) {
      // "e8" typed for a promoting pawn fits the squares but not the piece, so it is remembered
      // and reported as NeedsPromotion. "e4=Q" misses the other way round and ends as NoSuchMove.
      if (t->promotion == PieceType::Max) promotionMissing = true;
      continue;
    }
    matches.push_back(m);
  }
  if (matches.size() == 1) {
    r.move = matches.front();
    return r;
  }
  if (matches.size() > 1) {
    r.error = SanRead::Error::Ambiguous;
    // Each candidate is written with the full legal list, so the choices come out distinct: "Nd2"
    // offers "Nbd2" and "Nfd2".
    for (const RuleMove& m : matches) r.candidates.push_back(SanCore(pm, m, legal));
    return r;
  }
  r.error = promotionMissing ? SanRead::Error::NeedsPromotion : SanRead::Error::NoSuchMove;
  return r;
}

std::string FenOf(const PieceManager& pm) {
  // The move number counts a handicap's skipped Black turns, as the PGN's move numbers do.
  const int skippedTurns = pm.handiTurn > 0 ? std::min(pm.nante, pm.handiTurn - 1) : 0;
  std::string fen;
  // FEN lists rank 8 first, so y runs downwards while the files run from a to h.
  for (int y = 7; y >= 0; --y) {
    int empty = 0;
    for (int x = 0; x < MassSize; ++x) {
      const Piece* p = pm.GetPieceFromXY(x, y);
      if (!p) {
        ++empty;
        continue;
      }
      // The run of empty squares is written before the piece that ends it; a run that reaches the
      // h file is written after the loop.
      if (empty) fen += static_cast<char>('0' + empty), empty = 0;
      const char c = rules::SanLetter(p->pieceType);
      fen += p->isPlayer ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (y) fen += '/';
  }
  fen += pm.whiteTurn ? " w " : " b ";
  // No castling right is stored in pm: it is read from a king and rook standing at home with no
  // move counted. SetUpPosition sets moveCount to fit this test, and PositionOf repeats it, so the
  // three must change together.
  auto unmoved = [&](int x, int y, PieceType t, bool white) {
    const Piece* p = pm.GetPieceFromXY(x, y);
    return p && p->pieceType == t && p->isPlayer == white && p->moveCount <= 0;
  };
  std::string rights;
  if (unmoved(4, 0, PieceType::King, true)) {
    if (unmoved(7, 0, PieceType::Rook, true)) rights += 'K';
    if (unmoved(0, 0, PieceType::Rook, true)) rights += 'Q';
  }
  if (unmoved(4, 7, PieceType::King, false)) {
    if (unmoved(7, 7, PieceType::Rook, false)) rights += 'k';
    if (unmoved(0, 7, PieceType::Rook, false)) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  // The square behind a pawn that has just made its double step, when the other side is to move.
  const Piece* t = pm.enpassantTargetPiece;
  if (t && !t->isDead && t->isPlayer != pm.whiteTurn) {
    // After White's e2e4 the pawn is on (4, 3) and the square is e3; after Black's d7d5 it is d6.
    // Whether an enemy pawn can really take there is not checked here.
    fen += Square(t->x, t->y + (t->isPlayer ? -1 : 1));
  } else {
    fen += '-';
  }
  // With handiTurn 3, White's third move in a row gives nante 3 and 2 skipped turns: 5 plies, and
  // 5 / 2 + 1 = 3, with Black to answer move 3.
  const int plies = pm.nante + skippedTurns;
  fen += ' ' + std::to_string(pm.count50) + ' ' + std::to_string(plies / 2 + 1);
  return fen;
}


rules::Position PositionOf(const PieceManager& pm) {
  rules::Position p;
  for (const Piece* piece : pm.pieceList) {
    // Captured pieces stay in pieceList, so they must be left out or they would be put back on the
    // board.
    if (piece->isDead) continue;
    // The shift by one keeps 0 free for an empty square; White's codes are positive and Black's
    // negative. SetUpPosition undoes this.
    const int code = static_cast<int>(piece->pieceType) + 1;
    p.Put(rules::SquareAt(piece->x, piece->y), static_cast<PieceCode>(piece->isPlayer ? code : -code));
  }
  auto unmoved = [&](int x, int y, PieceType t, bool white) {
    const Piece* q = pm.GetPieceFromXY(x, y);
    return q && q->pieceType == t && q->isPlayer == white && q->moveCount <= 0;
  };
  uint8_t rights = 0;
  if (unmoved(4, 0, PieceType::King, true)) {
    if (unmoved(7, 0, PieceType::Rook, true)) rights |= rules::WhiteKingSide;
    if (unmoved(0, 0, PieceType::Rook, true)) rights |= rules::WhiteQueenSide;
  }
  if (unmoved(4, 7, PieceType::King, false)) {
    if (unmoved(7, 7, PieceType::Rook, false)) rights |= rules::BlackKingSide;
    if (unmoved(0, 7, PieceType::Rook, false)) rights |= rules::BlackQueenSide;
  }
  p.SetCastlingRights(rights);
  p.SetWhiteToMove(pm.whiteTurn);
  const Piece* t = pm.enpassantTargetPiece;
  // The same condition as in FenOf: the pawn counts only while its opponent is to move.
  if (t && !t->isDead && t->isPlayer != pm.whiteTurn) p.SetEnPassantSquare(rules::SquareAt(t->x, t->y + (t->isPlayer ? -1 : 1)));
  const int extra = pm.nante < pm.handiTurn ? pm.handiTurn - pm.nante : 0;
  const int skipped = pm.handiTurn > 0 ? std::min(pm.nante, pm.handiTurn - 1) : 0;
  p.SetCounters(pm.count50, (pm.nante + skipped) / 2 + 1);
  p.SetExtraWhiteMoves(extra);
  return p;
}

std::unique_ptr<cgBoard> EngineBoardOf(const rules::Position& p) {
  const uint8_t rights = p.CastlingRights();
  const rules::Square ep = p.EnPassantSquare();
  // A step of 8 is one rank. With White to move and the en passant square e6, the pawn that passed
  // is on e5 (ep - 8) and started from e7 (ep + 8).
  const rules::Square passed = ep == rules::NoSquare ? rules::NoSquare : ep + (p.WhiteToMove() ? -8 : 8);
  const rules::Square started = ep == rules::NoSquare ? rules::NoSquare : ep + (p.WhiteToMove() ? 8 : -8);
  cgBoard::Squares squares{};
  for (int s = 0; s < 64; ++s)
    if (const int code = p.At(s)) squares[AIIndexOf(rules::FileOf(s), rules::RankOf(s))] = static_cast<int8_t>(code);
  // The rights as its counters; an en passant chance as the double step on its stack, which is
  // where it reads one from.
  cgBoard::Squares before = squares;
  if (passed != rules::NoSquare) {
    const int px = rules::FileOf(passed), py = rules::RankOf(passed), sy = rules::RankOf(started);
    // Takes the double step back by exchanging the pawn with its start square, so that the board
    // begins one half-move earlier and can play the step itself below.
    std::swap(before[AIIndexOf(px, py)], before[AIIndexOf(px, sy)]);
  }
  auto board = std::make_unique<cgBoard>(before);
  cgBoard& b = *board;
  // A counter of 0 means unmoved. The king counts as unmoved if either right is left, and each
  // rook answers for its own wing: with only White's king side right, the king and h rook get 0
  // and the a rook 1.
  b._whiteKingMoves = rights & (rules::WhiteKingSide | rules::WhiteQueenSide) ? 0 : 1;
  b._whiteHRookMoves = rights & rules::WhiteKingSide ? 0 : 1;
  b._whiteARookMoves = rights & rules::WhiteQueenSide ? 0 : 1;
  b._blackKingMoves = rights & (rules::BlackKingSide | rules::BlackQueenSide) ? 0 : 1;
  b._blackHRookMoves = rights & rules::BlackKingSide ? 0 : 1;
  b._blackARookMoves = rights & rules::BlackQueenSide ? 0 : 1;
  b.handiTurn = 0;
  if (passed != rules::NoSquare) {
    // The side that made the double step has to be on turn while it is replayed.
    b._whiteTurnToMove = !p.WhiteToMove();
    const int px = rules::FileOf(passed);
    b.move(cgSimpleMove(AIIndexOf(px, rules::RankOf(started)), AIIndexOf(px, rules::RankOf(passed))));
  }
  // Set outright, so the turn is right whether or not a double step was replayed.
  b._whiteTurnToMove = p.WhiteToMove();
  return board;
}

bool SetUpPosition(PieceManager& pm, const rules::Position& p) {
  // Pieces are counted before anything is touched, so a refused position leaves pm as it was.
  int pieces = 0;
  for (int s = 0; s < 64; ++s) pieces += p.At(s) != NO_PIECE;
  if (pieces > static_cast<int>(pm.pieceList.size()) || p.ExtraWhiteMoves() > 0) return false;

  const uint8_t rights = p.CastlingRights();
  const rules::Square ep = p.EnPassantSquare();
  // The pawn that has just made its double step, and where it came from.
  const rules::Square passed = ep == rules::NoSquare ? rules::NoSquare : ep + (p.WhiteToMove() ? -8 : 8);
  // Cleared first because the piece it points to is about to be reused for another square.
  pm.enpassantTargetPiece = nullptr;
  size_t next = 0;
  for (int s = 0; s < 64; ++s) {
    const int code = p.At(s);
    if (!code) continue;
    const int x = rules::FileOf(s), y = rules::RankOf(s);
    const bool white = code > 0;
    const auto type = static_cast<PieceType>((white ? code : -code) - 1);
    // Pieces are handed out in square order whatever they were before, so one object may change
    // both kind and side.
    Piece& piece = *pm.pieceList[next++];
    if (piece.isDead) piece.ChangeIsDead(false);
    pm.ChangeModel(piece, type, white, x, y);
    piece.isPawn = type == PieceType::Pawn;
    const int home = white ? 0 : 7;
    const uint8_t kingSide = white ? rules::WhiteKingSide : rules::BlackKingSide;
    const uint8_t queenSide = white ? rules::WhiteQueenSide : rules::BlackQueenSide;
    switch (type) {
      // Only a pawn on its own second rank counts as unmoved; elsewhere it gets 1.
      case PieceType::Pawn: piece.moveCount = y == (white ? 1 : 6) ? 0 : 1; break;
      case PieceType::King: piece.moveCount = x == 4 && y == home && (rights & (kingSide | queenSide)) ? 0 : 1; break;
      case PieceType::Rook:
        // A rook at home without its right still gets 1, which is how a lost right survives in the
        // pieces and is read back by FenOf and PositionOf.
        piece.moveCount = y == home && ((x == 7 && (rights & kingSide)) || (x == 0 && (rights & queenSide))) ? 0 : 1;
        break;
      default: piece.moveCount = 1; break;
    }
    if (s == passed) pm.enpassantTargetPiece = &piece;
  }
  for (size_t i = next; i < pm.pieceList.size(); ++i)
    if (!pm.pieceList[i]->isDead) pm.pieceList[i]->ChangeIsDead(true);
  // Rebuilt because pieces may have changed sides. The captured ones go in as well, under the side
  // they last had.
  pm.piecePlayerList.clear();
  pm.pieceEnemyList.clear();
  for (Piece* piece : pm.pieceList) (piece->isPlayer ? pm.piecePlayerList : pm.pieceEnemyList).push_back(piece);

  // The engine's board must match the pieces, since VerifiedAIMove tests answers against it.
  pm.abstractBoard = EngineBoardOf(p);

  pm.handiTurn = 0;
  pm.whiteTurn = p.WhiteToMove();
  pm.count50 = p.HalfmoveClock();
  pm.count50Reached = false;
  // The position's own move number is not kept: FenOf starts from 1 again.
  pm.nante = 0;
  pm.kifu.clear(), pm.kifuAll.clear(), pm.c50.clear(), pm.c50All.clear();
  pm.gameSet = pm.isCheckmate = pm.isStalemate = pm.isPowerLack = pm.isThreefoldRepetition = pm.isResign = false;
  // Done last, once the pieces, the turn and the engine board all describe the new position.
  pm.CreateMoveCheckList(nullptr);
  pm.isCheck = pm.CheckKingCheck(pm.whiteTurn);
  return true;
}
