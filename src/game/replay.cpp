// Moving the board back and forth along the game record: replay of a saved slot, the take-back
// of a live game, and the developer tool that captures puzzle boards from recorded games.
#include "game/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "game/piece_manager.h"
#include "platform/charconv.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/split.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"

namespace {

std::vector<std::string> SplitOn(const std::string& text, char sep) {
  const std::vector<std::string_view> parts = platform::Split(text, sep);
  return {parts.begin(), parts.end()};
}

std::vector<std::string> SplitTurns(const std::string& text) { return SplitOn(text, PieceManager::SplitTurnChar); }

void TrimEnd(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

void TrimStart(std::string& s) { s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' ')); }

// Entries of a counter record ("0 1 9 10"); "" has none.
size_t CountEntries(const std::string& c) { return c.empty() ? 0 : SplitTurns(c).size(); }

class GameReplayHooks final : public ReplayHooks {
 public:
  void InitKifu(PieceManager& pm) override { pm.InitKifu(); }
  void UpdateKifuPlay(PieceManager& pm) override { pm.UpdateKifuPlay(); }
  void UpdatePrevTwo(PieceManager& pm) override { pm.UpdatePrevTwo(); }
};

}  // namespace

std::unique_ptr<ReplayHooks> MakeReplayHooks() { return std::make_unique<GameReplayHooks>(); }

bool PieceManager::PrepareReplay(int slot) {
  if (!KifuSlots::KifuLoad(slot)) return false;
  // A lesson chosen earlier must not take over the board the replay needs.
  SetBeginner(::BeginnerType::None);
  LoadKifuNo = slot;
  return true;
}

void PieceManager::InitKifu() {
  if (!IsLoadKifu()) return;
  kifuAll = SaveData::UserKifuLoad(LoadKifuNo);
  taikyokuLog = TaikyokuLogData::FromString(SaveData::UserLogLoad(LoadKifuNo));
  if (!taikyokuLog) platform::Log("保存{}番の対局ログが読めません", LoadKifuNo);
  kifuPlayObjectActive = true;
  liveControlsActive = false;
  footerButtonsActive = false;
}

void PieceManager::UpdateKifuPlay() {
  if (!IsLoadKifu() || !taikyokuLog) return;
  kifuTurnText = std::to_string(nante) + " / " + std::to_string(taikyokuLog->nante);
}

void PieceManager::PrevFromKifu() {
  if (AnimationNow()) return;
  const std::string turn = SplitTurns(kifu).back();
  --nante;
  if (!RestoreTurn(turn, true)) {
    ++nante;
    return;
  }
  kifu.erase(kifu.size() - turn.size());
  TrimEnd(kifu);
  if (!c50.empty() && !c50All.empty() && CountEntries(c50) >= 2) {
    std::vector<std::string> entries = SplitTurns(c50);
    count50 = platform::WholeNumber<int>(entries[entries.size() - 2]).value_or(0);
    c50.erase(c50.size() - entries.back().size());
    TrimEnd(c50);
  }
  CheckThreefoldRepetition();
  KeepGame();
}

void PieceManager::NextFromKifu() {
  if (AnimationNow()) return;
  const std::vector<std::string> all = SplitTurns(kifuAll);
  const size_t index = kifu.empty() ? 0 : SplitTurns(kifu).size();
  if (index >= all.size() || kifuAll.empty()) return;
  const std::string token = all[index];
  ++nante;
  if (!RestoreTurn(token, false)) {
    --nante;
    return;
  }
  kifu += " " + token;
  TrimStart(kifu);
  const size_t have = CountEntries(c50);
  if (!c50.empty() && !c50All.empty() && have < CountEntries(c50All)) {
    const std::string entry = SplitTurns(c50All)[have];
    count50 = platform::WholeNumber<int>(entry).value_or(0);
    c50 += " " + entry;
    TrimStart(c50);
  }
  CheckThreefoldRepetition();
}

