// One move from the moment it is chosen until the next side may move, and the end of the game.
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

#include "game/piece_manager.h"
#include "mg/server_calls.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/ladder_log.h"
#include "records/save_data.h"

namespace {

// Indexed by ResultTypeIndex() without a range check, so the order and number of entries must
// follow ResultType.
constexpr std::array<const char*, 6> kResultTextKeys = {"t31", "t32", "t103", "t104", "t105", "t106"};

}  // namespace

// The mode names put White first: in EngineVsPlayer the engine moves while whiteTurn is true, in
// PlayerVsEngine while it is false.
bool PieceManager::CheckCPUTurn() const {
  return vsMode == VSMode::EngineVsEngine || (vsMode == VSMode::EngineVsPlayer && whiteTurn) ||
         (vsMode == VSMode::PlayerVsEngine && !whiteTurn);
}

bool PieceManager::AcceptsTouch() const {
  return !gameSet && !IsLoadKifu() && !CheckCPUTurn() && !AnimationNow() && !settingOpen && !ruleOpen &&
         !hintThinking;
}

void PieceManager::SetSelectEffect(Piece* piece) {
  for (Piece* p : pieceList) p->SetSelectEffect(p == piece);
}

// A move takes two presses. Pressing a piece selects it and fills the marker grid; pressing an
// active marker then starts the move. moveOK carries the state between them: it is true only while
// the selected piece may move.
void PieceManager::PressBoard(Piece* piece, const MoveEffect* marker) {
  if (!AcceptsTouch()) return;
  // A piece that may move and its destinations, as they were before this press.
  Piece* before = moveOK ? hitPieceCurrent : nullptr;
  // Read before ClearMoveEffect below, since the marker may be an element of the very grid that it
  // clears.
  const bool markerWasShown = marker && marker->active;
  if (!moveOK) {
    // What was shown for a piece that may not move disappears before anything else is touched.
    ClearMoveEffect();
    SyncMarkers();
  }
  if (piece && !piece->isDead) {
    moveOK = piece->isPlayer == whiteTurn || ignoreTurn;
    if (Beginner && BeginnerType == ::BeginnerType::Enpassant && !whiteTurn) moveOK = false;
    SetSelectEffect(piece);
    PieceMoveCheck(*piece);
    hitPieceCurrent = piece;
    if (screenHooks) screenHooks->StopCamera(*this, true);
    if (moveOK && !CheckMoveOK()) {
      // A piece of the side to move without a legal move stays selected with no destinations;
      // the player is told why.
      if (!hypothetical) {
        presenter->ShowReason(RefusalReason(*piece));
        SyncMarkers();
      }
    } else if (!moveOK && vsMode == VSMode::PlayerVsPlayer && !hypothetical) {
      // Two players share the board: the other side's pieces can be looked at, not moved.
      presenter->ShowReason(ReasonOtherTurn);
    }
    return;
  }
  if (marker && marker->active && hitPieceCurrent && moveOK) {
    // Reset before the call: with slides off, the whole turn change has already run when
    // StartPieceMove returns.
    moveOK = false;
    StartPieceMove(hitPieceCurrent->x, hitPieceCurrent->y, marker->x, marker->y, marker->enpassantPlace,
                   marker->castlingPlace);
  } else if (markerWasShown && !before && !hypothetical) {
    // A destination of a piece that may not move now.
    presenter->ShowReason(ReasonOtherTurn);
  }
}

// Refused during a slide, because MoveAction still needs hitPieceCurrent when the piece arrives.
// Returns true only if a selection was dropped.
bool PieceManager::ClearSelection() {
  if (!hitPieceCurrent || AnimationNow() || gameSet) return false;
  hitPieceCurrent = nullptr;
  moveOK = false;
  SetSelectEffect(nullptr);
  ClearMoveEffect();
  SyncMarkers();
  return true;
}

void PieceManager::PressSquare(int x, int y) {
  // The range test must come before moveEffectList is indexed with the same x and y.
  if (!AcceptsTouch() || x < 0 || x >= MassSize || y < 0 || y >= MassSize) return;
  const MoveEffect& marker = moveEffectList[y][x];
  if (marker.active && moveOK && hitPieceCurrent) {
    PressBoard(nullptr, &marker);
    return;
  }
  if (!moveOK || !hitPieceCurrent) {
    PressBoard(nullptr, &marker);
    return;
  }
  // A movable piece is selected and this is not one of its squares: the selection stays.
  Piece* selected = hitPieceCurrent;
  const char* reason = RefusalReason(*selected, x, y);
  PieceMoveCheck(*selected);
  if (!hypothetical) presenter->ShowReason(reason);
}

