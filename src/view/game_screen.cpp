/*
 * Assembles the "Game" screen and joins the rules controller, the board view, the HUD and the key
 * entry through pointers, hooks and callbacks. Each frame the controller's state flows outwards as
 * two snapshots, a BoardState for the board and a HudState for the HUD. Touches flow the other
 * way, from the board's events into the controller, and the board is refilled straight after. The
 * wiring has to be complete before the controller starts, and the controller has to go before the
 * hooks it points to.
 */
#include "view/game_screen.h"

#include "game/engine_bridge.h"
#include "engine/cg_board.h"
#include "game/piece_manager.h"
#include "game/replay.h"
#include "records/taikyoku_log.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "common/scene_change.h"
#include "common/sound_manager.h"
#include "view/game_screen_services.h"
#include "view/observation_camera.h"

using namespace platform;

namespace {
// Not owned: set while a screen is being built and cleared by that screen's destructor.
GameScreen* current = nullptr;

class GameScreenHooks final : public ScreenHooks {
 public:
  explicit GameScreenHooks(GameScreen& screen) : screen_(screen) {}
  void InitCamera(PieceManager& pm) override {
    // Filled first, so the board already has the side and the pieces when its camera is set up.
    screen_.FillBoard();
    screen_.board.InitCamera(pm.White());
  }
  void InitSettingPanel(PieceManager&) override { screen_.hud.InitSettingPanel(); }
  void InitTag(PieceManager&) override { screen_.hud.InitTag(); }
  void InitPieceCount(PieceManager&) override { screen_.hud.InitPieceCount(); }
  void ChangeCamera(PieceManager&) override { screen_.board.ChangeCamera(); }
  // A stop with the settings closed raises StopCamera. Any other call copies settingOpen into
  // OnObject, so a call with stop false and the panel closed clears OnObject but leaves StopCamera
  // as it was.
  void StopCamera(PieceManager& pm, bool stop) override {
    // The controller asks for a press on a piece and for the settings panel; the panel is the one
    // that is open while it asks.
    if (stop && !pm.settingOpen) ObservationCamera::StopCamera = true;
    else ObservationCamera::OnObject = pm.settingOpen;
  }
  void ResetScreen(PieceManager&) override { SceneChange::FadeInOut("Game"); }

 private:
  GameScreen& screen_;
};

// The game's other asks: screens and help by the shell's services, sounds by the sound manager.
class GameScreenEvents final : public ScreenEvents {
 public:
  void ChangeScreen(std::string_view name) override { SceneChange::FadeInOut(name); }
  void OpenHelp(int helpType, bool nextHelp) override {
    // With no service registered the request is dropped.
    if (auto* services = Service<GameScreenServices>::TryGet()) services->OpenHelp(helpType, nextHelp);
  }
  void PlaySe(std::string_view name, bool loop) override { SoundManager::PlaySe(name, loop); }
  void StopSe(std::string_view name) override { SoundManager::StopSe(name); }
  void SetMusicVolume(float volume) override { SoundManager::Volume::SetBgm(volume); }
  void ChessInductionCheck(bool beginner) override {
    if (auto* services = Service<GameScreenServices>::TryGet()) services->ChessInductionCheck(beginner);
  }
};

HudState HudStateOf(const PieceManager& pm) {
  HudState h;
  h.thinking = pm.thinkingObjectActive;
  h.thinkingGaugeWidth = pm.thinkingGaugeWidth;
  h.engineThinking = pm.isAIThinking;
  h.replayControls = pm.kifuPlayObjectActive;
  h.liveControls = pm.liveControlsActive;
  h.footerButtons = pm.footerButtonsActive;
  h.turnText = pm.kifuTurnText;
  // Stays empty unless a kept game is loaded and its log is present. At move 12 of a 40-move game,
  // ply is 12 and plies is 40.
  if (PieceManager::IsLoadKifu() && pm.taikyokuLog) {
    const TaikyokuLogData& log = *pm.taikyokuLog;
    h.replay = HudState::Replay{pm.nante, log.nante, log.result, log.playerType == PlayerType::Player, log.sente == 0};
  }
  h.takeBackEnabled = pm.prevTwoButtonInteractable;
  const bool againstComputer = pm.vsMode == VSMode::PlayerVsEngine || pm.vsMode == VSMode::EngineVsPlayer;
  h.hintShown = againstComputer && !PieceManager::IsLoadKifu() && !PieceManager::Beginner && !pm.gameSet;
  // CanHint is asked only when the button is shown at all.
  h.hintEnabled = h.hintShown && pm.CanHint();
  h.gameSet = pm.gameSet;
  h.takeBackDialog = pm.prevTwoDialogActive;
  // Three states: empty outside the en passant lesson, true while Black is to move, false on
  // White's turn or once the game is over.
  if (PieceManager::BeginnerType == BeginnerType::Enpassant) h.lessonBlackMoving = !pm.whiteTurn && !pm.gameSet;
  // The developer panel's line.
  std::string t = std::to_string(pm.nante) + "Turn : ";
  // ignoreTurn takes precedence over the side to move. The second mark comes from abstractBoard,
  // so the two turns can be compared; with no board it reads 板黒. Move 12, White to move in both,
  // in check, count50 at 3 gives "12Turn : 白 板白C3/50".
  t += pm.ignoreTurn ? "無視" : pm.whiteTurn ? "白" : "黒";
  t += pm.abstractBoard && pm.abstractBoard->whiteTurnToMove() ? " 板白" : " 板黒";
  if (pm.isCheck) t += "C";
  if (pm.isCheckmate) t += "M";
  if (pm.isStalemate) t += "S";
  if (pm.isPowerLack) t += "L";
  if (pm.isThreefoldRepetition) t += "T";
  t += std::to_string(pm.count50) + "/50";
  h.debugTurn = std::move(t);
  h.debugWhiteTurn = pm.whiteTurn;
  return h;
}

}  // namespace

