#include "game/ad_hooks.h"

#include "game/game_handoff.h"

void ResultAdHooks::LoadResultInterstitial(PieceManager&) { placement.Load(); }

void ResultAdHooks::ShowResultInterstitial(PieceManager&) {
  // Lessons end through their own result panel and never show the interstitial.
  if (GameHandoff::Beginner) return;
  placement.ShowAfterGame();
}

void ResultAdHooks::Update(PieceManager&) { placement.Update(); }