void PieceManager::ResetFromKifu() {
  if (AnimationNow() || !taikyokuLog) return;
  const bool anime = ChessAnime();
  SetChessAnime(false);
  for (int i = 0, n = nante; i < n; ++i) PrevFromKifu();
  SetChessAnime(anime);
}

void PieceManager::EndFromKifu() {
  if (AnimationNow() || !taikyokuLog) return;
  const bool anime = ChessAnime();
  SetChessAnime(false);
  // The log's move count is only what was stored: stop where the record itself ends or breaks.
  for (int i = 0, n = taikyokuLog->nante - nante; i < n; ++i) {
    const int before = nante;
    NextFromKifu();
    if (nante == before) break;
  }
  SetChessAnime(anime);
}

std::optional<std::array<int, 4>> PieceManager::PreviousMoveSquares(bool moverWhite) const {
  std::vector<std::string> parts = SplitOn(kifu, SplitTurnChar);
  std::erase(parts, std::string());
  if (parts.size() < 2) return std::nullopt;
  const KifuData data = ConvertKifuData(parts[parts.size() - 2]);
  if (data.failure) return std::nullopt;
  if (data.castling) {
    const int row = moverWhite ? 0 : 7;
    return std::array<int, 4>{4, row, data.kingSide ? 6 : 2, row};
  }
  if (!data.posData.success || !data.moveData.success) return std::nullopt;
  return std::array<int, 4>{data.posData.x, data.posData.y, data.moveData.x, data.moveData.y};
}

namespace {

// The king's and rook's squares of a castling on the mover's back rank.
struct CastlingSquares {
  int row, kingX, rookHome, rookTo;
  CastlingSquares(bool kingSide, bool moverWhite)
      : row(moverWhite ? 0 : 7), kingX(kingSide ? 6 : 2), rookHome(kingSide ? 7 : 0), rookTo(kingSide ? 5 : 3) {}
};

}  // namespace

bool PieceManager::RestoreTurn(const std::string& turn, bool prev) {
  return prev ? RestoreTurnBack(turn) : RestoreTurnForward(turn);
}

Piece* PieceManager::CapturedOfKifu(const KifuData& data, const std::string& turn, bool dead, bool moverWhite) const {
  if (!data.enemyData.success) return nullptr;
  Piece* enemyPiece =
      GetDeadPieceFromXYAndType(data.enemyData.x, data.enemyData.y, data.enemyData.pieceType, dead, !moverWhite);
  if (!enemyPiece) platform::Log("棋譜の取った駒が見つかりません: {}", turn);
  return enemyPiece;
}

bool PieceManager::RestoreTurnForward(const std::string& turn) {
  const KifuData data = ConvertKifuData(turn);
  if (data.failure) return false;
  const bool moverWhite = whiteTurn;
  const bool anime = ChessAnime() && !hypothetical;

  if (data.castling) {
    const CastlingSquares c(data.kingSide, moverWhite);
    Piece* king = GetPieceFromXY(4, c.row);
    Piece* rook = GetPieceFromXY(c.rookHome, c.row);
    if (!king || !rook) {
      // A damaged record: refuse the step rather than move half a castling.
      platform::Log("棋譜の駒が見つかりません: {}", turn);
      return false;
    }
    if (!CastlingPlayable(*king, *rook, moverWhite)) {
      platform::Log("棋譜のキャスリングが指せません: {}", turn);
      return false;
    }
    simpleMoveWork = cgSimpleMove::Null();
    RestoreEnpassant(false);
    simpleMoveWork = ConvertCgSimpleMove(data, moverWhite);
    MovePiece(*king, c.kingX, c.row, nullptr, nullptr, false);
    castlingRook = rook;
    MovePiece(*rook, c.rookTo, c.row, [this, anime] { if (anime) KifuTurnChange(false, PieceType::Pawn); }, nullptr,
              false);
    if (!anime) TurnChange(data.promotionType, false, true);
    return true;
  }

  if (!data.posData.success || !data.moveData.success || !GetPieceFromXY(data.posData.x, data.posData.y)) {
    platform::Log("棋譜の駒が見つかりません: {}", turn);
    return false;
  }
  Piece* enemyPiece = CapturedOfKifu(data, turn, false, moverWhite);
  if (!StepPlayable(data, enemyPiece, moverWhite)) {
    platform::Log("棋譜の手が盤に合いません: {}", turn);
    return false;
  }
  simpleMoveWork = cgSimpleMove::Null();
  RestoreEnpassant(false);
  const uint8_t from = GetAIIndex(data.posData.x, data.posData.y), to = GetAIIndex(data.moveData.x, data.moveData.y);
  if (enemyPiece && (enemyPiece->x != data.moveData.x || enemyPiece->y != data.moveData.y))
    simpleMoveWork = cgEnPassantMove(from, to, 0, GetAIIndex(enemyPiece->x, enemyPiece->y));
  else
    simpleMoveWork = cgSimpleMove(from, to);
  const PieceType promotionType = data.promotionType;
  MoveFromKifu(data, enemyPiece, false, [this, promotionType] { KifuTurnChange(false, promotionType); });
  if (!anime) TurnChange(data.promotionType, false, true);
  return true;
}

