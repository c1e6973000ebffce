// The lessons on a headless game screen: each one's board, its goal, where it fails, and what the
// result panel stores and offers.
#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "records/save_data.h"

namespace {

constexpr int WIN = TaikyokuLogData::WIN, LOSE = TaikyokuLogData::LOSE;

TEST_F(LessonTest, PieceMoveLessonCountsDownAndPassesOnTheEighthMove) {
  // With no black pieces on the board, White can play move after move, which the seven touches
  // below rely on.
  Open(BeginnerType::PieveMove);
  EXPECT_EQ(Alive(false), 0);
  EXPECT_EQ(Alive(true), 16);
  EXPECT_EQ(view->ruleEffect, "k5");
  EXPECT_TRUE(view->ruleButtonShown);
  EXPECT_EQ(view->ruleButtonKey, "");
  EXPECT_TRUE(view->Has("counter k18 8 k27"));
  EXPECT_FALSE(pm->logSave);

  // White alone moves: the turn never passes.
  for (const char* m : {"e2e4", "e4e5", "g1f3", "f3g5", "d2d3", "c1d2", "b1c3"}) {
    ASSERT_TRUE(Touch(m)) << m;
    EXPECT_TRUE(pm->whiteTurn);
    // A frame runs after each move before the counter history is compared: 8 at the opening, then
    // one lower for each of the seven moves, which ends at 1.
    loop.Step();
  }
  EXPECT_FALSE(pm->gameSet);
  EXPECT_EQ(view->counters, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_TRUE(view->results.empty());

  // No frame is stepped after the eighth move, so the result panel has to be up by the time the
  // touch returns.
  ASSERT_EQ(Play("a2a3"), "");
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, WIN);
  EXPECT_TRUE(LastResult().light);
  EXPECT_EQ(LastResult().pieveMoveText, "1/1");
  EXPECT_TRUE(LastResult().nextShown);
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::PieveMove));
  // The number sent is the set of finished lessons as bits, here only the lowest one.
  EXPECT_EQ(server.tutorials, std::vector<int>{1});
  EXPECT_EQ(server.games.size(), 0u);  // a lesson is never uploaded as a game
  EXPECT_FLOAT_EQ(view->musicVolume, 0.2f);
  EXPECT_TRUE(view->Has("se result2 false"));
  EXPECT_EQ(SaveData::PlayCount(), 0);

  // Passing it again sends no second progress request.
  Open(BeginnerType::PieveMove);
  // Eight moves again pass the lesson, but its bit was already stored, so the recorded list still
  // holds the single request from the first pass.
  ASSERT_EQ(Play("a2a3 a3a4 b2b3 b3b4 c2c3 c3c4 d2d3 d3d4"), "");
  EXPECT_EQ(LastResult().result, WIN);
  EXPECT_EQ(server.tutorials, std::vector<int>{1});
}

struct CastlingCase {
  const char* name;
  // White's moves in order, separated by spaces; Black has no pieces to answer with.
  const char* moves;
  int result;  // -1: still running after the moves
  const char* reason = "";  // what the result panel says of a failure
};

class CastlingLesson : public LessonTest, public testing::WithParamInterface<CastlingCase> {};

TEST_P(CastlingLesson, EndsOnCastlingOrWhenNoCastlingIsLeft) {
  Open(BeginnerType::Castling);
  EXPECT_EQ(Alive(false), 0);
  EXPECT_EQ(view->ruleButtonKey, "k22");
  std::istringstream in(GetParam().moves);
  std::vector<std::string> moves;
  for (std::string m; in >> m;) moves.push_back(m);
  for (size_t i = 0; i < moves.size(); ++i) {
    // The lesson must still be running before each move, so a case passes only if its last move is
    // the one that ends it.
    ASSERT_FALSE(pm->gameSet) << "ended before " << moves[i];
    ASSERT_TRUE(Touch(moves[i])) << moves[i];
  }
  // A running lesson has shown no panel, and LastResult reads the last element of the list, so
  // this case must return before the checks below.
  if (GetParam().result < 0) {
    EXPECT_FALSE(pm->gameSet);
    return;
  }
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, GetParam().result);
  EXPECT_EQ(LastResult().reasonKey, GetParam().reason);
  EXPECT_EQ(SaveData::GetBeginner(BeginnerType::Castling), GetParam().result == WIN);
}