// Answers a press that AcceptsTouch turns away because the engine is to move. It stays silent when
// two engines play, since no turn of a human is being waited for.
void PieceManager::PressWhileClosed() {
  if (gameSet || IsLoadKifu() || settingOpen || ruleOpen || hypothetical) return;
  if (vsMode == VSMode::EngineVsEngine || !CheckCPUTurn()) return;
  presenter->ShowReason(ReasonOtherTurn);
}

// Stores the chosen move in members (squares, enemy, attack, castling, simpleMoveWork) and sets
// the piece moving; MoveAction reads them once it has arrived. They must therefore stay unchanged
// during the slide. Legality is not tested here; the only refusal is an empty starting square.
bool PieceManager::StartPieceMove(int fromX, int fromY, int toX, int toY, bool enpassantMove, bool castlingMove) {
  Piece* piece = GetPieceFromXY(fromX, fromY);
  if (!piece) {
    platform::Log("動かす駒がありません ({}, {})", fromX, fromY);
    return false;
  }
  originalX = fromX, originalY = fromY, moveX = toX, moveY = toY;
  hitPieceCurrent = piece;
  enemy = GetPieceFromXY(moveX, moveY);
  attack = enemy != nullptr;

  const uint8_t from = AIIndexOf(originalX, originalY), to = AIIndexOf(moveX, moveY);
  // Must be worked out before enpassantTargetPiece is replaced below, as that pointer still names
  // the pawn that the previous half-move left open to capture.
  enpassant = enpassantMove && enpassantTargetPiece != nullptr;
  if (enpassant) {
    attack = true;
    // The destination square is empty in this capture, so the taken pawn comes from the stored
    // pointer. A White pawn going from (4,4) to (3,5) takes the pawn on (3,4).
    enemy = enpassantTargetPiece;
    simpleMoveWork = cgEnPassantMove(from, to, 0, AIIndexOf(enemy->x, enemy->y));
  }
  // Only a pawn's double step, such as y 1 to 3, leaves a target. Every other move clears it, so
  // the right to capture en passant lasts one half-move.
  enpassantTargetPiece =
      piece->pieceType == PieceType::Pawn && std::abs(originalY - moveY) >= 2 ? piece : nullptr;

  Piece* rook = nullptr;
  int rookToX = 0;
  castling = false;
  kingSide = false;
  if (castlingMove) {
    // The king's destination file tells the side: file 6 brings the rook from 7 to 5, file 2
    // brings it from 0 to 3.
    kingSide = moveX == 6;
    rook = GetPieceFromXY(kingSide ? 7 : 0, moveY);
    rookToX = kingSide ? 5 : 3;
    castling = true;
    simpleMoveWork = cgCastlingMove(from, to, 0, AIIndexOf(kingSide ? 7 : 0, moveY), AIIndexOf(rookToX, moveY));
  } else if (!enpassant) {
    simpleMoveWork = cgSimpleMove(from, to);
  }

  std::function<void()> completion;
  if (castling && rook) {
    // The rook sets off only when the king has arrived, and MoveAction runs after the rook, so
    // both moves count as one half-move. castlingRook is set just before, for MovePieceEnd to
    // recognise the piece.
    completion = [this, rook, rookToX] {
      castlingRook = rook;
      MovePiece(*rook, rookToX, moveY, [this] { MoveAction(); }, nullptr, false);
    };
  } else {
    completion = [this] { MoveAction(); };
  }
  MovePiece(*piece, moveX, moveY, std::move(completion), enemy, false);
  return true;
}

// With slides on, this returns at once and the piece changes square later, in SlideRoutine. In
// quiet play, while restoring or with slides off, the piece has moved and the completion has run
// before it returns. Work that depends on the new square belongs in the completion.
void PieceManager::MovePiece(Piece& piece, int x, int y, std::function<void()> onCompleteAction, Piece* enemyPiece,
                             bool back) {
  if (ChessAnime() && !hypothetical && !restoring) {
    ++animationCount;
    routines_.Start(SlideRoutine(&piece, x, y, std::move(onCompleteAction), enemyPiece, back));
    return;
  }
  MovePieceEnd(piece, x, y, back);
  if (onCompleteAction) onCompleteAction();
  if (!hypothetical && !restoring) events->PlaySe("chess_piece_plastic_3", false);
}

