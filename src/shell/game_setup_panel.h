#pragma once
// The game-setup panel of the title menu: who to play (the computer or a friend on this device),
// which colour, how strong the computer is, and an optional piece-odds or extra-move handicap.
// Every choice is stored at once; the game screen reads the stored values when it opens.
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

#include <vector>

class GameSettingManager : public platform::ComponentOf<GameSettingManager> {
 public:
  static constexpr int DropCount = 8;      // PieceManager::Drop None..QRNB
  static constexpr int HandicapCount = 3;  // PieceManager::Handicap None..Three

  platform::Toggle* toggleCPU = nullptr;
  platform::Toggle* toggleHuman = nullptr;
  platform::Toggle* toggleWhite = nullptr;
  platform::Toggle* toggleBlack = nullptr;
  platform::Dropdown* dropdownCPULevel = nullptr;
  platform::Node* cpuLevelCover = nullptr;
  platform::Node* debugObject = nullptr;
  platform::Dropdown* dropdownCPU2Level = nullptr;
  platform::Dropdown* dropdownDrop = nullptr;
  platform::Dropdown* dropdownHandicap = nullptr;
  // Under the level list: why the levels played by Stockfish are missing, when they are.
  platform::Node* levelNote = nullptr;

  // Sets every control from the stored values (the panel does it when it is built).
  void Init();
  // The choice lists in the current language, keeping their selections.
  void RefreshOptionTexts();

  void ToggleCPU(bool on);
  void ToggleWhite(bool on);
  void ChangeCPULevel(int index);
  void ChangeCPU2Level(int index);
  void ChangeDrop(int index);
  void ChangeHandicap(int index);
  // An ordinary game: no replay, no lesson, then the game screen behind a fade. Games kept for
  // later stay kept.
  void GameStart();
  // Debug builds: the computer plays both sides.
  void AIGameStart();

  // The language may have changed since the lists were filled.
  void OnShow() override { RefreshOptionTexts(); }
  void Remap(const platform::CopyContext& ctx) override;

 private:
  std::vector<int> ladderIds_;  // the ladder id of each entry of dropdownCPULevel
  void ShowCover();
  // The entry of dropdownCPULevel the store's level is; -1 for none.
  int LadderIndex() const;
  void StartGame(bool cpuFellow);
};

// Builds the panel (hidden) on `canvas` and returns its root, a dialog that opens with
// DialogOpenClose::Open().
platform::Node* BuildGameSetupPanel(platform::Scene& s, platform::Node* canvas);
