#pragma once
// A game screen controller over a memory store, a fixed clock and a recording upload sender.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/piece_manager.h"
#include "support/touch_move.h"
#include "game/recording_presenter.h"
#include "mg/server_calls.h"
#include "platform/clock.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

class RecordingServerCalls : public MG::GameServerCalls {
 public:
  std::vector<MG::FinishedGame> games;
  void UpdateTutorial(int) override {}
  void InsertKifu(const MG::FinishedGame& game) override { games.push_back(game); }
};

// Records what the controller asks of the computer opponent.
class RecordingEngine : public EngineBridge {
 public:
  int created = 0;
  std::vector<bool> asked;  // the colour of each request
  void CreateEngines(PieceManager&) override { ++created; }
  void MakeMove(PieceManager&, bool white) override { asked.push_back(white); }
};

class GameTest : public testing::Test {
 protected:
  GameTest() {
    platform::FrameLoop::Main().Reset();
    PieceManager::LoadKifuNo = 0;
    PieceManager::SetBeginner(BeginnerType::None, true);
    SaveData::SetCPU(false);
    SaveData::SetChessAnime(false);
  }
  ~GameTest() override {
    pm.reset();
    SaveData::SetPlayingSetup(std::nullopt);
    PieceManager::ResumeKept = false;
    PieceManager::ResumeKeptId = 0;
    PieceManager::LoadKifuNo = 0;
    PieceManager::SetBeginner(BeginnerType::None, true);
    platform::FrameLoop::Main().Reset();
  }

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

  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeScope{store.get()};
  platform::FixedClock clock{{2024, 5, 1, 13, 45, 7}};
  platform::ScopedService<platform::Clock> clockScope{&clock};
  RecordingServerCalls server;
  platform::ScopedService<MG::GameServerCalls> serverScope{&server};
  RecordingBoardPresenter view;
  RecordingEngine engine;
  std::unique_ptr<PieceManager> pm;
};
