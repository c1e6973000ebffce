// The game screen's controller: construction, opening the screen, the per-frame duties, the
// pieces and their lookups, the buttons, and the snapshot used for hypothetical play.
#include "game/piece_manager.h"

#include <algorithm>

#include "platform/log.h"
#include "records/save_data.h"

namespace {

NullBoardPresenter& NullPresenter() {
  static NullBoardPresenter none;
  return none;
}

NullScreenEvents& NoEvents() {
  static NullScreenEvents none;
  return none;
}

}  // namespace

PieceManager::PieceManager(BoardPresenter* p, ScreenEvents* e) {
  presenter = p ? p : &NullPresenter();
  events = e ? e : &NoEvents();
  // Each marker learns its own square once, so code that is handed a marker alone can still tell
  // where it lies.
  for (int y = 0; y < MassSize; ++y)
    for (int x = 0; x < MassSize; ++x) {
      moveEffectList[y][x].x = x;
      moveEffectList[y][x].y = y;
      dominanceEffectList[y][x].x = x;
      dominanceEffectList[y][x].y = y;
    }
}

PieceManager::~PieceManager() {
  // The registered callback captures this, so it has to go before the object does; otherwise the
  // next frame would call into a destroyed controller.
  if (updateId_) platform::FrameLoop::Main().RemoveUpdate(updateId_);
  // The continued game's setup ends with its screen; the next game starts from the player's.
  if (resumed_) SaveData::SetPlayingSetup(std::nullopt);
  routines_.StopAll();
}

// --- properties --------------------------------------------------------------------------------

bool PieceManager::Mode2D() const { return SaveData::Mode2D(); }
void PieceManager::SetMode2D(bool v) { SaveData::SetMode2D(v); }
bool PieceManager::ChessAnime() const { return SaveData::ChessAnime(); }
void PieceManager::SetChessAnime(bool v) { SaveData::SetChessAnime(v); }
bool PieceManager::Mark() const { return SaveData::Mark(); }
void PieceManager::SetMark(bool v) { SaveData::SetMark(v); }
bool PieceManager::Dominance() const { return SaveData::Dominance(); }
void PieceManager::SetDominance(bool v) { SaveData::SetDominance(v); }

// The first source that applies wins: a replay takes the side from its record, where sente 0 means
// White, a lesson takes its own, and only an ordinary game reads the saved setting.
bool PieceManager::White() const {
  if (IsLoadKifu() && taikyokuLog) return taikyokuLog->sente == 0;
  if (Beginner) return BeginnerWhite;
  return SaveData::White();
}
void PieceManager::SetWhite(bool v) { SaveData::SetWhite(v); }
// A replay has no computer player whatever the settings say, which makes Start choose
// PlayerVsPlayer for it.
bool PieceManager::CPU() const { return SaveData::CPU() && !IsLoadKifu(); }
bool PieceManager::CPUFellow() const { return SaveData::CPUFellow() && !IsLoadKifu(); }

// --- opening the screen ------------------------------------------------------------------------

void PieceManager::Start() {
  platform::FrameLoop::Main().SetTargetFrameRate(60);
  // A continued game's setup is only for the screen that continues it.
  if (!ResumeKept || Beginner || IsLoadKifu()) SaveData::SetPlayingSetup(std::nullopt);
  // Runs ahead of the rest because White, InitDrop and InitHandicap read taikyokuLog when a replay
  // is open.
  if (replayHooks) replayHooks->InitKifu(*this);
  if (screenHooks) screenHooks->InitCamera(*this);
  // The pieces must exist before InitDrop, which marks some of them dead.
  GeneratePiece();
  presenter->SetDimension(Mode2D());
  presenter->ShowPromotionPanel(false, false);
  playerTime = enemyTime = ChessTime;
  if (screenHooks) screenHooks->InitSettingPanel(*this);
  if (screenHooks) screenHooks->InitTag(*this);
  if (lessonHooks) lessonHooks->InitBeginner(*this);
  // A lesson keeps the pieces it was given: material odds and extra first moves are for ordinary
  // games and replays.
  if (!Beginner) {
    InitDrop();
    InitHandicap();
  }
  // Computer against computer is tested first, so it wins when both settings are on.
  if (CPUFellow()) vsMode = VSMode::EngineVsEngine;
  else if (CPU()) vsMode = White() ? VSMode::PlayerVsEngine : VSMode::EngineVsPlayer;
  else vsMode = VSMode::PlayerVsPlayer;
  if (vsMode != VSMode::PlayerVsPlayer && engineBridge) engineBridge->CreateEngines(*this);
  // Keepable looks at vsMode, so this comes after the mode is chosen. The request is then cleared,
  // so that the next screen does not resume by accident.
  const bool resume = ResumeKept && Keepable();
  ResumeKept = false;
  resumed_ = resume;
  // In both of these modes the computer has White and so moves first. A resumed game may have
  // either side to move, so RestoreKeptGame asks instead, after its replay.
  if (!resume && (vsMode == VSMode::EngineVsPlayer || vsMode == VSMode::EngineVsEngine)) RequestEngineMove(true);
  if (screenHooks) screenHooks->InitPieceCount(*this);
  if (adHooks) adHooks->LoadResultInterstitial(*this);
  InitLog();
  ShowCheckState(false);
  CheckDominance(true);
  presenter->ShowTurn(whiteTurn == White());
  // Comes after the variants and the engines are set up: the replay starts from the reduced or
  // handicap position, and it may end by asking the engine for a move.
  if (resume) RestoreKeptGame();
  ResumeKeptId = 0;
  // A zero id means not registered yet. A second Start must not add another callback, or the
  // clocks would run at double speed.
  if (!updateId_) {
    updateId_ = platform::FrameLoop::Main().AddUpdate(
        [this] { Update(static_cast<float>(platform::FrameLoop::Main().DeltaTime())); });
  }
}

