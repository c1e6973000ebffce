#pragma once
// What the game screen asks of the screens around it: the prompts over a result, the dialog that
// saves the game into a slot, the settings panel, the help pages and the ads. The view owns this
// seam, the shell fills it, and app/wiring plugs the shell's in. Without one (the view's own
// tests) every ask finds nothing there: no prompt opens, no panel or ad is built.
//
//   if (auto* services = platform::Service<GameScreenServices>::TryGet()) services->OpenKifuSave(pm);
#include <functional>

#include "platform/scene/scene.h"

class PieceManager;

// The settings panel as the game screen drives it.
class GameSettingPanel {
 public:
  virtual ~GameSettingPanel() = default;
  // Sets every toggle from the stored values, silently.
  virtual void Init() = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsOpen() const = 0;
  // Its "Back to title" inside a game: the game screen asks first whether to leave the game.
  std::function<void()> leaveToTitle;
};

class GameScreenServices {
 public:
  virtual ~GameScreenServices() = default;
  // The rating prompt's check of a result (TaikyokuLogData WIN / LOSE / DRAW); true when it opened.
  virtual bool RateCheck(int result) = 0;
  // Counts a result (a lesson's when `beginner`) for the promotional panel, which may then show.
  virtual void ChessInductionCheck(bool beginner) = 0;
  // Opens the dialog that saves the finished game into a slot.
  virtual void OpenKifuSave(PieceManager& pm) = 0;
  // The prompts drawn over the game screen take the back key first: closes the top one and
  // returns true, false when none is open.
  virtual bool CloseTopPrompt() = 0;
  // Builds the settings panel on `canvas`, closed; `holder` receives its node. Null when there is
  // none.
  virtual GameSettingPanel* BuildSettingPanel(platform::Scene& s, platform::Node* canvas, PieceManager& pm,
                                              platform::Node*& holder) = 0;
  // Leaves for the help pages of `helpType` (0 piece moves, 1 normal rules, 2 special rules);
  // `nextHelp`: the pages go on to the next lesson's.
  virtual void OpenHelp(int helpType, bool nextHelp) = 0;
  // The banner and the interstitial between games, made for the screen's life.
  virtual void AttachAds(platform::Scene& s, PieceManager& pm) = 0;
};
