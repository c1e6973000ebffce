#pragma once
// A game screen with the real computer opponent, stepped headless in the shared test world (memory
// store, seeded random source, uploads recorded, never sent), and helpers to play moves the way touches do.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cg_notation.h"
#include "game/engine_bridge.h"
#include "game/piece_manager.h"
#include "game/recording_presenter.h"
#include "game/rule_moves.h"
#include "platform/routine.h"
#include "support/test_world.h"

class BridgeTest : public testing::Test, public testsupport::TestWorld {
 protected:
  // The system clock (the computer's timing needs it) and a fixed seed; bridge_fixture.cpp.
  BridgeTest();
  ~BridgeTest() override {
    pm.reset();
    bridge.reset();
  }

  static const std::string& ShippedLines() {
    static const std::string text = LoadOpeningLines();
    return text;
  }

  // Opens the game screen with the computer on (unless `cpu` is false) at `level`.
  PieceManager& Open(int level, bool humanWhite = true, bool cpu = true,
                     std::optional<std::string> lines = std::nullopt);

  // Opens the game screen on what the store (or a continued game's setup) holds.
  PieceManager& OpenScreen(std::optional<std::string> lines = std::nullopt);

  // Steps frames until the computer has answered; false when it did not within the limit.
  bool WaitForEngine(int maxFrames = 20000) {
    return loop.StepUntil([&] { return !pm->isAIThinking && pm->animationCount == 0; }, maxFrames);
  }

  // One long-algebraic move by touches: the piece, its marker, the promotion choice.
  bool Touch(const std::string& m) {
    const std::optional<UciMoveText> t = ParseUciMove(m);
    if (!t) return false;
    Piece* piece = pm->GetPieceFromXY(t->fromX, t->fromY);
    if (!piece) return false;
    pm->PressBoard(piece, nullptr);
    const MoveEffect& marker = pm->moveEffectList[t->toY][t->toX];
    if (!pm->moveOK || pm->hitPieceCurrent != piece || !marker.active) return false;
    pm->PressBoard(nullptr, &marker);
    if (pm->stopTurn) pm->PromotionSuccess(t->promotion == PieceType::Max ? PieceType::Queen : t->promotion);
    return true;
  }

  bool TouchAll(const std::string& moves) {
    size_t start = 0;
    while (start < moves.size()) {
      size_t end = moves.find(' ', start);
      if (end == std::string::npos) end = moves.size();
      if (end > start && !Touch(moves.substr(start, end - start))) return false;
      start = end + 1;
    }
    return true;
  }

  // The game layer and the engine board show the same position.
  void ExpectBoardsInStep() const {
    cgBoard::Squares game{};
    for (const Piece* p : pm->pieceList)
      if (!p->isDead) game[AIIndexOf(p->x, p->y)] = static_cast<int8_t>((static_cast<int>(p->pieceType) + 1) * (p->isPlayer ? 1 : -1));
    EXPECT_EQ(game, pm->abstractBoard->squares) << pm->kifu;
  }

  platform::HeadlessLoop loop;
  RecordingBoardPresenter view;
  std::unique_ptr<EngineBridge> bridge;
  std::unique_ptr<PieceManager> pm;
};
