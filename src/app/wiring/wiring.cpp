#include "app/wiring/wiring.h"

#include "common/localization.h"
#include "platform/scene/scene.h"
#include "platform/service.h"
#include "platform/ui/layout_check.h"
#include "shell/game_screen_services.h"
#include "shell/screens.h"
#include "view/game_screen.h"
#include "view/game_screen_services.h"

void WireTheGame() {
  // records/ asks for the text table of the stored language; common/ loads it.
  platform::Service<LanguageLoader>::Set(&Localization::Loader());
  // The game screen (view/) asks the shell for the prompts over a result, the saved-games dialog,
  // the settings panel, the help pages and the ads.
  platform::Service<GameScreenServices>::Set(&ShellGameScreenServices());
  // The screens by name, in their list order.
  RegisterScreens();
}

std::vector<std::string> CheckShownLayout(float pixelsPerUnit, bool touch) {
  platform::LayoutCheckOptions o;
  o.pixelsPerUnit = pixelsPerUnit;
  if (touch) o.minTargetPixels = 44;
  o.placeOnly = [](const platform::Node& n) { return n.Name() == "Debug" || n.Name() == "Debug Object"; };
  // The board is drawn under the HUD, which leaves it clear.
  if (const GameScreen* game = GameScreen::Current()) o.regions.push_back(game->BoardRegion());
  return platform::CheckLayout(platform::Scene::Main(), o);
}
