#pragma once
// Work of the game screen that other parts of the program do for the controller. Each is an
// interface the owner installs on PieceManager; while one is missing the controller skips that
// step, so a game runs headless with none of them.
#include <vector>

#include "engine/cg_move.h"

class PieceManager;

// The computer opponent. CreateEngines runs when the screen opens (after the mode is chosen);
// MakeMove asks the engine of one side for its move on pm.abstractBoard. The answer comes back on
// a later frame and is played with PieceManager::StartPieceMove, then isAIThinking is cleared.
class EngineBridge {
 public:
  virtual ~EngineBridge() = default;
  virtual void CreateEngines(PieceManager& pm) = 0;
  virtual void MakeMove(PieceManager& pm, bool white) = 0;
  // Every frame: the thinking gauge.
  virtual void Update(PieceManager& pm) {}
};

// Lessons and stalemate puzzles.
class LessonHooks {
 public:
  virtual ~LessonHooks() = default;
  virtual void InitBeginner(PieceManager& pm) {}
  virtual void CheckBeginnerResult(PieceManager& pm, bool promotion) {}
  virtual void OpenBeginnerResult(PieceManager& pm, int result) {}
  // The pieces of the stalemate lesson's stage, as 64 piece codes.
  virtual std::vector<int> GetStalemateBoardInfo(PieceManager& pm) { return {}; }
  // Every frame: the lesson step.
  virtual void Update(PieceManager& pm) {}
};

// Replay of a saved slot and the two-move take-back.
class ReplayHooks {
 public:
  virtual ~ReplayHooks() = default;
  // First step of the screen: loads kifuAll and taikyokuLog of slot LoadKifuNo.
  virtual void InitKifu(PieceManager& pm) {}
  // Every frame: the replay counter, then (after the turn marks) the take-back button.
  virtual void UpdateKifuPlay(PieceManager& pm) {}
  virtual void UpdatePrevTwo(PieceManager& pm) {}
};

// The result-screen advertisement.
class AdHooks {
 public:
  virtual ~AdHooks() = default;
  virtual void LoadResultInterstitial(PieceManager& pm) {}
  virtual void ShowResultInterstitial(PieceManager& pm) {}
  // Every frame: a pending ad-finished action runs once.
  virtual void Update(PieceManager& pm) {}
};

// The camera, the name tags and the in-game settings panel of the screen.
class ScreenHooks {
 public:
  virtual ~ScreenHooks() = default;
  virtual void InitCamera(PieceManager& pm) {}
  virtual void InitSettingPanel(PieceManager& pm) {}
  virtual void InitTag(PieceManager& pm) {}
  virtual void InitPieceCount(PieceManager& pm) {}
  virtual void ChangeCamera(PieceManager& pm) {}
  // The free camera may (false) or may not (true) move.
  virtual void StopCamera(PieceManager& pm, bool stop) {}
  virtual void ResetScreen(PieceManager& pm) {}
};