bool PieceManager::RestoreTurnBack(const std::string& turn) {
  const KifuData data = ConvertKifuData(turn);
  if (data.failure) return false;
  // The side that made the half-move. White's opening moves of a handicap game do not pass the
  // turn, so there the mover is White whatever side is to move.
  bool moverWhite = !whiteTurn;
  if (handiTurn > 0 && nante + 1 <= handiTurn) moverWhite = true;
  backStepHighlight = PreviousMoveSquares(!moverWhite || (handiTurn > 0 && nante <= handiTurn));
  const bool anime = ChessAnime() && !hypothetical;
  const bool humanTakeBack = moverWhite == White();

  if (data.castling) {
    const CastlingSquares c(data.kingSide, moverWhite);
    Piece* king = GetPieceFromXY(c.kingX, c.row);
    Piece* rook = GetPieceFromXY(c.rookTo, c.row);
    if (!king || !rook) {
      platform::Log("棋譜の駒が見つかりません: {}", turn);
      return false;
    }
    if (humanTakeBack) AddTempSpecialMove(SpecialMove::Castling, true, -1);
    MovePiece(*king, 4, c.row, nullptr, nullptr, true);
    castlingRook = rook;
    MovePiece(*rook, c.rookHome, c.row, [this, anime] { if (anime) KifuTurnChange(true, PieceType::Pawn); }, nullptr,
              true);
    RestoreEnpassant(true);
    if (!anime) TurnChange(data.promotionType, true, true);
    return true;
  }

  if (!data.posData.success || !data.moveData.success || !GetPieceFromXY(data.moveData.x, data.moveData.y)) {
    platform::Log("棋譜の駒が見つかりません: {}", turn);
    return false;
  }
  Piece* enemyPiece = CapturedOfKifu(data, turn, true, moverWhite);
  if (humanTakeBack && enemyPiece && enemyPiece->pieceType == PieceType::Pawn &&
      data.moveData.pieceType == PieceType::Pawn && data.posData.y == enemyPiece->y)
    AddTempSpecialMove(SpecialMove::Enpassant, true, -1);
  const PieceType promotionType = data.promotionType;
  MoveFromKifu(data, enemyPiece, true, [this, promotionType] { KifuTurnChange(true, promotionType); });
  // After the step has revived what it took: the double-stepped pawn may be the one this
  // half-move captured.
  RestoreEnpassant(true);
  if (!anime) TurnChange(data.promotionType, true, true);
  return true;
}

// A damaged record may name a castling whose king or rook is not at home, or whose path is
// blocked; played, two pieces would share a square and the step back would move the wrong one.
bool PieceManager::CastlingPlayable(const Piece& king, const Piece& rook, bool moverWhite) const {
  if (king.pieceType != PieceType::King || rook.pieceType != PieceType::Rook) return false;
  if (king.isPlayer != moverWhite || rook.isPlayer != moverWhite) return false;
  const int from = std::min(king.x, rook.x), to = std::max(king.x, rook.x);
  for (int x = from + 1; x < to; ++x)
    if (GetPieceFromXY(x, king.y)) return false;
  return true;
}