// The completion is taken by value because the coroutine outlives the call that started it. The
// pieces are held by pointer and must exist until the slide ends.
platform::Routine PieceManager::SlideRoutine(Piece* piece, int x, int y, std::function<void()> onCompleteAction,
                                             Piece* enemyPiece, bool back) {
  const bool knight = piece->pieceType == PieceType::Knight;
  const float animationTime = SaveData::ChessAnimeFast() ? 0.25f : 0.5f;
  const float startX = static_cast<float>(piece->x), startY = static_cast<float>(piece->y);
  const float dx = static_cast<float>(x - piece->x), dy = static_cast<float>(y - piece->y);
  // Lengths in squares; the view's square is 0.44 scene units, the hop is in scene units.
  const float n = std::sqrt(dx * dx + dy * dy);
  const float h = 0.2f + 0.2f * n;
  // Longer moves take longer: one square lasts 0.5 + 0.1 = 0.6 seconds, seven squares 1.2. With
  // the fast setting these are 0.35 and 0.95.
  const float T = animationTime + 0.1f * n;
  if (!knight) events->PlaySe("piece_move1", true);
  float elapsed = 0.0f;
  for (;;) {
    // Capped at T so that the last frame has t equal to 1: the piece is drawn exactly on its
    // destination and the loop ends.
    elapsed = std::min(T, elapsed + static_cast<float>(platform::FrameLoop::Main().DeltaTime()));
    const float t = T > 0.0f ? elapsed / T : 1.0f;
    // A parabola that is 0 at both ends and reaches h at t = 0.5. A knight's move is about 2.24
    // squares long, so its hop peaks near 0.65.
    const float hop = knight ? 4.0f * t * (1.0f - t) * h : 0.0f;
    presenter->SlidePiece(*piece, startX + dx * t, startY + dy * t, hop);
    // A forward move fades the taken piece out; a step back fades it in again.
    if (enemyPiece) presenter->FadePiece(*enemyPiece, back ? t : 1.0f - t);
    if (t >= 1.0f) break;
    co_await platform::NextFrame{};
  }
  co_await platform::NextFrame{};
  if (knight) events->PlaySe("put2", false);
  else events->StopSe("piece_move1");
  MovePieceEnd(*piece, x, y, back);
  if (onCompleteAction) onCompleteAction();
  if (enemyPiece) presenter->RestorePieceMaterials(*enemyPiece);
  // Lowered only after the completion. When the king's completion starts the rook's slide, the
  // count goes from 1 to 2 and back to 1, so UpdatePrevTwo, which waits for 0, cannot step in
  // between the two.
  --animationCount;
}

// Does the actual change of square for both slid and immediate moves. A step back lowers moveCount
// by the one that the forward step added. Quiet play changes the piece but returns before the
// presenter is called.
void PieceManager::MovePieceEnd(Piece& piece, int x, int y, bool back) {
  const int fromX = piece.x, fromY = piece.y;
  piece.x = x;
  piece.y = y;
  piece.moveCount += back ? -1 : 1;
  const bool rookOfCastling = &piece == castlingRook;
  // Cleared at once, so that a later move of the same rook is highlighted like any other.
  if (rookOfCastling) castlingRook = nullptr;
  if (hypothetical) return;
  presenter->PlacePiece(piece);
  // A castling is shown as the king's move: the rook that follows leaves the highlight alone.
  if (rookOfCastling && !back) return;
  // A step back shows the move that led to the position it returns to, not the one undone.
  if (!back) {
    presenter->ShowLastMove(fromX, fromY, x, y);
  } else if (backStepHighlight) {
    const auto& h = *backStepHighlight;
    presenter->ShowLastMove(h[0], h[1], h[2], h[3]);
  } else {
    presenter->HideLastMove();
  }
}