// In the first case h1g1 spends only the king-side chance, and b1, c1 and d1 are emptied before
// e1c1. BothRooks is lost at h1h3, not already at a1a3. In the last case the a-rook moves twice
// and the h-pawn once, so the king and the h1 rook are still unmoved.
INSTANTIATE_TEST_SUITE_P(
    Lesson, CastlingLesson,
    testing::Values(CastlingCase{"QueenSideAfterTheOtherRookMoved", "g1f3 h1g1 d2d4 c1f4 b1c3 d1d2 e1c1", WIN},
                    CastlingCase{"KingSide", "g1f3 e2e3 f1e2 e1g1", WIN},
                    CastlingCase{"KingFirst", "e2e3 e1e2", LOSE, "lesson.why.kingMoved"},
                    CastlingCase{"BothRooks", "a2a4 a1a3 h2h4 h1h3", LOSE, "lesson.why.rooksMoved"},
                    CastlingCase{"OneRookKeepsItGoing", "a2a4 a1a3 a3b3 h2h3", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonTest, PromotionLessonHasOnlyWhitePawnsAndPassesOnPromotion) {
  Open(BeginnerType::Promotion);
  EXPECT_EQ(Alive(false), 0);
  EXPECT_EQ(Alive(true), 8);
  for (const Piece* p : pm->piecePlayerList)
    if (!p->isDead) EXPECT_EQ(p->pieceType, PieceType::Pawn);
  EXPECT_EQ(view->ruleEffect, "k7");
  EXPECT_EQ(view->ruleButtonKey, "k20");

  // Four steps bring the a-pawn to a7; h2h3 is a spare move that must not end the lesson, nor may
  // the 200 frames after it.
  ASSERT_EQ(Play("a2a4 a4a5 a5a6 a6a7 h2h3"), "");
  loop.Step(200);
  EXPECT_FALSE(pm->gameSet);
  ASSERT_TRUE(Touch("a7a8"));
  // Reaching a8 only stops the turn. The lesson is decided when a piece is chosen, and a knight
  // counts as well as a queen would.
  EXPECT_TRUE(pm->stopTurn);
  EXPECT_FALSE(pm->gameSet);  // the choice is still open
  pm->PromotionKnight();
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, WIN);
  EXPECT_EQ(At("a8")->pieceType, PieceType::Knight);
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::Promotion));
  // One of the four special-rule lessons is now finished.
  EXPECT_EQ(LastResult().specialRuleText, "1/4");
}

class EnpassantLesson : public LessonTest {
 protected:
  // Steps until Black has made its next scripted double step; the frames it took.
  int WaitForBlack() {
    // The half-move count goes up when Black's move is made, so a change in it marks the end of
    // the wait.
    const int before = pm->nante;
    int frames = 0;
    // The limit of 600 frames keeps a Black that never moves from hanging the test; the caller
    // then gets 600 back and its own checks have to notice.
    while (pm->nante == before && frames < 600) {
      loop.Step();
      ++frames;
    }
    return frames;
  }
};