// The clock test below works as an exclusive or: on White's turn playerTime runs while stopTurn is
// false and enemyTime while it is true, and on Black's turn the reverse.
void PieceManager::Update(float deltaTime) {
  playTime += deltaTime;
  // While the promotion panel is open the other side's clock runs.
  if (whiteTurn != stopTurn) playerTime -= deltaTime;
  else enemyTime -= deltaTime;
  presenter->SetClockText("Player : " + GetTimeString(playerTime) + "\nEnemy: " + GetTimeString(enemyTime));
  if (adHooks) adHooks->Update(*this);
  if (replayHooks) replayHooks->UpdateKifuPlay(*this);
  presenter->ShowTurn(whiteTurn == White());
  if (replayHooks) replayHooks->UpdatePrevTwo(*this);
  if (engineBridge) engineBridge->Update(*this);
  if (lessonHooks) lessonHooks->Update(*this);
}

// --- pieces ------------------------------------------------------------------------------------

std::vector<int> PieceManager::GetBoardInfo() {
  if (Beginner && BeginnerType == ::BeginnerType::Stalemate && lessonHooks)
    return lessonHooks->GetStalemateBoardInfo(*this);
  return BoardInfo;
}

void PieceManager::GeneratePiece() {
  const std::vector<int> info = GetBoardInfo();
  // On a rebuild the view drops its nodes while the pieces still exist. The lists and the single
  // pointers only borrow from pieces_, so they are emptied before it is cleared and none is left
  // dangling.
  if (generate) {
    for (Piece* p : pieceList) presenter->DestroyPiece(*p);
    pieceList.clear();
    piecePlayerList.clear();
    pieceEnemyList.clear();
    enpassantTargetPiece = hitPieceCurrent = enemy = promotionPiece = nullptr;
    pieces_.clear();
  }
  for (int y = 0; y < MassSize; ++y) {
    for (int x = 0; x < MassSize; ++x) {
      // The list starts with the top row, while y counts from the bottom: x 4, y 0 is entry 60,
      // and x 0, y 7 is entry 0. A list that is too short leaves the remaining squares empty.
      const size_t index = static_cast<size_t>((7 - y) * 8 + x);
      if (index >= info.size() || info[index] == 0) continue;
      const int code = info[index];
      // The sign of a code gives the side and its size the type plus one, so -3 is a Black piece
      // of type 2. A code beyond the known types is logged and its square stays empty.
      const int kind = std::abs(code) - 1;
      if (kind < 0 || kind >= static_cast<int>(PieceType::Max)) {
        platform::Log("駒コードが不正です: {} ({}, {})", code, x, y);
        continue;
      }
      auto owned = std::make_unique<Piece>(presenter);
      Piece& piece = *owned;
      // Taken before the push, so the id equals the piece's index in pieces_.
      piece.id = static_cast<int>(pieces_.size());
      pieces_.push_back(std::move(owned));
      ChangeModel(piece, static_cast<PieceType>(kind), code > 0, x, y);
      presenter->CreatePiece(piece);
      // A piece that starts away from its home square counts as moved, so a special setup gives it
      // no castling or double step. A White pawn on y 3 gets 1, one on y 1 gets 0. For a rook, any
      // corner will do for either side.
      switch (piece.pieceType) {
        case PieceType::King: piece.moveCount = (x == 4 && y == (piece.isPlayer ? 0 : 7)) ? 0 : 1; break;
        case PieceType::Rook: piece.moveCount = ((x == 0 || x == 7) && (y == 0 || y == 7)) ? 0 : 1; break;
        case PieceType::Pawn: piece.moveCount = y == (piece.isPlayer ? 1 : 6) ? 0 : 1; break;
        default: break;
      }
      (piece.isPlayer ? piecePlayerList : pieceEnemyList).push_back(&piece);
      pieceList.push_back(&piece);
    }
  }
  generate = true;
}