// A forward step of a damaged record that moves a piece of the other side, takes the piece that
// moves, lands on a piece it does not take, or promotes what is no pawn reaching its last rank, is
// refused: the board would no longer match the record and the step back would not undo it.
bool PieceManager::StepPlayable(const KifuData& data, const Piece* enemyPiece, bool moverWhite) const {
  const Piece* mover = GetPieceFromXY(data.posData.x, data.posData.y);
  const Piece* target = GetPieceFromXY(data.moveData.x, data.moveData.y);
  if (!mover || mover->isPlayer != moverWhite || mover == enemyPiece) return false;
  if (target && target != mover && target != enemyPiece) return false;
  if (data.promotion) {
    const int lastRank = mover->isPlayer ? 7 : 0;
    if (mover->pieceType != PieceType::Pawn || data.moveData.y != lastRank) return false;
    if (data.promotionType == PieceType::Pawn || data.promotionType == PieceType::King) return false;
  }
  return true;
}

void PieceManager::MoveFromKifu(const KifuData& data, Piece* enemyPiece, bool prev,
                                std::function<void()> animeEndAction) {
  if (!data.posData.success || !data.moveData.success) return;
  const KifuData::Data& at = prev ? data.moveData : data.posData;
  const KifuData::Data& to = prev ? data.posData : data.moveData;
  Piece* piece = GetPieceFromXY(at.x, at.y);
  if (!piece) return;
  const bool anime = ChessAnime() && !hypothetical;
  MovePiece(*piece, to.x, to.y,
            [this, data, enemyPiece, prev, piece, anime, end = std::move(animeEndAction)] {
              if (!prev) {
                RestorePromotion(data, false, piece);
                EnemyFromKifu(enemyPiece, false);
              }
              if (anime && end) end();
            },
            enemyPiece, prev);
  if (prev) {
    RestorePromotion(data, true, piece);
    EnemyFromKifu(enemyPiece, true);
  }
}

void PieceManager::RestorePromotion(const KifuData& data, bool prev, Piece* piece) {
  if (!data.promotion || !piece) return;
  ChangeModel(*piece, prev ? PieceType::Pawn : data.promotionType, piece->isPlayer, piece->x, piece->y);
  if (prev && piece->isPlayer == White()) AddTempSpecialMove(SpecialMove::Promotion, true, -1);
}

void PieceManager::EnemyFromKifu(Piece* enemyPiece, bool prev) {
  if (!enemyPiece) return;
  enemyPiece->ChangeIsDead(!prev);
  AddPieceCount(enemyPiece, prev ? -1 : 1);
  if (prev && !ChessAnime() && !hypothetical) presenter->RestorePieceMaterials(*enemyPiece);
}

void PieceManager::RestoreEnpassant(bool prev) {
  enpassantTargetPiece = nullptr;
  std::string token;
  if (prev) {
    const std::vector<std::string> parts = SplitTurns(kifu);
    if (parts.size() < 2) return;
    token = parts[parts.size() - 2];
  } else {
    const std::vector<std::string> all = SplitTurns(kifuAll);
    const size_t index = kifu.empty() ? 0 : SplitTurns(kifu).size();
    if (index >= all.size()) return;
    token = all[index];
  }
  const KifuData d = ConvertKifuData(token);
  if (d.failure || d.castling || !d.posData.success || !d.moveData.success) return;
  if (d.moveData.pieceType != PieceType::Pawn || std::abs(d.posData.y - d.moveData.y) < 2) return;
  // The pawn's side follows from its direction; another piece may be sliding over the square.
  const bool white = d.moveData.y > d.posData.y;
  const KifuData::Data& at = prev ? d.moveData : d.posData;
  enpassantTargetPiece = GetDeadPieceFromXYAndType(at.x, at.y, PieceType::Pawn, false, white);
}

