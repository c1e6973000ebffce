// The lessons on the real game screen: banner, goal strip and rule button, the rule panel through
// its buttons, the lesson result panel and where its buttons lead, the stalemate stage bar.
#include <string>

#include "common/scene_change.h"
#include "common/sound_manager.h"
#include "records/save_data.h"
#include "shell/help_manager.h"
#include "view/lesson_view.h"
#include "view_fixture.h"

namespace view_test {
namespace {

using platform::Node;

class LessonScreenTest : public GameScreenTest {
 protected:
  void SetUp() override {
    // Where the result panel leads; each leaves a marker node behind.
    platform::RegisterScreen("Help", [](platform::Scene& s) { s.CreateNode("Help Stub"); });
    platform::RegisterScreen("Title", [](platform::Scene& s) { s.CreateNode("Title Stub"); });
    platform::RegisterScreen("Puzzles", [](platform::Scene& s) { s.CreateNode("Puzzles Stub"); });
  }
  void TearDown() override {
    // The stubs must not catch another suite's screen changes.
    platform::ClearScreens();
  }

  // Opens the game screen the way the help screen starts a lesson.
  void OpenLesson(BeginnerType type) { Open({.lesson = type}); }
  LessonView& lesson() { return hud().lesson; }
  // Steps through a screen change; the name of the screen it ends on.
  std::string AfterChange() {
    const std::string before = world.scene().ScreenName();
    GameScreen* was = GameScreen::Current();
    for (int i = 0; i < 600; ++i) {
      world.Step(1);
      if (world.scene().ScreenName() != before || GameScreen::Current() != was) break;
    }
    for (int i = 0; i < 120 && SceneLoader::IsActive(); ++i) world.Step(1);
    screen = GameScreen::Current();
    return world.scene().ScreenName();
  }
  // Eight single pawn steps, as the piece-move lesson asks.
  void MakeEightMoves() {
    for (const char* m : {"a2a3", "a3a4", "a4a5", "a5a6", "h2h3", "h3h4", "h4h5", "h5h6"}) Play(m);
  }
};

struct LessonCase {
  BeginnerType type;
  const char* bannerKey;
  const char* buttonLabel;  // English, as the button shows it
  const char* goalKey;      // the goal line under the board at the start
};

TEST_F(LessonScreenTest, EachLessonOpensWithItsBannerGoalAndRuleButton) {
  const LessonCase cases[] = {
      {BeginnerType::PieveMove, "k5", "Moves left: 8", "lesson.goalPieceMove"},
      {BeginnerType::NormalRule, "k6", "Rules", "lesson.goalNormalRule"},
      {BeginnerType::Promotion, "k7", "About promotion", "lesson.goalPromotion"},
      // Black moves first here, and the goal line says so while it does.
      {BeginnerType::Enpassant, "k8", "Captures left: 2", "lesson.blackMoving"},
      {BeginnerType::Castling, "k9", "About castling", "lesson.goalCastling"},
      {BeginnerType::Stalemate, "k10", "About stalemate", "lesson.stalemateGoal"},
  };
  for (const LessonCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    OpenLesson(c.type);
    EXPECT_TRUE(lesson().ruleEffect->ActiveInHierarchy());
    EXPECT_EQ(lesson().ruleEffectTitle->text, Text(c.bannerKey));
    EXPECT_FALSE(lesson().ruleEffectGoal->text.empty());
    EXPECT_TRUE(lesson().ruleButton->ActiveInHierarchy());
    EXPECT_EQ(lesson().ruleButtonText->text, c.buttonLabel);
    EXPECT_EQ(lesson().goalText->text, Text(c.goalKey));
    EXPECT_FALSE(lesson().goalText->text.empty());
    EXPECT_EQ(lesson().stalemateStageObject->ActiveInHierarchy(), c.type == BeginnerType::Stalemate);
    EXPECT_FALSE(hud().prevTwoButton->ActiveSelf()) << "no take-back in a lesson";
    EXPECT_FALSE(lesson().result.root->ActiveInHierarchy());
    // The banner steps aside by itself.
    world.Step(static_cast<int>((LessonView::BannerTime + LessonView::BannerFade) * 60) + 5);
    EXPECT_FALSE(lesson().ruleEffect->ActiveInHierarchy());
  }
}

TEST_F(LessonScreenTest, AnOrdinaryGameShowsNoLessonParts) {
  Open();
  for (Node* n : {lesson().ruleEffect, lesson().ruleStrip, lesson().ruleObject, lesson().stalemateStageObject,
                  lesson().result.root})
    EXPECT_FALSE(n->ActiveInHierarchy()) << n->Name();
  EXPECT_TRUE(hud().prevTwoButton->ActiveSelf());
}

TEST_F(LessonScreenTest, RulePanelOpensAndClosesByItsButtonsAndBlocksTheBoard) {
  OpenLesson(BeginnerType::PieveMove);
  TapOn(lesson().ruleButton);
  ASSERT_TRUE(lesson().ruleObject->ActiveInHierarchy());
  EXPECT_TRUE(pm().ruleOpen);
  EXPECT_EQ(lesson().ruleText->text, Text("k24"));
  EXPECT_EQ(lesson().ruleTitle->text, Text("k5"));
  EXPECT_FALSE(lesson().ruleEffect->ActiveInHierarchy()) << "the banner gives way to the panel";

  // A move tried through the open panel does nothing.
  Play("e2e4");
  EXPECT_EQ(pm().nante, 0);
  ASSERT_NE(At(4, 1), nullptr);
  EXPECT_EQ(At(4, 3), nullptr);

  TapOn(lesson().ruleCloseButton);
  EXPECT_FALSE(lesson().ruleObject->ActiveInHierarchy());
  EXPECT_FALSE(pm().ruleOpen);
  Play("e2e4");
  EXPECT_EQ(pm().nante, 1);
  EXPECT_EQ(lesson().ruleButtonText->text, "Moves left: 7");

  // A tap beside the card closes it too.
  TapOn(lesson().ruleButton);
  ASSERT_TRUE(pm().ruleOpen);
  world.Tap({360, 1250});
  EXPECT_FALSE(pm().ruleOpen);
  EXPECT_FALSE(lesson().ruleObject->ActiveInHierarchy());
}

TEST_F(LessonScreenTest, CounterLabelFollowsTheLanguage) {
  OpenLesson(BeginnerType::PieveMove);
  Localization::Initialize("Japanese");
  world.Step(1);
  EXPECT_EQ(lesson().ruleButtonText->text, Text("k18") + "8" + Text("k27"));
  EXPECT_NE(lesson().ruleButtonText->text, "Moves left: 8");
  Localization::Initialize("English");
}

struct ResultCase {
  const char* name;
  BeginnerType finishedBefore;  // None, or every other lesson (Clear)
  const char* special;
  const char* nextLabelKey;
  const char* nextScreen;
  HelpManager::HelpType helpPages;
};

class LessonResultTest : public LessonScreenTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LessonResultTest, FinishingThePieceMoveLessonShowsTheResultAndNextLeadsOn) {
  const ResultCase& c = GetParam();
  if (c.finishedBefore == BeginnerType::Clear)
    for (BeginnerType t : {BeginnerType::NormalRule, BeginnerType::Promotion, BeginnerType::Enpassant,
                           BeginnerType::Castling, BeginnerType::Stalemate})
      SaveData::SaveBeginner(t);
  HelpManager::HelpTypeStatic = HelpManager::HelpType::Koma;
  OpenLesson(BeginnerType::PieveMove);
  MakeEightMoves();
  world.Step(2);

