// The computer opponent on the game screen: engines per level, requests on its turn, its answer
// played through the move cycle, the legality guard and the thinking gauge.
#include <gtest/gtest.h>

#include "game/bridge_fixture.h"
#include "platform/log.h"
#include "records/save_data.h"

namespace {

TEST_F(BridgeTest, LevelsGiveTheirEnginesDepthsAndBook) {
  struct Row {
    int level;
    bool reverse;
    int weak, strong, endGame;
    bool trace;
  };
  const Row rows[] = {{1, true, 3, 3, 5, false}, {2, false, 2, 2, 5, true}, {3, false, 3, 2, 5, true},
                      {0, false, 4, 4, 5, false}, {4, false, 4, 4, 5, false}};
  Open(1, true, false);
  pm->traceHolder.textAsset = ShippedLines();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    std::unique_ptr<cgEngineBase> e = pm->CreateAI(r.level);
    auto* ab = dynamic_cast<cgAlphaBetaEngine*>(e.get());
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(dynamic_cast<cgAlphaBetaReverseEngine*>(e.get()) != nullptr, r.reverse);
    EXPECT_EQ(ab->SearchDepthWeak, r.weak);
    EXPECT_EQ(ab->SearchDepthStrong, r.strong);
    EXPECT_EQ(ab->SearchDepthEndGame, r.endGame);
    EXPECT_EQ(e->isUseTrace, r.trace);
    EXPECT_EQ(e->traceDataList.has_value() && !e->traceDataList->empty(), r.trace);
  }
}

TEST_F(BridgeTest, TraceLinesAreReadAsTheGameWritesThem) {
  Open(2, true, false);
  // Short lines and empty tokens are skipped; castling belongs to the side whose turn it is.
  pm->traceHolder.textAsset =
      "Pe2_Pe4 Pe7_Pe5\n"
      "Pe2_Pe4  Pe7_Pe5 Ng1_Nf3 Ng8_Nf6 Bf1_Bc4 Bf8_Bc5 O-O O-O\n"
      "\n"
      "Pe2_Pe4 Pd7_Pd5 Pe4_Pd5_Pd5 Qd8_Qd5_Pd5 Pd2_Pd4 Px7_Px6\n";
  const cgEngineBase::TraceData lines = pm->GetTraceData();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 8u);
  EXPECT_TRUE(lines[0][6].SameMove(cgCastlingMove::WhiteShort()));
  EXPECT_TRUE(lines[0][7].SameMove(cgCastlingMove::BlackShort()));
  EXPECT_EQ(pm->traceHolder.traceList.size(), 5u);  // every piece of the text, empty ones too
  // The capture on d5 is an ordinary capture, not an en passant move.
  EXPECT_FALSE(lines[1][2].IsEnPassant());
}

