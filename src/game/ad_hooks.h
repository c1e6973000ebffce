#pragma once
// The game controller's between-games interstitial: PieceManager asks through AdHooks, the
// placement of the ad module does the work.
#include "game/game_seams.h"
#include "mg/ad/ad_launcher.h"

class ResultAdHooks : public AdHooks {
 public:
  MG::Ad::InterstitialPlacement placement;

  void LoadResultInterstitial(PieceManager& pm) override;
  void ShowResultInterstitial(PieceManager& pm) override;
  void Update(PieceManager& pm) override;
};