void PieceManager::ChangeModel(Piece& piece, PieceType type, bool isPlayer, int x, int y) {
  piece.Initialize(type, isPlayer, x, y);
  presenter->ChangeModel(piece);
}

Piece* PieceManager::GetPieceFromXY(int x, int y) const {
  for (Piece* p : pieceList)
    if (!p->isDead && p->x == x && p->y == y) return p;
  return nullptr;
}

// Captured pieces count too, and the first match in creation order wins, so the result may be a
// dead piece even when a live one stands on the square.
Piece* PieceManager::GetPieceFromXYOnly(int x, int y) const {
  for (Piece* p : pieceList)
    if (p->x == x && p->y == y) return p;
  return nullptr;
}

Piece* PieceManager::GetDeadPieceFromXY(int x, int y, bool isDead) const {
  for (Piece* p : pieceList)
    if (p->isDead == isDead && p->x == x && p->y == y) return p;
  return nullptr;
}

Piece* PieceManager::GetDeadPieceFromXYAndType(int x, int y, PieceType pieceType, bool isDead, bool isPlayer) const {
  for (Piece* p : pieceList)
    if (p->isDead == isDead && p->x == x && p->y == y && p->pieceType == pieceType && p->isPlayer == isPlayer) return p;
  return nullptr;
}

// --- variants ----------------------------------------------------------------------------------

void PieceManager::InitDrop() {
  int value = 0;
  if (IsLoadKifu()) {
    // A replay without its log keeps the normal start instead of falling back on the player's
    // current setting.
    if (!taikyokuLog) return;
    value = taikyokuLog->drop;
  } else {
    value = SaveData::Drop();
  }
  ApplyDrop(value);
}

void PieceManager::ApplyDrop(int value) {
  const auto drop = static_cast<Drop>(value);
  // None and values out of range leave both the pieces and the engine board untouched.
  if (value <= static_cast<int>(Drop::None) || value >= static_cast<int>(Drop::Max)) return;
  // Start again from the standard array, so that removals from an earlier call do not add up.
  defaultStartPosition = cgBoard::defaultStartPosition;
  switch (drop) {
    case Drop::N: SetDrop(PieceType::Knight); break;
    case Drop::R: SetDrop(PieceType::Rook); break;
    case Drop::B: SetDrop(PieceType::Bishop); break;
    case Drop::Q: SetDrop(PieceType::Queen); break;
    case Drop::QR:
      SetDrop(PieceType::Queen);
      SetDrop(PieceType::Rook);
      break;
    case Drop::QRN:
      SetDrop(PieceType::Queen);
      SetDrop(PieceType::Rook);
      SetDrop(PieceType::Knight);
      break;
    case Drop::QRNB:
      SetDrop(PieceType::Queen);
      SetDrop(PieceType::Rook);
      SetDrop(PieceType::Knight);
      SetDrop(PieceType::Bishop);
      break;
    default: break;
  }
  // The engine board takes its start position at construction, so it is replaced by one built from
  // the reduced array, and the handicap count is carried across by hand. Without this it would
  // still hold the removed pieces.
  const int keepHandiTurn = abstractBoard->handiTurn;
  abstractBoard = std::make_unique<cgBoard>(defaultStartPosition);
  abstractBoard->handiTurn = keepHandiTurn;
}

void PieceManager::SetDrop(PieceType pt, bool player) {
  // Every live piece of the type goes, so dropping rooks takes both. They are marked dead and stay
  // in the lists, which keeps the piece count and order that Restore relies on.
  for (Piece* p : player ? piecePlayerList : pieceEnemyList)
    if (!p->isDead && p->pieceType == pt) p->ChangeIsDead(true);
  SetDefaultStartPosition(pt);
}

void PieceManager::SetDefaultStartPosition(PieceType pt) {
  // Only the positive code is cleared: type 2 removes each 3 and leaves each -3 in place.
  const auto code = static_cast<int8_t>(static_cast<int>(pt) + 1);
  for (auto& c : defaultStartPosition)
    if (c == code) c = 0;
}