TEST_F(BridgeTest, ConvertCgSimpleMoveGivesEngineSquares) {
  Open(1, true, false);
  struct Case {
    const char* token;
    bool white;
    cgSimpleMove expected;
  };
  const Case cases[] = {
      {"O-O", true, cgCastlingMove(60, 62, 0, 63, 61)},
      {"O-O-O", true, cgCastlingMove::WhiteLong()},
      {"O-O", false, cgCastlingMove::BlackShort()},
      {"O-O-O", false, cgCastlingMove(4, 2, 0, 0, 3)},
      {"Pe2_Pe4", true, cgSimpleMove(52, 36)},
      {"Pe5_Pd6_Pd5", true, cgEnPassantMove(28, 19, 0, 27)},
      {"Pe4_Pd5_Pd5", true, cgSimpleMove(36, 27)},
      {"Pb2_Pa1_Ra1=Q", false, cgSimpleMove(49, 56)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const cgSimpleMove m = pm->ConvertCgSimpleMove(pm->ConvertKifuData(c.token), c.white);
    EXPECT_TRUE(m.SameMove(c.expected)) << cgGlobal::MoveToString(m);
    EXPECT_EQ(m.positionalVal, 0);
  }
}

// The computer answers on its turn, on either side, and both boards stay in step.
TEST_F(BridgeTest, TheComputerAnswersOnItsTurnOnEitherSide) {
  for (bool humanWhite : {true, false}) {
    SCOPED_TRACE(humanWhite);
    Open(2, humanWhite);
    EXPECT_EQ(pm->vsMode, humanWhite ? VSMode::PlayerVsEngine : VSMode::EngineVsPlayer);
    EXPECT_TRUE(pm->thinkingObjectActive);
    if (humanWhite) {
      EXPECT_FALSE(pm->isAIThinking);
      ASSERT_TRUE(Touch("d2d4"));
    }
    ASSERT_TRUE(pm->isAIThinking);
    EXPECT_TRUE(pm->CheckCPUTurn());
    // Touches are ignored while the computer thinks.
    Piece* own = pm->GetPieceFromXY(1, humanWhite ? 0 : 7);
    pm->PressBoard(own, nullptr);
    EXPECT_FALSE(pm->moveOK);
    ASSERT_TRUE(WaitForEngine());
    EXPECT_EQ(pm->nante, humanWhite ? 2 : 1);
    EXPECT_EQ(pm->whiteTurn, humanWhite);
    EXPECT_FALSE(pm->CheckCPUTurn());
    ExpectBoardsInStep();
  }
}

// A castling answer moves the king, then the rook, and only then passes the turn.
TEST_F(BridgeTest, EngineCastlingSlidesKingThenRookBeforeTheTurnPasses) {
  Open(1, true, false);
  ASSERT_TRUE(TouchAll("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"));
  SaveData::SetChessAnime(true);
  Piece* king = pm->GetPieceFromXY(4, 0);
  Piece* rook = pm->GetPieceFromXY(7, 0);
  view.slides.clear();
  pm->AIPieceMove(cgCastlingMove::WhiteShort());
  EXPECT_TRUE(pm->castling);
  EXPECT_TRUE(pm->kingSide);
  ASSERT_TRUE(loop.StepUntil([&] { return pm->animationCount == 0; }, 600));
  EXPECT_EQ(king->x, 6);
  EXPECT_EQ(rook->x, 5);
  ASSERT_FALSE(view.slides.empty());
  EXPECT_EQ(view.slides.front().pieceId, king->id);
  EXPECT_EQ(view.slides.back().pieceId, rook->id);
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_EQ(pm->kifu.substr(pm->kifu.rfind(' ') + 1), "O-O");
  ExpectBoardsInStep();
}

TEST_F(BridgeTest, EngineEnPassantTakesThePawnBesideIt) {
  Open(1, true, false);
  ASSERT_TRUE(TouchAll("e2e4 a7a6 e4e5 d7d5"));
  ASSERT_NE(pm->enpassantTargetPiece, nullptr);
  Piece* taken = pm->enpassantTargetPiece;
  pm->AIPieceMove(cgEnPassantMove(AIIndexOf(4, 4), AIIndexOf(3, 5), 0, AIIndexOf(3, 4)));
  EXPECT_TRUE(taken->isDead);
  EXPECT_EQ(pm->kifu.substr(pm->kifu.rfind(' ') + 1), "Pe5_Pd6_Pd5");
  ExpectBoardsInStep();
}

// A book move the engine board refuses gives way to the engine's next move.
TEST_F(BridgeTest, AnUnplayableAnswerGivesWayToTheNextMove) {
  Open(2, true);
  ASSERT_TRUE(Touch("e2e4"));
  ASSERT_TRUE(pm->isAIThinking);
  cgEngineBase& engine = *pm->aiEngine;
  pm->aiEngine->Moves = {cgSimpleMove::Null(), cgSimpleMove(AIIndexOf(4, 6), AIIndexOf(4, 4))};
  pm->AIEngineCallback(cgSimpleMove::Null(), engine);
  EXPECT_FALSE(pm->isAIThinking);
  ASSERT_NE(pm->GetPieceFromXY(4, 4), nullptr);
  EXPECT_FALSE(pm->GetPieceFromXY(4, 4)->isPlayer);
  EXPECT_EQ(engine.Moves.size(), 1u);
  // With nothing left the answer is dropped, and the game waits instead of playing nonsense.
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  engine.Moves = {cgSimpleMove::Null()};
  const int before = pm->nante;
  pm->AIEngineCallback(cgSimpleMove::Null(), engine);
  EXPECT_EQ(pm->nante, before);
  EXPECT_TRUE(log.Contains("手が空"));
}

TEST_F(BridgeTest, ThinkingGaugeShrinksFromFullAsRootMovesAreSearched) {
  Open(1, false);  // the computer opens as White and searches all twenty moves
  ASSERT_TRUE(pm->isAIThinking);
  std::vector<float> widths;
  while (pm->isAIThinking && widths.size() < 5000) {
    loop.Step();
    if (pm->isAIThinking) {
      EXPECT_TRUE(pm->thinkingObjectActive);
      widths.push_back(pm->thinkingGaugeWidth);
    }
  }
  ASSERT_GT(widths.size(), 10u);
  loop.Step();  // the answer came in the routines of the last frame; the gauge follows a frame later
  EXPECT_FALSE(pm->thinkingObjectActive);
  for (float w : widths) {
    EXPECT_GE(w, PieceManager::minThinkingGaugeSize);
    EXPECT_LE(w, PieceManager::maxThinkingGaugeSize);
  }
  EXPECT_GT(widths[widths.size() / 4], widths.back());
  EXPECT_GT(*std::max_element(widths.begin(), widths.end()), 250.0f);
  EXPECT_LT(widths.back(), 60.0f);
}

TEST_F(BridgeTest, ComputerVersusComputerUsesBothLevelsAndTheGaugeFollows) {
  SaveData::SetCPUFellow(true);
  SaveData::SetCPU2Level(1);
  Open(3, true);
  ASSERT_EQ(pm->vsMode, VSMode::EngineVsEngine);
  ASSERT_NE(pm->aiEngine2, nullptr);
  EXPECT_NE(dynamic_cast<cgAlphaBetaReverseEngine*>(pm->aiEngine.get()), nullptr);  // White: CPU2Level
  EXPECT_EQ(dynamic_cast<cgAlphaBetaReverseEngine*>(pm->aiEngine2.get()), nullptr);
  EXPECT_TRUE(pm->aiEngine2->isUseTrace);
  for (int half = 0; half < 4; ++half) {
    EXPECT_EQ(pm->gaugeEngine, pm->whiteTurn ? pm->aiEngine.get() : pm->aiEngine2.get());
    const int before = pm->nante;
    ASSERT_TRUE(loop.StepUntil([&] { return pm->nante > before; }, 20000));
  }
  ExpectBoardsInStep();
}

}  // namespace
