#pragma once
// The shell's answers to what the game screen asks (view/game_screen_services.h): the rating
// prompt, the promotional panel, the saved-games dialog, the settings panel, the help pages and
// the ads. app/wiring plugs it in.
#include "view/game_screen_services.h"

GameScreenServices& ShellGameScreenServices();