GameScreen::GameScreen() = default;
// A copy takes nothing over: it has no controller, so Update, FillBoard and OnCanvasChanged return
// at once.
GameScreen::GameScreen(const GameScreen&) : ComponentOf<GameScreen>() {}

GameScreen::~GameScreen() {
  // The controller first: its routines and frame duty talk to the view.
  pieceManager.reset();
  engineBridge.reset();
  replayHooks.reset();
  lessonHooks.reset();
  // If another screen has already become current, its pointer is kept.
  if (current == this) current = nullptr;
}

GameScreen* GameScreen::Current() { return current; }

void GameScreen::Update() {
  if (!pieceManager) return;
  // Key entry runs before the fill, so its effects on the controller reach the board in this
  // frame, and the fill runs before UpdateRay, so touches meet current flags.
  keys.Update(static_cast<float>(FrameLoop::Main().DeltaTime()));
  FillBoard();
  board.UpdateRay();
  board.SyncSettings();
  // The back key first: what it closes is drawn closed in the same frame.
  if (Input::BackKeyDown()) hud.BackKey();
  hud.Update(HudStateOf(*pieceManager), static_cast<float>(FrameLoop::Main().DeltaTime()));
}

void GameScreen::FillBoard() {
  if (!pieceManager) return;
  const PieceManager& pm = *pieceManager;
  // Starts from what the board shows now, so fields not set below carry over. The piece list is
  // rebuilt from nothing, and dead pieces stay in it, marked as not alive.
  BoardState s = board.Shown();
  s.flipped = !pm.White();
  s.pieces.clear();
  for (const Piece* p : pm.pieceList) s.pieces.push_back({p->id, p->x, p->y, !p->isDead});
  s.touch.accepts = pm.AcceptsTouch();
  // -1 means that no piece is selected.
  s.touch.selected = pm.hitPieceCurrent ? pm.hitPieceCurrent->id : -1;
  s.touch.moveOK = pm.moveOK;
  s.touch.hypothetical = pm.hypothetical;
  s.touch.animating = pm.AnimationNow();
  board.Show(s);
}

void GameScreen::OnCanvasChanged() {
  if (!pieceManager) return;
  // The HUD moves its parts first; the camera is framed after that layout has settled.
  hud.OnCanvasChanged();
  board.FrameCamera();
}

