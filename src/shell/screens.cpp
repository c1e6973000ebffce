#include "shell/screens.h"

#include "mg/analytics.h"


#include "common/dialog.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/sound_manager.h"
#include "common/widgets.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "shell/ad_screens.h"
#include "shell/chess_induction.h"
#include "shell/help_manager.h"
#include "shell/kifu_screen.h"
#include "shell/main_manager.h"
#include "shell/panel_kit.h"
#include "shell/rate_dialog.h"
#include "shell/title.h"
#include "view/game_screen.h"

using namespace platform;
using namespace shell_style;

namespace {

ScreenBuilder& BootContent() {
  static ScreenBuilder b;
  return b;
}

struct Routing {
  bool firstSeen = false;
  std::string returnTo;  // the screen a run started on, loaded again after the boot screen
};

Routing& Route() {
  static Routing r;
  return r;
}

void BuildBoot(Scene& s) {
  // The text table follows the stored language from the first screen on.
  Localization::InstallLanguageHook();
  // The application controller loads the language among its start-up steps; it needs the store.
  if (Service<KeyValueStore>::TryGet() && !MainManager::Instance())
    s.CreateNode(MainManager::ObjectName)->AddComponent<MainManager>();
  if (BootContent()) BootContent()(s);
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Felt);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;
}

void BuildComingSoon(Scene& s, const std::string& name, const std::string& headingKey) {
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Paper);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;
  Node* bar = MakePanel(s, canvas, "Header", {0, CanvasHeight / 2 - 70}, {CanvasWidth, 140}, Felt);
  bar->GetComponent<Image>()->raycastTarget = false;
  Text* heading = MakeKeyedText(s, bar, "Heading", headingKey, {0, 0}, {600, 80}, 42, Paper);
  heading->bold = true;
  MakeKeyedText(s, canvas, "Notice", "title.comingSoon", {0, 80}, {600, 120}, 36, Ink);
  Node* back = MakeKeyedButton(s, canvas, "Back Button", "common.toTitle", {0, -80}, {360, 84}, ButtonKind::Primary, 34, true);
  back->GetComponent<Button>()->onClick.AddListener([] { SceneChange::FadeInOut("Title"); });
  auto* escape = canvas->AddComponent<EscapeManager>();
  escape->sceneName = "Title";
  Log("{}: this screen is not built yet; showing a notice", name);
}

// A screen whose own code registered it already keeps its layout.
void RegisterPlaceholder(const std::string& name, const std::string& headingKey) {
  if (ScreenIndex(name) >= 0) return;
  RegisterScreen(name, [name, headingKey](Scene& s) { BuildComingSoon(s, name, headingKey); });
}

}  // namespace

void SetBootContent(ScreenBuilder builder) { BootContent() = std::move(builder); }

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
  Localization::InstallLanguageHook();
  InstallAdModule();
  RegisterScreen(BootScreenName, BuildBoot);
  InstallTitlePanels();
  RegisterScreen("Title", BuildTitleScreen, ScreenShape::Turns);
  RegisterPlaceholder("Game", "title.game");
  RegisterGameScreen();
  InstallRatePrompt();
  RegisterPlaceholder("Help", "help.title");
  RegisterHelpScreen();
  InstallChessInduction();
  RegisterPlaceholder("Kifu", "title.kifu");
  RegisterKifuScreen();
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