// Books a move after its pieces have arrived: capture, quiet-move count, move number, record, then
// promotion or turn change. The order matters, since the record entry takes the updated count50
// and the turn change tests the repetition on the finished record.
void PieceManager::MoveAction() {
  if (enemy) {
    enemy->ChangeIsDead(true);
    AddPieceCount(enemy, 1);
  }
  count50Reached = false;
  if (hitPieceCurrent->pieceType == PieceType::Pawn || attack) {
    count50 = 0;
  } else {
    ++count50;
    // Decided after the mate test of the turn change: a mate on the fiftieth quiet half-move is
    // still a mate.
    if (count50 == 50) count50Reached = true;
  }
  ++nante;
  // Written before a promotion piece is known; PromotionSuccess completes the entry through
  // AddKifuPromotion.
  AddKifu(hitPieceCurrent, enemy, originalX, originalY, moveX, moveY, castling, kingSide, count50);
  const bool promoted = CheckPromotion(*hitPieceCurrent);
  // whiteTurn still names the side that moved, because Turn has not run yet.
  const bool humanMover = whiteTurn == White();
  AddTempSpecialMove(SpecialMove::Enpassant, humanMover && enpassant, 1);
  AddTempSpecialMove(SpecialMove::Castling, humanMover && castling, 1);
  AddTempSpecialMove(SpecialMove::Promotion, humanMover && promoted, 1);
  if (enpassant) ++beginnerEnpassantCount;
  // When a human promotes, the cycle pauses here with stopTurn set, and PromotionSuccess makes the
  // turn change once a piece is chosen.
  if (!promoted) {
    TurnChange(PieceType::Pawn, false, false);
  } else if (CheckCPUTurn()) {
    PromotionSuccess(PieceType::Queen);
  }
}

bool PieceManager::CheckPromotion(Piece& piece) {
  if (piece.pieceType != PieceType::Pawn || piece.y != (piece.isPlayer ? 7 : 0)) return false;
  stopTurn = true;
  promotionPiece = &piece;  // the panel keeps clear of its square
  if (!hypothetical) presenter->ShowPromotionPanel(true, whiteTurn == White());
  return true;
}

// Does nothing unless a promotion is waiting, and refuses a king or pawn. Because stopTurn is
// cleared on success, a second call for the same pawn has no effect.
void PieceManager::PromotionSuccess(PieceType pieceType) {
  if (!promotionPiece || !stopTurn) return;
  if (pieceType != PieceType::Queen && pieceType != PieceType::Rook && pieceType != PieceType::Bishop &&
      pieceType != PieceType::Knight)
    return;
  Piece& piece = *promotionPiece;
  ChangeModel(piece, pieceType, piece.isPlayer, piece.x, piece.y);
  stopTurn = false;
  if (!hypothetical) presenter->ShowPromotionPanel(false, false);
  piece.moveCount += 1;
  AddKifuPromotion(pieceType);
  TurnChange(pieceType, false, false);
  if (!hypothetical && !restoring) events->PlaySe("promotion3", false);
  if (lessonHooks) lessonHooks->CheckBeginnerResult(*this, true);
}

// Keeps the engine's board in step with the pieces: each move made here is matched by one revert
// when it is taken back. simpleMoveWork must still hold the move at this point. MoveAction passes
// Pawn when nothing was promoted.
void PieceManager::ApplyToEngineBoard(PieceType pieceType, bool back) {
  if (Beginner && BeginnerType == ::BeginnerType::Enpassant) return;
  if (back) abstractBoard->revert();
  else abstractBoard->move(simpleMoveWork, pieceType);
}