LayoutRegion GameScreen::BoardRegion() const {
  LayoutRegion r;
  r.name = board.Mode2DShown() ? "the 2D board" : "the 3D board";
  r.box = board.CanvasExtent();
  r.layer = hud.canvas;
  // Matches exact node names, so renaming one of these nodes means changing the list too.
  r.mayCover = [](const Node& n) {
    // Messages about the board shown on it for a moment, a lesson's banner, the promotion choice
    // (wide, over the board's middle), and the developer panel on its top edge.
    static const char* const over[] = {"Check Banner", "Reason Line", "Toast", "Rule Effect", "Promotion", "Debug"};
    for (const char* name : over)
      if (n.Name() == name) return true;
    return false;
  };
  return r;
}

void BuildGameScreen(Scene& s) {
  // These flags are static and would otherwise carry over from the previous game screen.
  ObservationCamera::ResetFlags();
  Node* root = s.CreateNode("GameManager");
  auto* screen = root->AddComponent<GameScreen>();
  current = screen;
  screen->board.Build(s);
  screen->hud.board = &screen->board;
  screen->hud.Build(s);
  screen->board.hud = &screen->hud;
  screen->keys.Build(s, screen->hud.canvas);
  screen->keys.entryBox->SetSiblingIndex(screen->hud.changeResultUI.root->SiblingIndex());  // under the panels
  // The callbacks capture the raw screen pointer; they are stored in the screen's own members.
  screen->hud.closeBoardLayer = [screen] { return screen->keys.CloseLayer(); };
  screen->screenEvents = std::make_unique<GameScreenEvents>();
  screen->pieceManager = std::make_unique<PieceManager>(&screen->board, screen->screenEvents.get());
  PieceManager& pm = *screen->pieceManager;
  screen->hud.pm = &pm;
  screen->keys.pm = &pm;
  screen->keys.hud = &screen->hud;
  // The board's touches go to the rules, and the board learns at once what they answered.
  screen->board.events.pressedWhileClosed = [screen] {
    screen->pieceManager->PressWhileClosed();
    screen->FillBoard();
  };
  screen->board.events.piecePressed = [screen](int id) {
    PieceManager& m = *screen->pieceManager;
    // Stays null when no living piece has this id, and PressBoard then receives neither a piece
    // nor a marker.
    Piece* piece = nullptr;
    for (Piece* p : m.pieceList)
      if (p->id == id && !p->isDead) piece = p;
    m.PressBoard(piece, nullptr);
    screen->FillBoard();
  };
  screen->board.events.markerPressed = [screen](int x, int y) {
    PieceManager& m = *screen->pieceManager;
    // Indexed by row first: x 3, y 5 is moveEffectList[5][3]. Both must lie within the list.
    m.PressBoard(nullptr, &m.moveEffectList[static_cast<size_t>(y)][static_cast<size_t>(x)]);
    screen->FillBoard();
  };
  screen->board.events.squarePressed = [screen](int x, int y) {
    screen->pieceManager->PressSquare(x, y);
    screen->FillBoard();
  };
  screen->screenHooks = std::make_unique<GameScreenHooks>(*screen);
  pm.screenHooks = screen->screenHooks.get();
  screen->FillBoard();
  screen->engineBridge = MakeEngineBridge();
  // The controller gets plain pointers to its hooks; the screen keeps ownership, which is why its
  // destructor resets the controller first.
  pm.engineBridge = screen->engineBridge.get();
  screen->replayHooks = MakeReplayHooks();
  pm.replayHooks = screen->replayHooks.get();
  screen->lessonHooks = MakeLessonHooks();
  pm.lessonHooks = screen->lessonHooks.get();
  screen->hud.lesson.pm = &pm;
  screen->hud.lesson.lesson = screen->lessonHooks.get();
  if (auto* services = Service<GameScreenServices>::TryGet()) services->AttachAds(s, pm);
  // Last, because the controller may call its hooks, events and views from here on.
  pm.Start();
  Log("対局画面を開きました");
}

// The name must match the one ResetScreen fades to, or a restart would not find this screen.
void RegisterGameScreen() { RegisterScreen("Game", BuildGameScreen, ScreenShape::Turns); }
