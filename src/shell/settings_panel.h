#pragma once
// The settings panel: music and sound effects, move marks, the square-control overlay, piece
// animation and its speed, the 2D or 3D board and the language. It exists on the title menu and
// inside the game screen, where a few of its elements are swapped (a way back to the game and to
// the title instead of a plain close). Every switch writes its stored value at once.
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "view/game_screen_services.h"

class PieceManager;

class SettingManager : public platform::ComponentOf<SettingManager>, public GameSettingPanel {
 public:
  static constexpr const char* GameSceneName = "Game";

  PieceManager* pieceManager = nullptr;  // the game's controller inside the game screen
  platform::Node* activeObject = nullptr;
  std::vector<platform::Node*> gameDispList;  // shown only inside the game screen
  std::vector<platform::Node*> gameHideList;  // shown only outside it

  platform::Toggle* toggleBGM = nullptr;
  platform::Toggle* toggleSe = nullptr;
  platform::Toggle* toggleMark = nullptr;
  platform::Toggle* toggleDominance = nullptr;
  platform::Toggle* toggleCoordinates = nullptr;  // the board's a-h / 1-8 labels
  platform::Toggle* toggleAnime = nullptr;
  platform::Toggle* toggleAnimeSpeedFast = nullptr;
  platform::Toggle* toggleAnimeSpeedSlow = nullptr;
  platform::Toggle* toggleMode2D = nullptr;
  platform::Toggle* toggleMode3D = nullptr;
  platform::Toggle* toggleJP = nullptr;
  platform::Toggle* toggleUS = nullptr;
  platform::Toggle* toggleFullscreen = nullptr;  // only where the window can go full screen

  // Sets every toggle from the stored values, silently.
  void Init() override;
  void ToggleBGM(bool on);
  void ToggleSound(bool on);
  void ToggleMark(bool on);
  void ToggleDominance(bool on);
  void ToggleCoordinates(bool on);
  void ToggleAnime(bool on);
  void ToggleAnimeFast(bool on);
  void ToggleMode2D(bool on);
  void ToggleModeJP(bool on);
  void ToggleFullscreen(bool on);

  // Inside the game screen the controller opens and closes the panel through this
  // (PieceManager::SettingOpen / SettingClose reach it through the board presenter).
  void Show(bool show) override;
  bool IsOpen() const override;
  bool InGame() const { return inGame_; }

  void OnShow() override;
  void Update() override;
  void Remap(const platform::CopyContext& ctx) override;

 private:
  bool opened_ = false;
  bool inGame_ = false;
};

// Builds the panel on `canvas` and returns its holder (the node with the SettingManager).
// On the title menu (pieceManager null) the holder is built hidden: showing it opens the panel,
// and it hides itself again once the panel has closed. Inside the game screen the holder is shown
// and the panel stays closed until SettingManager::Show(true).
platform::Node* BuildSettingPanel(platform::Scene& s, platform::Node* canvas, PieceManager* pieceManager);
