#pragma once
// The unfinished games kept for later (records/kept_game.h) as the title and the saved-games
// screen offer them: continue one, or look at them all in a short list with the opponent, the
// moves and the day each was last played.
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "records/kept_game.h"

// Opens the game screen on kept game `id` (0: the most recently played one), with that game's
// setup; the player's stored setup is left alone. False when there is no such game, or a screen
// change is already under way.
bool ContinueKeptGame(int id = 0);

// One line about a kept game: "Level 2 · White · 12 moves" and, on the next, its day.
std::string KeptGameSummary(const KeptGame& g);
std::string KeptGameDate(const KeptGame& g);

// The list dialog (hidden), on `canvas`. OpenKeptGamesList fills it from the store and shows it.
platform::Node* BuildKeptGamesList(platform::Scene& s, platform::Node* canvas);
void OpenKeptGamesList(platform::Node* list);
