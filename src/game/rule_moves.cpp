/*
 * Turns the marker grid filled for one piece into a list of legal moves, looks record tokens up in
 * that list, and plays or counts its moves. LegalRuleMoves is the base: LegalMoveOfToken searches
 * its result, and Perft recurses over it through TryRuleMove, which restores the position after
 * each move. The caller's PieceManager does the work, so listing moves overwrites the markers on
 * its grid and leaves them cleared.
 */
#include "game/rule_moves.h"

#include "engine/cg_notation.h"

std::optional<UciMoveText> ParseUciMove(std::string_view t) {
  const std::optional<cgNotation::LongAlgebraic> m = cgNotation::ParseLongAlgebraic(t);
  if (!m) return std::nullopt;
  return UciMoveText{cgGlobal::FileOf(m->from), cgGlobal::RankOf(m->from), cgGlobal::FileOf(m->to),
                     cgGlobal::RankOf(m->to), m->promotion.value_or(PieceType::Max)};
}

std::vector<RuleMove> LegalRuleMoves(PieceManager& pm) {
  HypotheticalScope quiet(pm);
  std::vector<RuleMove> out;
  const std::vector<Piece*> pieces = pm.pieceList;
  for (Piece* p : pieces) {
    if (p->isDead || p->isPlayer != pm.whiteTurn) continue;
    pm.PieceMoveCheck(*p);
    for (int y = 0; y < MassSize; ++y)
      for (int x = 0; x < MassSize; ++x) {
        const MoveEffect& m = pm.moveEffectList[y][x];
        if (!m.active) continue;
        RuleMove r{p->x, p->y, x, y, m.enpassantPlace, m.castlingPlace && p->pieceType == PieceType::King,
                   PieceType::Max};
        // One marker on the last rank stands for four different moves, so each promotion piece
        // gets its own entry.
        if (p->pieceType == PieceType::Pawn && y == (p->isPlayer ? 7 : 0)) {
          for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
            r.promotion = t;
            out.push_back(r);
          }
        } else {
          out.push_back(r);
        }
      }
  }
  pm.ClearMoveEffect();
  return out;
}

std::optional<RuleMove> LegalMoveOfToken(PieceManager& pm, std::string_view token) {
  if (pm.gameSet) return std::nullopt;
  const PieceManager::KifuData d = pm.ConvertKifuData(token);
  if (d.failure) return std::nullopt;
  RuleMove want;
  if (d.castling) {
    const int row = pm.whiteTurn ? 0 : 7;
    want = {4, row, d.kingSide ? 6 : 2, row, false, true, PieceType::Max};
  } else {
    if (!d.posData.success || !d.moveData.success) return std::nullopt;
    want = {d.posData.x, d.posData.y, d.moveData.x, d.moveData.y, false, false,
            d.promotion ? d.promotionType : PieceType::Max};
  }
  // En passant is left out of the comparison because a token does not carry it; the returned move
  // has the flag from the grid.
  for (const RuleMove& m : LegalRuleMoves(pm))
    if (m.fromX == want.fromX && m.fromY == want.fromY && m.toX == want.toX && m.toY == want.toY &&
        m.promotion == want.promotion && m.castling == want.castling)
      return m;
  return std::nullopt;
}

void PlayRuleMove(PieceManager& pm, const RuleMove& move) {
  pm.StartPieceMove(move.fromX, move.fromY, move.toX, move.toY, move.enpassant, move.castling);
  if (pm.stopTurn) pm.PromotionSuccess(move.promotion == PieceType::Max ? PieceType::Queen : move.promotion);
}

uint64_t Perft(PieceManager& pm, int depth) {
  if (depth <= 0) return 1;
  HypotheticalScope quiet(pm);
  const std::vector<RuleMove> moves = LegalRuleMoves(pm);
  // The length of the list is already the leaf count, so the last half-move need not be played.
  if (depth == 1) return moves.size();
  uint64_t nodes = 0;
  for (const RuleMove& m : moves)
    nodes += TryRuleMove(pm, m, [depth](PieceManager& p) { return Perft(p, depth - 1); });
  return nodes;
}