// Passes the turn after a move in either direction. In the replay of a saved game only the side to
// move and the check display change; a live game also updates the engine's board, tests for the
// end, asks the engine to move and keeps the game. kifuStep marks a step along the record, which
// must not call the engine.
void PieceManager::TurnChange(PieceType pieceType, bool back, bool kifuStep) {
  if (IsLoadKifu()) {
    Turn(back);
  } else {
    ApplyToEngineBoard(pieceType, back);
    if (!hypothetical) ClearHint();
    CheckThreefoldRepetition();
    // Only after ApplyToEngineBoard, which reads it.
    simpleMoveWork = cgSimpleMove::Null();
    hitPieceCurrent = nullptr;
    SetSelectEffect(nullptr);
    ClearMoveEffect();
    SyncMarkers();
    // Comes before Check, which judges the side that is now to move.
    Turn(back);
    bool ended = Check();
    // The flag is used up even when mate has already ended the game, so it cannot turn a later
    // position into a draw.
    if (count50Reached) {
      count50Reached = false;
      if (!ended && !back) {
        SetResult(TaikyokuLogData::DRAW);
        ended = true;
      }
    }
    if (!hypothetical) presenter->ShowTurn(whiteTurn == White());
    // gameSet is tested beside ended because a draw by repetition is set in
    // CheckThreefoldRepetition and does not show in ended.
    if (!back && !ended && !kifuStep && !gameSet && !restoring) {
      if (vsMode == VSMode::EngineVsEngine) RequestEngineMove(whiteTurn);
      else if (vsMode == VSMode::EngineVsPlayer && whiteTurn) RequestEngineMove(true);
      else if (vsMode == VSMode::PlayerVsEngine && !whiteTurn) RequestEngineMove(false);
    }
    if (lessonHooks) lessonHooks->CheckBeginnerResult(*this, false);
    // A step back is kept by PrevFromKifu, once the record is cut.
    if (!back) KeepGame();
  }
  ShowCheckState(true);
  CheckDominance(IsLoadKifu());
}

void PieceManager::RequestEngineMove(bool white) {
  isAIThinking = true;
  if (engineBridge) engineBridge->MakeMove(*this, white);
  else platform::Log("思考エンジンがありません");
}

// The first handiTurn - 1 half-moves leave White to move. With handiTurn 3 the turn stays at nante
// 1 and 2 and passes at 3. Going back, nante has already been lowered, so 1 is added: the step
// from 3 to 2 passes the turn and the step from 2 to 1 does not. With 0 it always passes.
void PieceManager::Turn(bool back) {
  if (IsBeginner(false)) return;
  if (nante + (back ? 1 : 0) >= handiTurn) whiteTurn = !whiteTurn;
}

// Tests the side to move for mate, then stalemate, then both sides for too few pieces, and returns
// true if one of these ended the game. The repetition and fifty-move draws are decided by the
// callers' side in TurnChange.
bool PieceManager::Check() {
  if (IsBeginner(true)) return false;
  CreateMoveCheckList(nullptr);
  isCheck = CheckKingCheck(whiteTurn);
  const bool noMove = CheckKingCheckmate();
  isCheckmate = false;
  isStalemate = false;
  if (noMove && isCheck) {
    isCheckmate = true;
    // The side to move is the one that is mated, so the human loses when that side is theirs.
    SetResult(whiteTurn == White() ? TaikyokuLogData::LOSE : TaikyokuLogData::WIN);
    return true;
  }
  if (noMove) {
    isStalemate = true;
    SetResult(TaikyokuLogData::DRAW);
    return true;
  }
  isPowerLack = CheckPiecePowerLack();
  if (isPowerLack) {
    SetResult(TaikyokuLogData::DRAW);
    return true;
  }
  return false;
}

// Tells whether one side has enough to play for mate: a king with a queen, rook or pawn, two
// bishops, or a bishop and a knight. A king with two knights is not enough. Check draws the game
// only when both sides fall short.
bool PieceManager::CheckHaveNeedPiece(const std::vector<Piece*>& list) {
  std::array<int, static_cast<size_t>(PieceType::Max)> count{};
  for (const Piece* p : list)
    if (!p->isDead) ++count[static_cast<size_t>(p->pieceType)];
  auto n = [&](PieceType t) { return count[static_cast<size_t>(t)]; };
  if (n(PieceType::King) == 0) return false;
  return n(PieceType::Queen) > 0 || n(PieceType::Rook) > 0 || n(PieceType::Pawn) > 0 || n(PieceType::Bishop) >= 2 ||
         (n(PieceType::Bishop) >= 1 && n(PieceType::Knight) >= 1);
}

bool PieceManager::CheckPiecePowerLack() const {
  return !CheckHaveNeedPiece(piecePlayerList) && !CheckHaveNeedPiece(pieceEnemyList);
}

