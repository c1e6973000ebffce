#include "shell/screens.h"

#include "common/dialog.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "mg/analytics.h"
#include "platform/service.h"
#include "platform/store.h"
#include "shell/ad_screens.h"
#include "shell/help_manager.h"
#include "shell/kifu_screen.h"
#include "shell/main_manager.h"
#include "shell/review_screen.h"
#include "shell/title.h"
#include "view/game_screen.h"

using namespace platform;
using namespace shell_style;

namespace {

struct Routing {
  bool firstSeen = false;
  std::string returnTo;  // the screen a run started on, loaded again after the boot screen
};

Routing& Route() {
  static Routing r;
  return r;
}

void BuildBoot(Scene& s) {
  // The application controller loads the language among its start-up steps; it needs the store.
  if (Service<KeyValueStore>::TryGet() && !MainManager::Instance())
    s.CreateNode(MainManager::ObjectName)->AddComponent<MainManager>();
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Felt);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;
}

}  // namespace

void ResetStartupRouting(bool routed) {
  Route() = Routing{};
  Route().firstSeen = routed;
}

void OnScreenLoadedForStartup(const std::string& name) {
  Routing& r = Route();
  if (!r.firstSeen) {
    r.firstSeen = true;
    if (name == BootScreenName) {
      Scene::Main().LoadScreen(1);
    } else {
      r.returnTo = name;
      Scene::Main().LoadScreen(BootScreenName);
    }
    return;
  }
  if (!r.returnTo.empty() && name == BootScreenName) {
    std::string target = std::move(r.returnTo);
    r.returnTo.clear();
    Scene::Main().LoadScreen(target);
  }
}

void RegisterScreens() {
  if (ScreenIndex(BootScreenName) >= 0) return;  // once per run
  SceneChange::RegisterFadeTemplate();
  DialogOpenClose::RegisterAnimations();
  InstallAdModule();
  RegisterScreen(BootScreenName, BuildBoot);
  RegisterScreen("Title", BuildTitleScreen, ScreenShape::Turns);
  RegisterGameScreen();
  RegisterHelpScreen();
  RegisterKifuScreen();
  RegisterReviewScreen();
  auto previous = Scene::Main().onScreenLoaded;
  Scene::Main().onScreenLoaded = [previous](const std::string& name) {
    if (previous) previous(name);
    // Every visible screen reports itself to analytics under its own name.
    if (name != BootScreenName) {
      Node* tracker = Scene::Main().CreateNode("Analytics Screen");
      tracker->SetActive(false);
      tracker->AddComponent<MG::GoogleAnalyticsScreen>()->title = name;
      tracker->SetActive(true);
    }
    OnScreenLoadedForStartup(name);
  };
}
