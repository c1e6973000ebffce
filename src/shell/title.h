#pragma once
// The title screen: the menu, the lesson buttons that appear as lessons are finished, the
// certificate, and the exit dialog on the back key.
#include <string>
#include <vector>

#include "mg/general.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "shell/exit_dialog.h"

class DialogOpenClose;

class TitleManager : public platform::ComponentOf<TitleManager> {
 public:
  static constexpr float CenterTwoButtonY = 50.0f;
  static constexpr float CenterThreeButtonY = 100.0f;
  static constexpr float UnderThreeButtonX = 200.0f;

  DialogOpenClose* exitDialog = nullptr;
  platform::Node* gameButton = nullptr;
  // Beneath the game button while an unfinished game is kept (the game button then continues it).
  platform::Node* newGameButton = nullptr;
  // Beside it while more than one is kept: the list of them all, and that list.
  platform::Node* keptListButton = nullptr;
  platform::Node* keptList = nullptr;
  platform::Node* pieveMoveButton = nullptr;
  platform::Node* normalRuleButton = nullptr;
  platform::Node* specialRuleButton = nullptr;
  platform::Node* certificationButton = nullptr;
  platform::Node* kifuButton = nullptr;
  platform::Node* puzzlesButton = nullptr;
  platform::Node* settingButton = nullptr;
  platform::Node* certificationWindow = nullptr;
  platform::Text* certificationDate = nullptr;
  platform::Image* certificationImage = nullptr;
  std::shared_ptr<platform::Sprite> certificationSpriteJp, certificationSpriteEn;
  platform::Node* arrow = nullptr;
  platform::Node* prButton = nullptr;
  platform::Image* titleImage = nullptr;
  std::shared_ptr<platform::Sprite> titleSpriteJp, titleSpriteEn;
  platform::Node* gameSetupPanel = nullptr;
  platform::Node* settingPanel = nullptr;
  // The server's app settings, fetched each time a title opens (its own Shown guards repeats).
  GeneralController generalController;

  // The screens reached from here. The help buttons set HelpManager::HelpTypeStatic first.
  static inline std::string HelpScene = "Help";
  static inline std::string KifuScene = "Kifu";

  void OnShow() override;
  void Update() override;

  // Menu handlers.
  void ExitButton();
  void GoPieceMove();
  void GoNormalRule();
  void GoSpecialRule();
  // Continues the kept unfinished game when there is one, else opens the game setup.
  void GoGame();
  void GoNewGame();
  // The most recently played kept game.
  void ContinueGame();
  void OpenKeptList();
  // The game button reads "Continue" while a game is kept, with "New game" beneath it (and the
  // list of the kept games beside it while there are several).
  void InitContinue();
  void GoKifu();
  void GoSetting();
  void OpenCertification();
  // Lays out the lesson buttons, the arrow, the certificate and the title by lesson progress.
  void InitBeginner();

  void Remap(const platform::CopyContext& ctx) override;

 private:
  void GoHelp(int helpType);
  void OpenPanel(platform::Node* panel);
};

// Builds the title screen.
void BuildTitleScreen(platform::Scene& scene);