// Finds repetition from the record's text rather than from positions. Of the last nine entries,
// numbers 1 to 4 must equal 5 to 8. If both knights go out and back twice, the position after
// entry 0 stands again after 4 and 8, which makes three times.
void PieceManager::CheckThreefoldRepetition() {
  if (Beginner) return;
  isThreefoldRepetition = false;
  std::vector<std::string_view> parts;
  // The tokens are views into kifu, so the record must not change until they have been converted.
  std::string_view rest = kifu;
  while (!rest.empty()) {
    const size_t sp = rest.find(SplitTurnChar);
    parts.push_back(rest.substr(0, sp));
    if (sp == std::string_view::npos) break;
    rest.remove_prefix(sp + 1);
  }
  if (parts.size() < 9) return;
  std::array<KifuData, 9> items;
  for (size_t i = 0; i < 9; ++i) {
    items[i] = ConvertKifuData(parts[parts.size() - 9 + i]);
    if (items[i].failure) return;
    // A castling, promotion or capture cannot be undone by later moves, so no earlier position can
    // return across it. Entry 0 is exempt because it comes before the cycle.
    if (i >= 1 && (items[i].castling || items[i].promotion || items[i].enemyData.success)) return;
  }
  for (size_t i = 1; i <= 4; ++i)
    if (!CheckKifuDataSame(items[i], items[i + 4])) return;
  isThreefoldRepetition = true;
  SetResult(TaikyokuLogData::DRAW);
}

// The order decides when several conditions hold. count50 comes last because a mate on the
// fiftieth quiet half-move also has a count of 50 and must be reported as mate.
int PieceManager::ResultTypeIndex() const {
  if (isCheckmate) return static_cast<int>(ResultType::Checkmate);
  if (isResign) return static_cast<int>(ResultType::Resign);
  if (isStalemate) return static_cast<int>(ResultType::Stalemate);
  if (isPowerLack) return static_cast<int>(ResultType::PowerLack);
  if (isThreefoldRepetition) return static_cast<int>(ResultType::ThreefoldRepetition);
  if (count50 >= 50) return static_cast<int>(ResultType::Count50);
  return static_cast<int>(ResultType::Checkmate);
}

// Ends the game once; later calls return at the gameSet test. Quiet play only sets that flag, so
// trial moves see the end without storing, showing or sending anything.
void PieceManager::SetResult(int result) {
  if (gameSet) return;
  gameSet = true;
  if (hypothetical) return;
  // Everything a game end stores (log entry, counters, lesson progress, prompt counters) is one
  // transaction: a kill half-way leaves the store as before the game ended, never half of it.
  platform::StoreTransaction tx(platform::Service<platform::KeyValueStore>::Get());
  if (Beginner) {
    if (lessonHooks) lessonHooks->OpenBeginnerResult(*this, result);
    tx.Commit();
    return;
  }
  // A finished game is no longer one to continue.
  if (Keepable()) KeptGame::Remove(keptId);
  keptId = 0;
  const TaikyokuLogData entry = TaikyokuLogManager::MakeGameEndEntry(nante, result);
  log = TaikyokuLogManager::SetKyokumenLogData(entry, logSave);

  // The player's rating counts ordinary games against a level: no odds, no handicap.
  if (logSave && ladderLevel != 0 && (vsMode == VSMode::PlayerVsEngine || vsMode == VSMode::EngineVsPlayer) &&
      SaveData::Drop() == 0 && SaveData::Handicap() == 0) {
    // Scored from the human's side: a win is 1, a draw 0.5 and a loss 0.
    LadderLog::Add(ladderLevel, result == TaikyokuLogData::WIN ? 1.0 : result == TaikyokuLogData::DRAW ? 0.5 : 0.0);
    ladderRated = true;
  }

  const int reason = ResultTypeIndex();
  // Counted here and not in MoveAction, because a stalemate is known only when the game ends.
  if (reason == static_cast<int>(ResultType::Stalemate)) SaveData::AddSpecialMove(SpecialMove::Stalemate, true, 1);
  // ResignLeaving sets resultUnseen: the player is going away, so the result is stored but neither
  // shown nor followed by an advertisement.
  if (!resultUnseen) {
    presenter->ShowResult(result, nante, kResultTextKeys[static_cast<size_t>(reason)]);
    if (adHooks) adHooks->ShowResultInterstitial(*this);
  }

  // A game that ended before its first move is not sent.
  if (nante > 0) {
    MG::FinishedGame game;
    game.kifu = kifuAll;
    game.count50 = c50All;
    game.dropType = SaveData::Drop();
    game.handicap = SaveData::Handicap();
    game.cpuLevel = SaveData::CPU() ? SaveData::CPULevel() : -1;
    game.result = result;
    game.playTime = static_cast<int>(playTime);
    game.playCount = nante;
    game.playOrder = White() ? 0 : 1;
    game.playUnique = reason;
    MG::ServerCalls().InsertKifu(game);
  }
  if (logSave) {
    // The human's own pieces lost: White pieces taken by Black when the human plays White.
    const auto& lost = pieceCount[White() ? 1 : 0];
    LostPieceCounts counts{};
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = lost[i];
    TaikyokuLogManager::SaveLog(result == TaikyokuLogData::WIN, counts);
  }
  if (!tx.Commit()) {
    // Nothing of the game end was stored: no log entry, no counters, and the kept game is still
    // the unfinished one. The player hears of it; the game itself can still be saved later.
    platform::Log("対局終了を保存できませんでした");
    presenter->ShowStoreFailure(StoreFullKey);
  }
  platform::Log("対局終了 結果 {} 理由 {} 手数 {}", result, reason, nante);
}

