#pragma once
// The game screen "Game": the board view, the HUD and the controller, made together when the
// screen opens and discarded with it.
#include <memory>

#include "game/game_seams.h"
#include "game/screen_events.h"
#include "lessons/beginner_lesson.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/layout_check.h"
#include "view/board_keys.h"
#include "view/board_view.h"
#include "view/game_hud.h"

class PieceManager;

// Owns everything of one visit of the game screen and runs the view's part of each frame.
class GameScreen : public platform::ComponentOf<GameScreen> {
 public:
  GameScreen();
  GameScreen(const GameScreen&);
  ~GameScreen() override;

  // The running screen, or null (scripts, tests, the other screens' panels).
  static GameScreen* Current();

  BoardView board;
  GameHud hud;
  BoardKeys keys;
  std::unique_ptr<EngineBridge> engineBridge;
  std::unique_ptr<ReplayHooks> replayHooks;
  std::unique_ptr<BeginnerLesson> lessonHooks;
  std::unique_ptr<PieceManager> pieceManager;
  // The controller's screen duties (camera, tags, counters, settings panel, a new game).
  std::unique_ptr<ScreenHooks> screenHooks;
  // Screens, help, sounds: what the game asks beside the board.
  std::unique_ptr<ScreenEvents> screenEvents;

  // The board's state from the controller: the human's side, the pieces and what a touch may do.
  // Each frame before the touches, and after each touch the controller answers.
  void FillBoard();

  void Update() override;
  // A turn of the canvas keeps the game: the HUD's computed places and the camera follow.
  void OnCanvasChanged() override;

  // The board as the layout check sees it: what the HUD must leave clear, and what may lie on it
  // (the banners and panels that speak of the board, and the developer panel along its edge).
  platform::LayoutRegion BoardRegion() const;
};

// Registers the "Game" screen by name (the shell's screen list calls it).
void RegisterGameScreen();
// Builds the game screen into a scene (what the registered screen does).
void BuildGameScreen(platform::Scene& s);