  const LessonResultPanel& r = lesson().result;
  ASSERT_TRUE(r.root->ActiveInHierarchy());
  EXPECT_EQ(r.resultTitle->text, Text("lesson.clear"));
  EXPECT_TRUE(r.lightImage->ActiveSelf());
  EXPECT_EQ(r.pieveMoveText->text, "1/1");
  EXPECT_EQ(r.normalRuleText->text, c.finishedBefore == BeginnerType::Clear ? "1/1" : "0/1");
  EXPECT_EQ(r.specialRuleText->text, c.special);
  EXPECT_TRUE(r.nextButton->ActiveSelf());
  EXPECT_EQ(r.nextText->text, Text(c.nextLabelKey));
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 0.2f);
  EXPECT_FALSE(hud().changeResultUI.root->ActiveSelf()) << "the lesson's panel replaces the game's";

  TapOn(r.nextButton);
  EXPECT_EQ(AfterChange(), c.nextScreen);
  if (std::string(c.nextScreen) == "Help") {
    EXPECT_EQ(HelpManager::HelpTypeStatic, c.helpPages);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, LessonResultTest,
    ::testing::Values(ResultCase{"FirstLesson", BeginnerType::None, "0/4", "lesson.next", "Help",
                                 HelpManager::HelpType::NormalRule},
                      ResultCase{"LastLesson", BeginnerType::Clear, "4/4", "t34", "Title", HelpManager::HelpType::Koma}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonScreenTest, AFailedLessonOffersRetryAndBackButNoNext) {
  OpenLesson(BeginnerType::Castling);
  Play("e2e3");
  ASSERT_FALSE(lesson().result.root->ActiveInHierarchy()) << "castling is still possible";
  Play("e1e2");  // the king has moved: no castling any more
  world.Step(2);
  const LessonResultPanel& r = lesson().result;
  ASSERT_TRUE(r.root->ActiveInHierarchy());
  EXPECT_EQ(r.resultTitle->text, Text("lesson.failed"));
  // It says why it was not passed.
  EXPECT_EQ(r.message->text, Text("lesson.why.kingMoved"));
  EXPECT_FALSE(r.lightImage->ActiveSelf());
  EXPECT_FALSE(r.nextButton->ActiveSelf());
  EXPECT_EQ(r.pieveMoveText->text, "0/1");

  TapOn(r.retryButton);
  ASSERT_EQ(AfterChange(), "Game");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(PieceManager::BeginnerType, BeginnerType::Castling);
  EXPECT_FALSE(lesson().result.root->ActiveInHierarchy());
  EXPECT_TRUE(lesson().ruleButton->ActiveInHierarchy());

  // Back leads to the help screen.
  Play("e2e3");
  Play("e1e2");
  world.Step(2);
  TapOn(lesson().result.backButton);
  EXPECT_EQ(AfterChange(), "Help");
}

// Beside the lessons' own ways on, the end of a lesson leads to the tactics puzzles, passed or not.
TEST_F(LessonScreenTest, TheLessonsEndLeadsToThePuzzles) {
  OpenLesson(BeginnerType::Castling);
  Play("e2e3");
  Play("e1e2");
  world.Step(2);
  const LessonResultPanel& r = lesson().result;
  ASSERT_TRUE(r.root->ActiveInHierarchy());
  EXPECT_TRUE(r.retryButton->ActiveInHierarchy());
  ASSERT_TRUE(r.puzzlesButton->ActiveInHierarchy());
  EXPECT_EQ(r.puzzlesButton->Find("Text")->GetComponent<platform::Text>()->text, Text("puzzle.title"));
  TapOn(r.puzzlesButton);
  EXPECT_EQ(AfterChange(), "Puzzles");
  EXPECT_NE(world.scene().Find("Puzzles Stub"), nullptr);
}

TEST_F(LessonScreenTest, PromotionPanelIsDrawnOverTheStalemateStageBar) {
  OpenLesson(BeginnerType::Stalemate);
  ASSERT_TRUE(lesson().stalemateStageObject->ActiveInHierarchy());
  hud().ShowPromotionPanel(true, true);
  world.Step(1);
  // The panel's heading lies under the bar's lower edge; what is on top there is the panel.
  Node* heading = hud().promotionObject->FindInChildren("Title");
  ASSERT_NE(heading, nullptr);
  platform::Vec2 corners[4];
  heading->WorldCorners(corners);
  const platform::Vec2 upperPart{Center(heading).x, corners[2].y - 6};
  const auto hits = world.scene().Events().RaycastAll(upperPart);
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(hits.front().node == hud().promotionObject || hits.front().node->IsDescendantOf(hud().promotionObject))
      << hits.front().node->Name();
}

TEST_F(LessonScreenTest, StalemateStageButtonsChangeThePuzzle) {
  OpenLesson(BeginnerType::Stalemate);
  ASSERT_TRUE(lesson().stalemateStageObject->ActiveInHierarchy());
  EXPECT_EQ(lesson().stalemateStageButtonText->text, "S" + std::to_string(PieceManager::StalemateStageNo + 1));

  const std::pair<bool, const char*> steps[] = {{false, "S1"}, {false, "S38"}, {true, "S1"}, {true, "S2"}};
  for (const auto& [next, label] : steps) {
    SCOPED_TRACE(label);
    TapOn(next ? lesson().nextStageButton : lesson().prevStageButton);
    ASSERT_EQ(AfterChange(), "Game");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(lesson().stalemateStageObject->ActiveInHierarchy());
    EXPECT_EQ(lesson().stalemateStageButtonText->text, label);
  }
  // From S4 the next puzzle is S5, solved by Kc3-d2: the stalemate clears the lesson.
  PieceManager::StalemateStageNo = 3;
  TapOn(lesson().nextStageButton);
  ASSERT_EQ(AfterChange(), "Game");
  ASSERT_EQ(lesson().stalemateStageButtonText->text, "S5");
  Play("c3d2");
  world.Step(2);
  ASSERT_TRUE(lesson().result.root->ActiveInHierarchy());
  EXPECT_EQ(lesson().result.resultTitle->text, Text("lesson.clear"));
  EXPECT_EQ(lesson().result.specialRuleText->text, "1/4");
}

}  // namespace
}  // namespace view_test