void PieceManager::InitHandicap() {
  int value = 0;
  if (IsLoadKifu()) {
    if (!taikyokuLog) return;
    value = taikyokuLog->handicap;
  } else {
    value = SaveData::Handicap();
  }
  ApplyHandicap(value);
}

void PieceManager::ApplyHandicap(int value) {
  if (value == static_cast<int>(Handicap::Two)) handiTurn = 2;
  else if (value == static_cast<int>(Handicap::Three)) handiTurn = 3;
  else return;
  // The engine board keeps its own count, which has to agree with the controller's.
  abstractBoard->handiTurn = handiTurn;
}

// --- buttons -----------------------------------------------------------------------------------

void PieceManager::ChangeWhite() { SaveData::SetWhite(!White()); }

void PieceManager::ChangeMark() {
  SetMark(!Mark());
  SyncMarkers();
}

void PieceManager::ChangeChessAnime() {
  if (AnimationNow()) return;
  SetChessAnime(!ChessAnime());
}

void PieceManager::ChangeDimension() {
  SetMode2D(!Mode2D());
  presenter->SetDimension(Mode2D());
}

void PieceManager::ChangeCamera() {
  if (screenHooks) screenHooks->ChangeCamera(*this);
}

void PieceManager::SettingOpen() {
  // The flag does more than track the panel: CanHint refuses a hint while it is set.
  settingOpen = true;
  presenter->ShowSettingPanel(true);
  if (screenHooks) screenHooks->StopCamera(*this, true);
}

void PieceManager::SettingClose() {
  settingOpen = false;
  presenter->ShowSettingPanel(false);
  if (screenHooks) screenHooks->StopCamera(*this, false);
}

void PieceManager::ResetButton() {
  if (screenHooks) screenHooks->ResetScreen(*this);
}

// --- snapshot ----------------------------------------------------------------------------------

PieceManager::Snapshot PieceManager::TakeSnapshot() const {
  // The state part of the controller is copied by value, but of the engine board only the number
  // of moves played is noted; Restore gets back there by reverting.
  Snapshot s{*this, {}, abstractBoard->moves.size()};
  // Between two moves nothing is selected and no move is in progress.
  s.state.hitPieceCurrent = s.state.promotionPiece = s.state.enemy = nullptr;
  s.state.moveOK = false;
  s.state.simpleMoveWork = cgSimpleMove::Null();
  s.pieces.reserve(pieceList.size());
  // Values are stored in pieceList order without ids, so position in the list is the only link
  // back to a piece.
  for (const Piece* p : pieceList) s.pieces.push_back(*p);
  return s;
}

void PieceManager::Restore(const Snapshot& s) {
  // Values are matched to pieces by index, so with a different count nothing is restored at all. A
  // snapshot does not survive a GeneratePiece that changes the number of pieces.
  if (s.pieces.size() != pieceList.size()) {
    platform::Log("スナップショットの駒数が合いません: {} / {}", s.pieces.size(), pieceList.size());
    return;
  }
  for (size_t i = 0; i < pieceList.size(); ++i) {
    Piece& p = *pieceList[i];
    // Compared before the values are overwritten. Only a changed type, such as a promotion taken
    // back, needs a new model.
    const bool changed = p.pieceType != s.pieces[i].pieceType;
    // Only the PieceState part is assigned, so id, name, ring flags and presenter stay with the
    // piece, and pointers to it remain valid.
    static_cast<PieceState&>(p) = s.pieces[i];
    // Hypothetical play must not show on the board, so the view is left alone then.
    if (!hypothetical) {
      if (changed) ChangeModel(p, p.pieceType, p.isPlayer, p.x, p.y);
      presenter->SetPieceAlive(p, !p.isDead);
      presenter->PlacePiece(p);
    }
  }
  // The loop after this brings the engine board back: 13 moves against a noted 10 means three
  // reverts. It can only go backwards, so the snapshot must come from earlier in the same line of
  // play.
  static_cast<PieceManagerState&>(*this) = s.state;
  while (abstractBoard->moves.size() > s.engineMoves) abstractBoard->revert();
  if (!stopTurn && !hypothetical) presenter->ShowPromotionPanel(false, false);
  // Selection, markers, check square and square control follow from the position, so they are
  // cleared or worked out again once the pieces and state are back.
  SetSelectEffect(nullptr);
  ClearMoveEffect();
  SyncMarkers();
  ShowCheckState(false);
  CheckDominance(true);
}
