#pragma once
// A game screen controller in the shared test world (memory store, fixed clock, recorded uploads).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/piece_manager.h"
#include "support/touch_move.h"
#include "game/recording_presenter.h"
#include "support/test_world.h"

// Records what the controller asks of the computer opponent.
class RecordingEngine : public EngineBridge {
 public:
  int created = 0;
  std::vector<bool> asked;  // the colour of each request
  void CreateEngines(PieceManager&) override { ++created; }
  void MakeMove(PieceManager&, bool white) override { asked.push_back(white); }
};

class GameTest : public testing::Test, public testsupport::TestWorld {
 protected:
  // Two players, no slides (game_fixture.cpp: the settings stay out of this header).
  GameTest();
  ~GameTest() override;

  PieceManager& Open() {
    pm = std::make_unique<PieceManager>(&view);
    pm->engineBridge = &engine;
    pm->Start();
    return *pm;
  }

  // Plays long-algebraic moves the way touches do; stops at the first one the board refuses.
  bool Play(const std::string& moves) {
    std::istringstream in(moves);
    for (std::string m; in >> m;)
      if (!testsupport::TouchMove(*pm, m)) return false;
    return true;
  }

  RecordingBoardPresenter view;
  RecordingEngine engine;
  std::unique_ptr<PieceManager> pm;
};
