// The game record: writing each half-move, and reading a token back.

#include "game/piece_manager.h"
#include "platform/charconv.h"
#include "platform/log.h"

// Appends one token to kifu and one number to c50. An ordinary token is letter, file and rank of
// the origin, then the same for the destination, then the captured piece if there is one. Ranks
// are y + 1, so y = 0 is written as 1.
void PieceManager::AddKifu(const Piece* movePiece, const Piece* deadPiece, int fromX, int fromY, int toX, int toY,
                           bool castlingMove, bool kingSideMove, int counter50) {
  if (!kifu.empty()) kifu += SplitTurnChar;
  std::string token;
  if (castlingMove) {
    token = kingSideMove ? CastlingKingSideString : CastlingQueenSideString;
  } else {
    const std::string letter = GetPieceTypeString(movePiece->pieceType);
    token = letter + WidthName[static_cast<size_t>(fromX)] + std::to_string(fromY + 1) + SplitPosChar + letter +
            WidthName[static_cast<size_t>(toX)] + std::to_string(toY + 1);
    if (deadPiece) {
      token += SplitPosChar;
      // The captured piece's own square is written, since in en passant it differs from the
      // destination.
      token += GetPieceTypeString(deadPiece->pieceType) + WidthName[static_cast<size_t>(deadPiece->x)] +
               std::to_string(deadPiece->y + 1);
    }
  }
  kifu += token;
  kifuAll = kifu;
  // The first entry gets a leading 0 for the starting position. Counters 0 and then 1 give "0 0
  // 1", so number n, counted from zero, belongs to the position after n half-moves.
  c50 += c50.empty() ? "0 " : " ";
  c50 += std::to_string(counter50);
  c50All = c50;
}

// Extends the last token, so AddKifu must already have written the pawn's move. Trailing blanks go
// first, or the mark would stand apart from its token.
void PieceManager::AddKifuPromotion(PieceType pieceType) {
  while (!kifu.empty() && kifu.back() == ' ') kifu.pop_back();
  kifu += PromotionChar;
  kifu += GetPieceTypeString(pieceType);
  kifuAll = kifu;
}

// A type outside the list gives an empty string instead of reading past the end.
std::string PieceManager::GetPieceTypeString(PieceType pieceType) const {
  const auto i = static_cast<size_t>(pieceType);
  return i < PieceTypeStringList.size() ? PieceTypeStringList[i] : std::string();
}

// An unknown letter reads as Pawn, so the result alone does not prove that the letter was valid.
PieceType PieceManager::GetPieceTypeFromString(std::string_view s) const {
  for (size_t i = 0; i < PieceTypeStringList.size(); ++i)
    if (PieceTypeStringList[i] == s) return static_cast<PieceType>(i);
  return PieceType::Pawn;
}

int PieceManager::GetXFromString(std::string_view s) const {
  for (size_t i = 0; i < WidthName.size(); ++i)
    if (WidthName[i] == s) return static_cast<int>(i);
  return 0;
}

// Turns the written rank back into y: "1" gives 0, "8" gives 7, and text that is not a whole
// number gives -1.
int PieceManager::GetYFromString(std::string_view s) {
  const std::optional<int> rank = platform::WholeNumber<int>(s);
  return rank ? *rank - 1 : -1;
}

// Reads just the first three characters: letter, file, rank. A promotion mark and letter after
// them are therefore ignored here and left to ConvertKifuData. success stays unset for a short
// field or a rank outside 1 to 8.
PieceManager::KifuData::Data PieceManager::ConvertKifuDataData(std::string_view posString) const {
  KifuData::Data d;
  if (posString.size() < 3) return d;
  d.pieceType = GetPieceTypeFromString(posString.substr(0, 1));
  d.x = GetXFromString(posString.substr(1, 1));
  const char rank = posString[2];
  if (rank < '1' || rank > '8') {
    // The writer never puts anything else here; a damaged field is not read as a square.
    platform::Log("棋譜の段が読めません: {}", posString);
    return d;
  }
  d.y = GetYFromString(posString.substr(2, 1));
  d.success = true;
  return d;
}

// The reverse of AddKifu and AddKifuPromotion. An empty token sets failure; a damaged square shows
// only in the success value of its own field.
PieceManager::KifuData PieceManager::ConvertKifuData(std::string_view kifuString) const {
  KifuData data;
  if (kifuString.empty()) {
    data.failure = true;
    return data;
  }
  std::vector<std::string_view> parts;
  std::string_view rest = kifuString;
  for (;;) {
    const size_t p = rest.find(SplitPosChar);
    // At the last field p is npos and substr takes all that remains, so that field is stored
    // before the loop ends.
    parts.push_back(rest.substr(0, p));
    if (p == std::string_view::npos) break;
    rest.remove_prefix(p + 1);
  }
  // A token without a separator is taken as castling, and as queen side unless it equals the
  // king-side string.
  if (parts.size() == 1) {
    data.castling = true;
    data.kingSide = parts[0] == CastlingKingSideString;
    return data;
  }
  data.posData = ConvertKifuDataData(parts[0]);
  data.moveData = ConvertKifuDataData(parts[1]);
  if (parts.size() >= 3) data.enemyData = ConvertKifuDataData(parts[2]);
  // The mark is the last character but one and the new piece's letter the last, whether they
  // follow the destination or a captured piece's square.
  if (kifuString.size() > 1 && kifuString[kifuString.size() - 2] == PromotionChar) {
    data.promotion = true;
    data.promotionType = GetPieceTypeFromString(kifuString.substr(kifuString.size() - 1));
  }
  return data;
}

// Compares origin and destination only; the captured piece and the promotion choice do not count.
bool PieceManager::CheckKifuDataSame(const KifuData& data1, const KifuData& data2) {
  return data1.posData == data2.posData && data1.moveData == data2.moveData;
}
