// The hint: the strongest level's move for the player, searched over frames, counted and kept.
#include <gtest/gtest.h>

#include "bridge_fixture.h"
#include "records/kept_game.h"

namespace {

class HintTest : public BridgeTest {};

TEST_F(HintTest, ShowsALegalMoveOfThePlayerCountsItAndClearsItWithTheNextMove) {
  Open(1);
  ASSERT_TRUE(TouchAll("e2e4"));
  ASSERT_TRUE(WaitForEngine());
  ASSERT_TRUE(pm->CanHint());
  pm->RequestHint();
  EXPECT_TRUE(pm->hintThinking);
  EXPECT_FALSE(pm->AcceptsTouch()) << "the board waits while the hint is searched";
  // The search is spread over frames, so the loop is stepped until it ends, with a limit to keep a
  // stuck search from hanging the test.
  ASSERT_TRUE(loop.StepUntil([&] { return !pm->hintThinking; }, 20000));
  ASSERT_TRUE(pm->hintMove);
  const auto [fx, fy, tx, ty] = *pm->hintMove;
  bool legal = false;
  for (const RuleMove& m : LegalRuleMoves(*pm))
    legal = legal || (m.fromX == fx && m.fromY == fy && m.toX == tx && m.toY == ty);
  EXPECT_TRUE(legal) << "the hint is a move the player may make";
  EXPECT_TRUE(pm->whiteTurn) << "a hint plays nothing";
  EXPECT_EQ(pm->hints, 1);
  // The count is also in the kept game, so it has been saved by the time the hint is shown.
  EXPECT_EQ(KeptGame::Load()->hints, 1);
  ExpectBoardsInStep();

  // Playing the hinted move itself takes it off the board.
  const std::string uci{static_cast<char>('a' + fx), static_cast<char>('1' + fy), static_cast<char>('a' + tx),
                        static_cast<char>('1' + ty)};
  // Files and ranks from zero were turned into square names: 6, 0, 5, 2 reads g1f3.
  ASSERT_TRUE(Touch(uci));
  EXPECT_FALSE(pm->hintMove);
  ASSERT_TRUE(WaitForEngine());
  ExpectBoardsInStep();
}

TEST_F(HintTest, OnlyOnThePlayersOwnTurnAgainstTheComputer) {
  Open(1, true, /*cpu=*/false);
  EXPECT_FALSE(pm->CanHint()) << "two players get no hint";
  pm->RequestHint();
  EXPECT_FALSE(pm->hintThinking);

  // With the human as Black the computer has the first move, so it is already thinking when the
  // game opens.
  Open(1, /*humanWhite=*/false);
  EXPECT_TRUE(pm->isAIThinking);
  EXPECT_FALSE(pm->CanHint()) << "not while the computer thinks";
  ASSERT_TRUE(WaitForEngine());
  EXPECT_TRUE(pm->CanHint());
}

// The hint searches the engine board: a take-back, which reverts that board, waits for it.
TEST_F(HintTest, NoTakeBackWhileTheHintIsSearched) {
  Open(1);
  ASSERT_TRUE(TouchAll("e2e4"));
  ASSERT_TRUE(WaitForEngine());
  ASSERT_EQ(pm->nante, 2);
  pm->RequestHint();
  ASSERT_TRUE(pm->hintThinking);
  // The button state is refreshed only by this call, so it is repeated after the search to see the
  // button come back.
  pm->UpdatePrevTwo();
  EXPECT_FALSE(pm->prevTwoButtonInteractable);
  pm->OpenPrevTwoDialog();
  EXPECT_FALSE(pm->prevTwoDialogActive);
  // Calls the take-back directly, past the button and the dialog; it must refuse by itself,
  // leaving both half-moves in place.
  pm->PrevTwoFromKifu();
  EXPECT_EQ(pm->nante, 2);
  ASSERT_TRUE(loop.StepUntil([&] { return !pm->hintThinking; }, 20000));
  ExpectBoardsInStep();
  pm->UpdatePrevTwo();
  EXPECT_TRUE(pm->prevTwoButtonInteractable);
  pm->OpenPrevTwoDialog();
  EXPECT_TRUE(pm->prevTwoDialogActive);
}

}  // namespace