TEST_F(EnpassantLesson, SetUpAndTwoCapturesPass) {
  Open(BeginnerType::Enpassant);
  for (const char* sq : {"b5", "d5", "f5", "h5"}) {
    ASSERT_NE(At(sq), nullptr) << sq;
    EXPECT_TRUE(At(sq)->isPlayer);
    // The white pawns are placed on rank 5, not played there, so their move count is still zero
    // although they stand far from their home rank.
    EXPECT_EQ(At(sq)->moveCount, 0);
  }
  for (const char* sq : {"a7", "c7", "e7", "g7"}) {
    ASSERT_NE(At(sq), nullptr) << sq;
    EXPECT_FALSE(At(sq)->isPlayer);
  }
  EXPECT_EQ(Alive(true), 4);
  EXPECT_EQ(Alive(false), 4);
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_TRUE(view->Has("counter k21 2 k28"));

  // Black first; the player cannot move meanwhile.
  EXPECT_FALSE(Touch("b5b6"));
  const int first = WaitForBlack();
  EXPECT_NEAR(first, 120, 2);  // two seconds at 60 frames a second
  // Black's script follows the order of this list, and the a-pawn is its first entry.
  EXPECT_EQ(At("a5"), lesson->beginnerEnpassantEnemyPieceList[0]);
  EXPECT_EQ(pm->kifu, "Pa7_Pa5");
  // The unmoved pawns on rank 5 have no double step.
  EXPECT_FALSE(pm->moveEffectList[6][1].active);

  ASSERT_TRUE(Touch("b5a6"));
  EXPECT_EQ(pm->beginnerEnpassantCount, 1);
  // The white pawn lands on a6 while the pawn it takes disappears from a5, the square beside its
  // start.
  EXPECT_TRUE(At("a5") == nullptr);
  loop.Step();
  EXPECT_TRUE(view->Has("counter k21 1 k28"));

  // Only the opening wait takes two seconds; this reply comes after about one, or 60 frames.
  EXPECT_NEAR(WaitForBlack(), 60, 2);
  ASSERT_NE(At("c5"), nullptr);
  ASSERT_TRUE(Touch("d5c6"));
  // The second capture passes the lesson at once, with Black's e- and g-pawns not yet played.
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, WIN);
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::Enpassant));
}

TEST_F(EnpassantLesson, FailsOnlyWhenTooFewCapturesRemain) {
  // Two captures are needed, and each black pawn can be taken only on the move right after its
  // double step. The lesson must fail as soon as fewer than two chances are left, and no earlier.
  Open(BeginnerType::Enpassant);
  WaitForBlack();            // a5
  ASSERT_TRUE(Touch("b5b6"));  // c, e and g can still be taken
  EXPECT_FALSE(pm->gameSet);
  WaitForBlack();            // c5
  ASSERT_TRUE(Touch("d5d6"));  // e (by f) and g (by f or h)
  EXPECT_FALSE(pm->gameSet);
  WaitForBlack();            // e5
  ASSERT_TRUE(Touch("f5f6"));  // only g by h is left
  ASSERT_TRUE(pm->gameSet);
  EXPECT_EQ(LastResult().result, LOSE);
  EXPECT_EQ(LastResult().reasonKey, "lesson.why.enpassantMissed");
  EXPECT_FALSE(LastResult().nextShown);
  EXPECT_FALSE(SaveData::GetBeginner(BeginnerType::Enpassant));
}

TEST_F(EnpassantLesson, FailsAfterTheEighthHalfMoveWithOneCapture) {
  Open(BeginnerType::Enpassant);
  WaitForBlack();
  ASSERT_TRUE(Touch("b5a6"));
  WaitForBlack();
  ASSERT_TRUE(Touch("d5d6"));
  WaitForBlack();
  // One capture is made and g5 can still be taken by the h-pawn, which adds up to two, so this
  // miss does not end the lesson yet.
  ASSERT_TRUE(Touch("f5f6"));
  WaitForBlack();
  // Black moves first, so four black and three white moves make seven half-moves, and h5h6 is the
  // eighth.
  EXPECT_EQ(pm->nante, 7);
  EXPECT_FALSE(pm->gameSet);
  ASSERT_TRUE(Touch("h5h6"));
  ASSERT_TRUE(pm->gameSet);
  EXPECT_EQ(LastResult().result, LOSE);
  // Running out of moves has its own reason key, different from the one for too few chances left.
  EXPECT_EQ(LastResult().reasonKey, "lesson.why.enpassantTooLate");
  // Black never moves again.
  loop.Step(300);
  EXPECT_EQ(pm->nante, 8);
}