void PieceManager::KifuTurnChange(bool prev, PieceType pieceType) { TurnChange(pieceType, prev, true); }

// --- take-back -----------------------------------------------------------------------------------

void PieceManager::OpenPrevTwoDialog() {
  // Only on the human's own turn of a live game that is still going.
  if (IsLoadKifu() || Beginner || gameSet || AnimationNow() || nante < 2) return;
  // The hint searches the engine board, which a take-back would revert under it.
  if (vsMode == VSMode::EngineVsEngine || CheckCPUTurn() || hintThinking) return;
  prevTwoDialogActive = true;
}

void PieceManager::PrevTwoFromKifu() {
  prevTwoDialogActive = false;
  if (IsLoadKifu() || gameSet || AnimationNow() || nante < 2 || CheckCPUTurn() || hintThinking) return;
  // Before the first step: it keeps the game, and a kill right after must find it marked.
  logSave = false;
  PrevFromKifu();
  prevTwo = true;
}

void PieceManager::UpdatePrevTwo() {
  // A finished game takes nothing back, so the button says so too.
  prevTwoButtonInteractable = nante > 1 && !gameSet && !hintThinking;
  if (prevTwo && animationCount == 0) {
    prevTwo = false;
    PrevFromKifu();
  }
}

// --- developer capture tool -----------------------------------------------------------------------

bool PieceManager::ConvertBarelyBoardInfoFromKifu() {
  barelyLoad = true;
  const std::string path = platform::DataDir() + "/Kifu.txt";
  const platform::TextFileRead file = platform::ReadTextFile(path);
  bool ok = file.ok();
  if (!ok) platform::Log("Kifu.txt が読めません: {}", file.message);
  int lineNo = 0;
  for (std::string line : ok ? SplitOn(file.text, '\n') : std::vector<std::string>{}) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t amp = line.find('&');
    const std::optional<int> count =
        amp == std::string::npos ? std::nullopt : platform::WholeNumber<int>(std::string_view(line).substr(0, amp));
    if (!count || *count < 1) {
      platform::Log("Kifu.txt {}行目が読めません: {}", lineNo, line);
      ok = false;
      break;
    }
    BarelyFromKifu(*count, line.substr(amp + 1));
    CaptureBoardInfo();
    // Afresh for the next record.
    GeneratePiece();
    abstractBoard = std::make_unique<cgBoard>();
    whiteTurn = true;
    kifu.clear();
    kifuAll.clear();
    c50.clear();
    c50All.clear();
    count50 = 0;
    nante = 0;
    gameSet = false;
    isCheck = isCheckmate = isStalemate = isPowerLack = isThreefoldRepetition = false;
    pieceCount = {};
  }
  barelyLoad = false;
  return ok;
}

void PieceManager::BarelyFromKifu(int logNante, const std::string& record) {
  if (AnimationNow()) return;
  kifuAll = record;
  kifu.clear();
  const bool anime = ChessAnime();
  SetChessAnime(false);
  {
    // Quietly: a recorded game replayed here must not end, log or upload a game of its own.
    HypotheticalScope quiet(*this);
    for (int i = 0; i < logNante - 1; ++i) NextFromKifu();
  }
  SetChessAnime(anime);
  nante = 0;
}

void PieceManager::CaptureBoardInfo() {
  std::array<int, 64> codes{};
  for (const Piece* p : pieceList)
    if (!p->isDead) codes[static_cast<size_t>(p->x + (7 - p->y) * 8)] = (static_cast<int>(p->pieceType) + 1) * (p->isPlayer ? 1 : -1);
  std::string board;
  for (size_t i = 0; i < codes.size(); ++i) board += (i ? "_" : "") + std::to_string(codes[i]);
  if (!captureBoardInfo.empty()) captureBoardInfo += '&';
  captureBoardInfo += board;
}
