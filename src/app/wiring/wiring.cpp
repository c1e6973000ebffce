#include "app/wiring/wiring.h"

#include "common/localization.h"
#include "platform/service.h"
#include "shell/game_screen_services.h"
#include "shell/screens.h"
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