TEST_F(EnpassantLesson, ScriptedMovesWaitForTheSlide) {
  // The fixture turns slides off, so this test turns them on again before the screen opens.
  SaveData::SetChessAnime(true);
  Open(BeginnerType::Enpassant);
  WaitForBlack();
  // The half-move count may rise while the pawn is still sliding, so either state is right here;
  // the next wait runs until the slide is over and White is to move.
  EXPECT_TRUE(pm->AnimationNowOnly() || pm->whiteTurn);
  loop.StepUntil([&] { return pm->whiteTurn && !pm->AnimationNow(); }, 200);
  ASSERT_NE(At("a5"), nullptr);
  ASSERT_TRUE(Touch("b5a6"));
  loop.StepUntil([&] { return pm->beginnerEnpassantCount == 1 && !pm->whiteTurn; }, 200);
  EXPECT_EQ(pm->beginnerEnpassantCount, 1);
  EXPECT_EQ(pm->nante, 2);
}

// Black's moves as the computer would play them.
void BlackMoves(PieceManager& pm, int fx, int fy, int tx, int ty) {
  // A failed assertion here leaves only this helper, and the calling test goes on.
  ASSERT_FALSE(pm.whiteTurn);
  // Squares are file and rank counted from 0, so 4, 6, 4, 4 is e7e5.
  pm.StartPieceMove(fx, fy, tx, ty, false, false);
  // The test engine never answers, so the helper clears the thinking flag itself before the
  // player's next touch.
  pm.isAIThinking = false;
}

TEST_F(LessonTest, NormalRuleLessonPassesEvenWhenLostAndNotOnResign) {
  Open(BeginnerType::NormalRule);
  // The test sets no opponent: opening this lesson stores the computer opponent and its level.
  EXPECT_TRUE(SaveData::CPU());
  EXPECT_EQ(SaveData::CPULevel(), 1);
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsEngine);
  EXPECT_EQ(Alive(false), 16);
  EXPECT_EQ(view->ruleButtonKey, "k19");

  // Fool's mate: the player loses, but played the game to its end.
  ASSERT_TRUE(Touch("f2f3"));
  BlackMoves(*pm, 4, 6, 4, 4);
  ASSERT_TRUE(Touch("g2g4"));
  // This is d8h4, mate.
  BlackMoves(*pm, 3, 7, 7, 3);
  ASSERT_TRUE(pm->isCheckmate);
  ASSERT_EQ(view->results.size(), 1u);
  // The panel shows the lesson's result, not the game's, so being mated still counts as a pass.
  EXPECT_EQ(LastResult().result, WIN);
  EXPECT_EQ(LastResult().reasonKey, "");
  EXPECT_TRUE(SaveData::GetBeginner(BeginnerType::NormalRule));
  EXPECT_EQ(server.games.size(), 0u);

  // The first half stored this lesson as finished; without the reset the last two checks could not
  // tell whether resigning had passed it.
  SaveData::SetBeginner(0);
  server.tutorials.clear();
  Open(BeginnerType::NormalRule);
  ASSERT_TRUE(Touch("e2e4"));
  BlackMoves(*pm, 4, 6, 4, 4);
  pm->Resign();
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, LOSE);
  EXPECT_EQ(LastResult().reasonKey, "lesson.why.resigned");
  EXPECT_FALSE(LastResult().nextShown);
  EXPECT_FALSE(SaveData::GetBeginner(BeginnerType::NormalRule));
  EXPECT_TRUE(server.tutorials.empty());
}

TEST_F(LessonTest, OtherLessonsStoreATwoPlayerOpponent) {
  // Stored as a computer game first, so the false read back below must come from opening the
  // lesson.
  SaveData::SetCPU(true);
  Open(BeginnerType::Castling);
  EXPECT_FALSE(SaveData::CPU());
  EXPECT_FALSE(SaveData::CPUFellow());
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsPlayer);
}

