#pragma once
// Replay of a saved game and the two-half-move take-back, as the game screen's replay hooks. The
// steps themselves are PieceManager members (replay.cpp); the screen's buttons call them.
#include <memory>

#include "game/game_seams.h"

std::unique_ptr<ReplayHooks> MakeReplayHooks();
