#include "game/rule_moves.h"

namespace {

char PromotionLetter(PieceType t) {
  switch (t) {
    case PieceType::Queen: return 'q';
    case PieceType::Rook: return 'r';
    case PieceType::Bishop: return 'b';
    case PieceType::Knight: return 'n';
    default: return 0;
  }
}

}  // namespace

std::string RuleMove::Uci() const {
  std::string s{static_cast<char>('a' + fromX), static_cast<char>('1' + fromY), static_cast<char>('a' + toX),
                static_cast<char>('1' + toY)};
  if (const char c = PromotionLetter(promotion)) s += c;
  return s;
}

std::optional<UciMoveText> ParseUciMove(std::string_view t) {
  if (t.size() != 4 && t.size() != 5) return std::nullopt;
  auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; };
  auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '1' : -1; };
  UciMoveText m{file(t[0]), rank(t[1]), file(t[2]), rank(t[3]), PieceType::Max};
  if (m.fromX < 0 || m.fromY < 0 || m.toX < 0 || m.toY < 0) return std::nullopt;
  if (t.size() == 5) {
    switch (t[4]) {
      case 'q': m.promotion = PieceType::Queen; break;
      case 'r': m.promotion = PieceType::Rook; break;
      case 'b': m.promotion = PieceType::Bishop; break;
      case 'n': m.promotion = PieceType::Knight; break;
      default: return std::nullopt;
    }
  }
  return m;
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
  if (depth == 1) return moves.size();
  uint64_t nodes = 0;
  for (const RuleMove& m : moves)
    nodes += TryRuleMove(pm, m, [depth](PieceManager& p) { return Perft(p, depth - 1); });
  return nodes;
}
