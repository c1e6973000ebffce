#pragma once
// The ad placements of the game's screens and the ad module's start-up.
#include "platform/scene/scene.h"

class PieceManager;
class ResultAdHooks;

// Once per run, when the application loads: the configuration fetch starts.
void InstallAdModule();
// The second network's start-up: MainManager's first step.
void InitializeAdNetwork();

// The game screen's ads: the banner and the interstitial between games (with its loading
// overlay), installed as pm.adHooks. Everything made here lives and dies with the screen.
ResultAdHooks* AttachGameScreenAds(platform::Scene& s, PieceManager& pm);