// Against the computer or in a lesson, only on the human's turn; when two players share the board,
// on either side's turn.
bool PieceManager::CanResign() const { return !gameSet && (!(SaveData::CPU() || Beginner) || whiteTurn == White()); }

void PieceManager::Resign() {
  if (!CanResign()) return;
  const bool humanSide = whiteTurn == White();
  // Set before SetResult, which reads the reason through ResultTypeIndex.
  isResign = true;
  SettingClose();
  SetResult(humanSide ? TaikyokuLogData::LOSE : TaikyokuLogData::WIN);
}

void PieceManager::ResignLeaving() {
  if (gameSet) return;
  resultUnseen = true;
  if (CanResign()) {
    Resign();
    return;
  }
  // The computer's turn: the human resigns all the same. Its answer, when it comes, finds the
  // game over and is not played.
  isResign = true;
  SettingClose();
  SetResult(TaikyokuLogData::LOSE);
}

// A take-back passes -1 here, so a special move that is undone no longer counts.
void PieceManager::AddTempSpecialMove(SpecialMove specialMove, bool check, int addValue) {
  if (!check || hypothetical) return;
  SaveData::AddSpecialMove(specialMove, true, addValue);
}

void PieceManager::AddPieceCount(const Piece* piece, int add) {
  if (!piece || piece->pieceType == PieceType::King) return;
  const size_t side = piece->isPlayer ? 1 : 0;  // a White piece is counted by Black
  // The pawn's slot is chosen by isPawn and the others by pieceType. The king was turned away
  // above.
  const size_t index = piece->isPawn ? 0 : static_cast<size_t>(piece->pieceType);
  if (index >= 5) return;
  int& c = pieceCount[side][index];
  // A take-back passes -1; the count stops at 0 and cannot go negative.
  c = std::max(0, c + add);
  if (!hypothetical) presenter->SetPieceCount(side == 0, static_cast<int>(index), c);
}

// The four counters are reset in one transaction, so that an interruption cannot leave only some
// of them at zero.
void PieceManager::InitLog() {
  platform::StoreTransaction tx(platform::Service<platform::KeyValueStore>::Get());
  for (SpecialMove sm : {SpecialMove::Enpassant, SpecialMove::Castling, SpecialMove::Promotion, SpecialMove::Stalemate})
    SaveData::SetSpecialMove(sm, true, 0);
  tx.Commit();
}

// Fractions of a second are dropped: 3725.9 gives "01:02:05".
std::string PieceManager::GetTimeString(float time) {
  const int h = static_cast<int>(time / 3600.0f) % 60;
  const int m = static_cast<int>(time / 60.0f) % 60;
  const int s = static_cast<int>(time) % 60;
  auto two = [](int v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); };
  return two(h) + ":" + two(m) + ":" + two(s);
}

// Tells which lessons suspend the normal turn cycle. In the en passant lesson the answer is the
// argument: Turn passes false, so the sides still alternate, while Check passes true, so no end of
// game is looked for. The other three lessons suspend both.
bool PieceManager::IsBeginner(bool enpassantNoCheck) const {
  if (!Beginner) return false;
  switch (BeginnerType) {
    case ::BeginnerType::PieveMove:
    case ::BeginnerType::Promotion:
    case ::BeginnerType::Castling: return true;
    case ::BeginnerType::Enpassant: return enpassantNoCheck;
    default: return false;
  }
}
