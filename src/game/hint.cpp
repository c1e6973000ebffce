// The hint: the move the strongest level would play for the human, searched as a routine over
// frames like the computer's own moves, and shown on the board until the next move.
#include "game/piece_manager.h"
#include "platform/log.h"

bool PieceManager::CanHint() const {
  const bool againstComputer = vsMode == VSMode::PlayerVsEngine || vsMode == VSMode::EngineVsPlayer;
  return againstComputer && !Beginner && !IsLoadKifu() && !gameSet && !CheckCPUTurn() && !AnimationNow() &&
         !hintThinking && !settingOpen;
}

void PieceManager::RequestHint() {
  if (!CanHint()) return;
  hintThinking = true;
  hintEngine_ = CreateAI(HintLevel);
  hintEngine_->MakeMove(*abstractBoard, whiteTurn,
                        [this](const cgSimpleMove& move, cgEngineBase& engine) { OnHint(move, engine); });
}

void PieceManager::OnHint(const cgSimpleMove& answer, cgEngineBase& engine) {
  hintThinking = false;
  const cgSimpleMove move = VerifiedAIMove(answer, engine);
  if (gameSet || move.IsNull()) {
    platform::Log("ヒントの手がありません");
    return;
  }
  int fromX = 0, fromY = 0, toX = 0, toY = 0;
  move.GetFromIndex(fromX, fromY);
  move.GetToIndex(toX, toY);
  hintMove = std::array<int, 4>{fromX, fromY, toX, toY};
  ++hints;
  KeepGame();
  presenter->ShowHint(fromX, fromY, toX, toY);
}

void PieceManager::ClearHint() {
  if (!hintMove) return;
  hintMove.reset();
  presenter->HideHint();
}
