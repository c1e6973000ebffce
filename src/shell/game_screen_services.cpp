/*
 * Answers what the game screen asks of the shell through one object without state of its own,
 * which ShellGameScreenServices hands out by reference. Several calls go straight on to the shell
 * code for the feature; closing a prompt, building the settings panel and opening the help add
 * steps here.
 */
#include "shell/game_screen_services.h"

#include "common/dialog.h"
#include "common/scene_change.h"
#include "shell/ad_screens.h"
#include "shell/chess_induction.h"
#include "shell/help_manager.h"
#include "shell/kifu_screen.h"
#include "shell/rate_dialog.h"
#include "shell/settings_panel.h"

using namespace platform;

namespace {

class ShellServices : public GameScreenServices {
 public:
  bool RateCheck(int result) override { return SecondRateDialog::RateCheck(result); }

  void ChessInductionCheck(bool beginner) override { CurrentChessInduction().ChessInductionCheck(beginner); }

  void OpenKifuSave(PieceManager& pm) override { OpenGameKifuSave(pm); }

  // Returns true when a prompt took the request. A panel whose closeFlg is already set is not
  // closed again but still counts, so the rating prompt behind it is left alone.
  bool CloseTopPrompt() override {
    // The promotional panel's canvas is drawn above the rating prompt's.
    for (ChessInduction* c : Scene::Main().FindAll<ChessInduction>()) {
      Node* p = c->panel ? c->panel : c->NodePtr();
      if (!p || !p->ActiveSelf()) continue;
      auto* d = p->GetComponent<DialogOpenClose>();
      if (!d || !d->closeFlg) c->Close();
      return true;
    }
    SecondRateDialog* rate = SecondRateDialog::Current();
    return rate && rate->BackKey();
  }

  GameSettingPanel* BuildSettingPanel(Scene& s, Node* canvas, PieceManager& pm, Node*& holder) override {
    holder = ::BuildSettingPanel(s, canvas, &pm);
    return holder ? holder->GetComponent<SettingManager>() : nullptr;
  }

  // Both statics are set before the scene change because the help screen reads them while it is
  // being built.
  void OpenHelp(int helpType, bool nextHelp) override {
    HelpManager::HelpTypeStatic = static_cast<HelpManager::HelpType>(helpType);
    HelpManager::NextHelp = nextHelp;
    SceneChange::FadeInOut("Help");
  }

  void AttachAds(Scene& s, PieceManager& pm) override { AttachGameScreenAds(s, pm); }
};

}  // namespace

GameScreenServices& ShellGameScreenServices() {
  static ShellServices services;
  return services;
}
