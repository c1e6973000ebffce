#pragma once
// The game screen built headless in the shared test world: the real board view, HUD and controller,
// touched through the real ray casts by canvas taps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/localization.h"
#include "common/scene_change.h"
#include "game/piece_manager.h"
#include "platform/device.h"
#include "platform/scene/testing.h"
#include "platform/service.h"
#include "shell/game_screen_services.h"
#include "support/test_world.h"
#include "view/game_screen.h"

namespace view_test {

struct Options {
  bool mode2D = true;
  bool white = true;
  bool cpu = false;
  bool anime = false;
  bool mark = true;
  bool dominance = false;
  bool legendShown = true;  // false: the legend shows itself as before a first game
  BeginnerType lesson = BeginnerType::None;  // opened as the help screen starts that lesson
};

class GameScreenTest : public ::testing::Test, public testsupport::TestWorld {
 protected:
  // Stores the options as the settings and opens the game screen (view_fixture.cpp).
  void Open(Options o = {});

  // With the fade registered a screen change runs over frames, and Leaving() names the screen it
  // goes to ("" while none runs).
  static void WatchScreenChanges() { SceneChange::RegisterFadeTemplate(); }
  static std::string Leaving() {
    SceneLoaderThread* loader = SceneLoader::sceneLoaderThread;
    return SceneLoader::IsActive() && loader ? loader->sceneName : "";
  }

  PieceManager& pm() { return *screen->pieceManager; }
  BoardView& board() { return screen->board; }
  GameHud& hud() { return screen->hud; }

  // A tap on a piece aims at its body (in 3D the pieces in front would take a tap at its foot);
  // a tap on a destination aims at the board.
  void TapSquare(int x, int y, float height = 0.02f) { world.Tap(board().SquareToCanvas(x, y, height)); }
  void TapPiece(int x, int y) { TapSquare(x, y, 0.15f); }
  // "e2e4" as two taps; waits for slides to finish.
  void Play(const char* move) {
    TapPiece(move[0] - 'a', move[1] - '1');
    TapSquare(move[2] - 'a', move[3] - '1');
    for (int i = 0; i < 240 && pm().animationCount > 0; ++i) world.Step(1);
  }
  Piece* At(int x, int y) { return pm().GetPieceFromXY(x, y); }

  static std::string Text(std::string_view key) { return Localization::GetText(key); }
  static platform::Vec2 Center(platform::Node* n) {
    platform::Vec2 c[4];
    n->WorldCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }
  // A finger on a shown node.
  void TapOn(platform::Node* n) {
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->ActiveInHierarchy()) << n->Name();
    world.Tap(Center(n));
  }

  // The shell answers what the screen asks of the rest of the game, as in the app.
  platform::ScopedService<GameScreenServices> screenServices_{&ShellGameScreenServices()};
  platform::FakeDevice device;
  platform::ScopedService<platform::Device> deviceService_{&device};
  platform::ScopedHeadlessScene world;
  GameScreen* screen = nullptr;
};

}  // namespace view_test
