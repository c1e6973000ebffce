/*
 * Builds the scene of one game, links its parts and drives the view each frame. BuildGameScreen
 * makes one node with the screen on it, builds the board, HUD and keys, then hands raw pointers
 * around between them, the controller and the hook objects that the screen owns. The controller
 * starts last, because it may call into any of these as soon as it runs. Update and
 * OnCanvasChanged wait for the controller, so a screen that was never wired stays idle.
 */
#include "view/game_screen.h"

#include "game/engine_bridge.h"
#include "game/piece_manager.h"
#include "game/replay.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "view/game_screen_services.h"
#include "view/observation_camera.h"

using namespace platform;

namespace {
GameScreen* current = nullptr;
}

GameScreen::GameScreen() = default;
// Copies nothing: the unique_ptr members can't be copied, so the copy begins with default parts
// and no controller, and its Update returns at once.
GameScreen::GameScreen(const GameScreen&) : ComponentOf<GameScreen>() {}

GameScreen::~GameScreen() {
  // The controller first: its routines and frame duty talk to the view.
  pieceManager.reset();
  engineBridge.reset();
  replayHooks.reset();
  lessonHooks.reset();
  // A newer screen may already have registered itself, and the old one's end must not clear that
  // pointer.
  if (current == this) current = nullptr;
}

GameScreen* GameScreen::Current() { return current; }

void GameScreen::Update() {
  if (!pieceManager) return;
  keys.Update(static_cast<float>(FrameLoop::Main().DeltaTime()));
  board.UpdateRay();
  board.SyncSettings();
  hud.Update(static_cast<float>(FrameLoop::Main().DeltaTime()));
}

void GameScreen::OnCanvasChanged() {
  if (!pieceManager) return;
  hud.OnCanvasChanged();
  board.FrameCamera();
}

LayoutRegion GameScreen::BoardRegion() const {
  LayoutRegion r;
  r.name = board.Mode2DShown() ? "the 2D board" : "the 3D board";
  r.box = board.CanvasExtent();
  r.layer = hud.canvas;
  r.mayCover = [](const Node& n) {
    // Messages about the board shown on it for a moment, a lesson's banner, the promotion choice
    // (wide, over the board's middle), and the developer panel on its top edge.
    static const char* const over[] = {"Check Banner", "Reason Line", "Toast", "Rule Effect", "Promotion", "Debug"};
    // Compares whole names, so renaming one of these nodes takes away its leave to cover the
    // board.
    for (const char* name : over)
      if (n.Name() == name) return true;
    return false;
  };
  return r;
}

void BuildGameScreen(Scene& s) {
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
  screen->hud.closeBoardLayer = [screen] { return screen->keys.CloseLayer(); };
  screen->pieceManager = std::make_unique<PieceManager>(&screen->board);
  PieceManager& pm = *screen->pieceManager;
  screen->board.pm = &pm;
  screen->hud.pm = &pm;
  screen->keys.pm = &pm;
  screen->keys.hud = &screen->hud;
  pm.screenHooks = &screen->board;
  screen->engineBridge = MakeEngineBridge();
  pm.engineBridge = screen->engineBridge.get();
  screen->replayHooks = MakeReplayHooks();
  pm.replayHooks = screen->replayHooks.get();
  screen->lessonHooks = MakeLessonHooks();
  pm.lessonHooks = screen->lessonHooks.get();
  screen->hud.lesson.pm = &pm;
  screen->hud.lesson.lesson = screen->lessonHooks.get();
  if (auto* services = Service<GameScreenServices>::TryGet()) services->AttachAds(s, pm);
  pm.Start();
  Log("対局画面を開きました");
}

void RegisterGameScreen() { RegisterScreen("Game", BuildGameScreen, ScreenShape::Turns); }