struct StalemateCase {
  const char* name;
  int stage;
  const char* move;
  // The result the panel shows, WIN or LOSE; any first move ends the puzzle.
  int shown;
  const char* reason;
};

class StalemateLesson : public LessonTest, public testing::WithParamInterface<StalemateCase> {};

TEST_P(StalemateLesson, OnlyAStalemateOnTheFirstMovePasses) {
  OpenStage(GetParam().stage);
  // Stages count from 0 but are shown from 1, so stage 4 reads S5.
  EXPECT_EQ(view->stageText, "S" + std::to_string(GetParam().stage + 1));
  EXPECT_EQ(view->ruleEffect, "k10");
  ASSERT_TRUE(Touch(GetParam().move));
  ASSERT_EQ(view->results.size(), 1u);
  EXPECT_EQ(LastResult().result, GetParam().shown);
  EXPECT_EQ(LastResult().light, GetParam().shown == WIN);
  EXPECT_EQ(LastResult().reasonKey, GetParam().reason);
  EXPECT_EQ(SaveData::GetBeginner(BeginnerType::Stalemate), GetParam().shown == WIN);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Stalemate, false), 0);  // lessons count nothing
}

// Each stage is tried with a solution and a miss. On stage 36 the miss is a checkmate, which also
// ends the game but gets its own reason instead of the general one.
INSTANTIATE_TEST_SUITE_P(Lesson, StalemateLesson,
                         testing::Values(StalemateCase{"KingToD2", 4, "c3d2", WIN, ""},
                                         StalemateCase{"QueenLeavesAWayOut", 4, "g3g4", LOSE, "lesson.why.notStalemate"},
                                         StalemateCase{"RookToG7", 36, "g6g7", WIN, ""},
                                         StalemateCase{"CheckmateIsAMiss", 36, "g6h6", LOSE, "lesson.why.mateNotStalemate"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonTest, CaptureToolSuspendsThePuzzleFailure) {
  OpenStage(4);
  // The same g3g4 fails stage 4 in the cases above; with this flag set the puzzle stays open and
  // no panel appears.
  pm->barelyLoad = true;
  ASSERT_TRUE(Touch("g3g4"));
  EXPECT_FALSE(pm->gameSet);
  EXPECT_TRUE(view->results.empty());
}

TEST_F(LessonTest, FinishingTheLastLessonDatesItAndSendsProgressOnce) {
  // 31 is 1 + 2 + 4 + 8 + 16; the stalemate lesson adds 32, which makes the 63 sent below.
  SaveData::SetBeginner(31);  // all but the stalemate lesson
  server.tutorials.clear();
  OpenStage(4);
  ASSERT_TRUE(Touch("c3d2"));
  EXPECT_EQ(server.tutorials, std::vector<int>{63});
  EXPECT_EQ(SaveData::BeginnerYear(), 2024);
  EXPECT_EQ(SaveData::BeginnerMonth(), 5);
  EXPECT_EQ(SaveData::BeginnerDay(), 1);
  EXPECT_TRUE(LastResult().nextShown);
  EXPECT_EQ(LastResult().nextTextKey, "t34");
  EXPECT_EQ(LastResult().specialRuleText, "4/4");

  lesson->Next();
  EXPECT_EQ(view->screens, std::vector<std::string>{"Title"});

  // The clock moves to the next month, so a second pass that wrote the date again would show up as
  // month 6.
  clock.SetNow({2024, 6, 2, 9, 0, 0});
  lesson->Retry();
  OpenStage(4);
  ASSERT_TRUE(Touch("c3d2"));
  EXPECT_EQ(server.tutorials, std::vector<int>{63});
  EXPECT_EQ(SaveData::BeginnerMonth(), 5);
}

TEST_F(LessonTest, NextButtonFollowsTheLessonsFinishedState) {
  // The lesson type's own value serves as its bit in the stored set.
  SaveData::SetBeginner(static_cast<int>(BeginnerType::Castling));
  Open(BeginnerType::Castling);
  ASSERT_TRUE(Touch("e2e3") && Touch("e1e2"));
  EXPECT_EQ(LastResult().result, LOSE);
  EXPECT_FALSE(LastResult().light);
  EXPECT_TRUE(LastResult().nextShown);  // finished on an earlier visit
  EXPECT_EQ(LastResult().nextTextKey, "");
  // Both counts come from the stored lessons, so losing this visit does not take away the earlier
  // castling pass.
  EXPECT_EQ(LastResult().pieveMoveText, "0/1");
  EXPECT_EQ(LastResult().specialRuleText, "1/4");

  Open(BeginnerType::Promotion);
  // Promotion was never finished, so after a loss there is no way on.
  pm->Resign();
  EXPECT_EQ(LastResult().result, LOSE);
  EXPECT_FALSE(LastResult().nextShown);
}

TEST_F(LessonTest, NextOpensTheFirstUnfinishedLessonsHelp) {
  // The finished lessons are given as bits. With 1, 2 and 16 set, a special rule is still open, so
  // its help opens with the second argument true; with all six set, the title screen comes
  // instead.
  const struct {
    int finished;
    const char* opened;
  } cases[] = {
      {0, "Help 0 false"},            // the piece pages
      {1, "Help 1 false"},            // the normal-rule pages
      {1 | 2 | 16, "Help 2 true"},    // the special rules, turned to the next lesson's page
      {1 | 2 | 4 | 8 | 16 | 32, "Title"},
  };
  for (const auto& c : cases) {
    // All cases share one presenter, so its list is emptied to leave only the screen this case
    // opens.
    view->screens.clear();
    SaveData::SetBeginner(c.finished);
    // The result panel's buttons need only the presenter and the stored progress; no game is
    // opened in this test.
    BeginnerResult(view.get()).Next();
    EXPECT_EQ(view->screens, std::vector<std::string>{c.opened}) << c.finished;
  }
  view->screens.clear();
  BeginnerResult(view.get()).Back();
  EXPECT_EQ(view->screens, std::vector<std::string>{"Help"});
  view->screens.clear();
  BeginnerResult(view.get()).Puzzles();
  EXPECT_EQ(view->screens, std::vector<std::string>{"Puzzles"});
}

TEST_F(LessonTest, RulePanelClosesTheBoardWhileOpen) {
  Open(BeginnerType::Castling);
  lesson->RuleOpen(*pm);
  EXPECT_TRUE(view->rulePanelShown);
  EXPECT_EQ(view->rulePanelKey, "t70");
  EXPECT_FALSE(pm->AcceptsTouch());
  // The same move is accepted once the panel is closed, so it is the open panel that refuses it
  // here.
  EXPECT_FALSE(Touch("e2e4"));
  lesson->RuleClose(*pm);
  EXPECT_FALSE(view->rulePanelShown);
  EXPECT_TRUE(Touch("e2e4"));
}

TEST_F(LessonTest, OrdinaryGameShowsNoLessonPieces) {
  Open(BeginnerType::None);
  EXPECT_FALSE(view->ruleButtonShown);
  EXPECT_TRUE(pm->logSave);
  EXPECT_EQ(Alive(false), 16);
  ASSERT_TRUE(Touch("e2e4"));
  // Unlike in the piece-move lesson, the turn passes to Black after White's move.
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_TRUE(view->counters.empty());
}

TEST_F(LessonTest, EveryLessonResultIsCountedForThePromotionalPanel) {
  Open(BeginnerType::Promotion);
  pm->Resign();
  // Open makes a new presenter, so the list checked below holds only what this second lesson
  // reported.
  Open(BeginnerType::PieveMove);
  ASSERT_EQ(Play("a2a3 a3a4 b2b3 b3b4 c2c3 c3c4 d2d3 d3d4"), "");
  EXPECT_EQ(view->inductionChecks, std::vector<bool>{true});
}

}  // namespace
