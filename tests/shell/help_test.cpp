/*
 * Drives the help screen and the lessons started from it. The help to open and the wish to jump to
 * the next lesson are passed in two statics, HelpTypeStatic and NextHelp, which must be set before
 * the screen is opened; OpenHelp does both in that order. The finished lessons and the guide
 * arrow's stage come from the store instead. Starting a lesson writes its choice into PieceManager
 * and SaveData at once, and the game screen follows after a fade, so the tests check the state
 * first and the screen after stepping.
 */
#include <gtest/gtest.h>

#include "common/widgets.h"
#include "game/piece_manager.h"
#include "records/save_data.h"
#include "shell/help_manager.h"
#include "shell/title.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellTest;
using HelpType = HelpManager::HelpType;

class HelpTest : public ShellTest {
 protected:
  // The two statics outlive a test, so they are reset here and again in the destructor; otherwise
  // the help type of one test would leak into the next.
  HelpTest() {
    HelpManager::HelpTypeStatic = HelpType::Koma;
    HelpManager::NextHelp = false;
    store->SetInt("SaveData.LanguageKey", 0);  // English
  }
  ~HelpTest() override {
    HelpManager::HelpTypeStatic = HelpType::Koma;
    HelpManager::NextHelp = false;
  }
  // Both statics are set before Open, because the screen picks its view and page from them as it
  // is built.
  void OpenHelp(HelpType type, bool next = false) {
    HelpManager::HelpTypeStatic = type;
    HelpManager::NextHelp = next;
    Open("Help");
  }
  HelpManager* Help() { return scene().FindFirst<HelpManager>(true); }
  std::string Key(std::string_view key) { return Localization::GetText(key); }
  // The one rules board shown, or "" when none or several are.
  std::string ShownRuleBoard() {
    std::string shown;
    for (platform::Node* n : Help()->ruleObjectList) {
      if (!n->ActiveSelf()) continue;
      if (!shown.empty()) return "several";
      shown = n->Name();
    }
    return shown;
  }
};

// The help type decides the view, the number of pages and the first text: the normal rules have 5
// pages from t63, the special rules 4 pages from t68. The rule pages are set up for the pieces
// help too, although its rule view is hidden, and they start on the special rules there.
TEST_F(HelpTest, EachHelpOpensOnItsOwnPagesAndView) {
  struct Case {
    HelpType type;
    bool rulesView;
    const char* title;
    const char* firstText;
    const char* firstBoard;
    const char* pages;
  };
  const Case cases[] = {
      {HelpType::Koma, false, "k4", "t68", "Rule Board 5", "1/4"},
      {HelpType::NormalRule, true, "k3", "t63", "Rule Board 0", "1/5"},
      {HelpType::SpecialRule, true, "k4", "t68", "Rule Board 5", "1/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    OpenHelp(c.type);
    HelpManager* h = Help();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Shown("Koma View"), !c.rulesView);
    EXPECT_EQ(Shown("Rule View"), c.rulesView);
    EXPECT_EQ(h->helpMode, c.rulesView ? 1 : 0);
    EXPECT_EQ(h->ruleTitle->text, Key(c.title));
    EXPECT_EQ(h->ruleText->text, Key(c.firstText));
    EXPECT_EQ(h->pageText->text, c.pages);
    EXPECT_EQ(ShownRuleBoard(), c.firstBoard);
    // The pieces view always starts on the pawn.
    EXPECT_EQ(h->nowSelectKomaInf, PieceType::Pawn);
    EXPECT_EQ(h->helpText->text, Key("t56"));
  }
}

TEST_F(HelpTest, PagesTurnBothWaysAndWrapAround) {
  OpenHelp(HelpType::NormalRule);
  HelpManager* h = Help();
  // Going back from the first page wraps to the fifth. Texts and boards follow the page: the first
  // is t63 with board 0, so the fifth is t67 with board 4.
  Click("Prev Page");
  EXPECT_EQ(h->pageText->text, "5/5");
  EXPECT_EQ(h->ruleText->text, Key("t67"));
  EXPECT_EQ(ShownRuleBoard(), "Rule Board 4");
  Click("Next Page");
  EXPECT_EQ(h->pageText->text, "1/5");
  // The argument is an offset from the current page, not a page number: from page 1, 2 leads to
  // page 3 with text t65 and board 2. Adding 3 there would be page 6 of 5.
  h->RuleCountChange(2);
  EXPECT_EQ(h->pageText->text, "3/5");
  EXPECT_EQ(h->ruleText->text, Key("t65"));
  EXPECT_EQ(ShownRuleBoard(), "Rule Board 2");
  h->RuleCountChange(3);  // past the last page: back to the first
  EXPECT_EQ(h->pageText->text, "1/5");
}

TEST_F(HelpTest, ChoosingAPieceShowsOnlyItsBoardAndText) {
  OpenHelp(HelpType::Koma);
  HelpManager* h = Help();
  Click("Select Knight");
  EXPECT_EQ(h->nowSelectKomaInf, PieceType::Knight);
  EXPECT_EQ(h->helpText->text, Key("t58"));
  // The boards and the select buttons are both indexed by the PieceType value, so a change to the
  // order of that enum has to be matched in both lists.
  for (int i = 0; i < 6; ++i) {
    const auto type = static_cast<PieceType>(i);
    SCOPED_TRACE(PieceTypeName(type));
    EXPECT_EQ(h->komaObjectList[i]->ActiveSelf(), type == PieceType::Knight);
    EXPECT_EQ(h->helpSelectList[i]->image->color,
              type == PieceType::Knight ? HelpSelect::ActiveColor : HelpSelect::InactiveColor);
  }
  // The view switch goes to the rules and back.
  Click("Rule Tab");
  EXPECT_TRUE(Shown("Rule View"));
  EXPECT_FALSE(Shown("Koma View"));
  Click("Rule Tab");  // already there
  EXPECT_TRUE(Shown("Rule View"));
  Click("Koma Tab");
  EXPECT_TRUE(Shown("Koma View"));
}

// The bits 4, 8, 16 and 32 stand for promotion, en passant, castling and stalemate, in page order.
// The page is that of the first missing bit, not the one after the last finished lesson: with 8
// missing but 16 and 32 set, page 2 opens.
TEST_F(HelpTest, NextHelpTurnsTheSpecialPagesToTheNextUnfinishedLesson) {
  struct Case {
    int finished;  // Beginner bits
    const char* page;
  };
  const Case cases[] = {
      {1 | 2, "1/4"},                  // promotion next
      {1 | 2 | 4, "2/4"},              // en passant
      {1 | 2 | 4 | 8, "3/4"},          // castling
      {1 | 2 | 4 | 8 | 16, "4/4"},     // stalemate only
      {1 | 2 | 4 | 16 | 32, "2/4"},    // en passant left out earlier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    store->SetInt("SaveData.BeginnerKey", c.finished);
    OpenHelp(HelpType::SpecialRule, true);
    EXPECT_EQ(Help()->pageText->text, c.page);
    // Opening the screen uses the request up, so a later opening starts on the first page again.
    EXPECT_FALSE(HelpManager::NextHelp);
  }
  // Without NextHelp the pages start at the first.
  OpenHelp(HelpType::SpecialRule, false);
  EXPECT_EQ(Help()->pageText->text, "1/4");
}

// The stored stage runs from 0 to 3. Stage 0 points at the piece lesson from either help listed
// here, stages 1 and 2 show the arrow just on the help that holds their lesson, and 3 hides it.
TEST_F(HelpTest, GuideArrowPointsAtTheLessonToTakeAndAppearsAfterAWhile) {
  struct Case {
    int arrow;
    HelpType type;
    const char* at;  // nullptr: hidden
  };
  const Case cases[] = {
      {0, HelpType::Koma, "Try Move Button"},
      {0, HelpType::NormalRule, "Try Move Button"},
      {1, HelpType::NormalRule, "Try Rule Button"},
      {1, HelpType::SpecialRule, nullptr},
      {1, HelpType::Koma, nullptr},
      {2, HelpType::SpecialRule, "Try Rule Button"},
      {2, HelpType::NormalRule, nullptr},
      {3, HelpType::SpecialRule, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arrow << " " << static_cast<int>(c.type));
    store->SetInt("SaveData.BeginnerArrowKey", c.arrow);
    OpenHelp(c.type);
    HelpManager* h = Help();
    EXPECT_EQ(h->arrow->ActiveSelf(), c.at != nullptr);
    // The arrow is a child of the button it points at, so its parent's name tells where it is.
    if (c.at) EXPECT_EQ(h->arrow->Parent()->Name(), c.at);
  }
  store->SetInt("SaveData.BeginnerArrowKey", 0);
  OpenHelp(HelpType::Koma);
  HelpManager* h = Help();
  EXPECT_FALSE(h->arrowImage->ActiveSelf());
  // The arrow's image is still hidden after 840 frames and visible after 901, so it appears
  // somewhere in the last 61.
  world.Step(14 * 60);
  EXPECT_FALSE(h->arrowImage->ActiveSelf());
  world.Step(61);
  EXPECT_TRUE(h->arrowImage->ActiveSelf());
  EXPECT_TRUE(Shown("Arrow Image"));
}

TEST_F(HelpTest, StartingALessonSetsItUpAndOpensTheGame) {
  struct Case {
    const char* name;
    HelpType help;
    const char* button;  // on the help screen; the special ones are in the chooser
    BeginnerType lesson;
    int arrowBefore, arrowAfter;
    bool cpu;
  };
  const Case cases[] = {
      {"piece move", HelpType::Koma, "Try Move Button", BeginnerType::PieveMove, 0, 1, false},
      {"normal rule", HelpType::NormalRule, "Try Rule Button", BeginnerType::NormalRule, 1, 2, true},
      {"promotion", HelpType::SpecialRule, "Promotion Button", BeginnerType::Promotion, 2, 3, false},
      {"en passant", HelpType::SpecialRule, "Enpassant Button", BeginnerType::Enpassant, 2, 3, false},
      {"castling", HelpType::SpecialRule, "Castling Button", BeginnerType::Castling, 2, 3, false},
      {"stalemate", HelpType::SpecialRule, "Stalemate Button", BeginnerType::Stalemate, 2, 3, false},
      // The arrow never moves back.
      {"piece move again", HelpType::Koma, "Try Move Button", BeginnerType::PieveMove, 3, 3, false},
      {"normal rule again", HelpType::NormalRule, "Try Rule Button", BeginnerType::NormalRule, 3, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state before the click is the opposite of what the lesson needs: no lesson, a saved game
    // chosen for replay, the CPU setting inverted, level 3 and fellow on. A setting the lesson
    // start forgets to write therefore fails the checks below.
    PieceManager::SetBeginner(BeginnerType::None);
    PieceManager::LoadKifuNo = 4;
    store->SetInt("SaveData.BeginnerArrowKey", c.arrowBefore);
    SaveData::SetCPU(!c.cpu);
    SaveData::SetCPULevel(3);
    SaveData::SetCPUFellow(true);
    OpenHelp(c.help);
    // On the special rules the same button opens a chooser, and the lesson starts from the button
    // inside it.
    if (c.help == HelpType::SpecialRule) {
      Click("Try Rule Button");
      world.Step(1);
      EXPECT_TRUE(Shown("Special Select"));
      EXPECT_FALSE(PieceManager::Beginner);  // only the chooser so far
    }
    Click(c.button);
    EXPECT_TRUE(PieceManager::Beginner);
    EXPECT_EQ(PieceManager::BeginnerType, c.lesson);
    EXPECT_TRUE(PieceManager::BeginnerWhite);
    EXPECT_EQ(PieceManager::LoadKifuNo, 0);
    EXPECT_EQ(SaveData::BeginnerArrow(), c.arrowAfter);
    EXPECT_EQ(SaveData::CPU(), c.cpu);
    if (c.cpu) EXPECT_EQ(SaveData::CPULevel(), 1);
    EXPECT_FALSE(SaveData::CPUFellow());
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(scene().ScreenName(), "Game");
  }
}

TEST_F(HelpTest, ATapDuringTheFadeStartsNoSecondLesson) {
  OpenHelp(HelpType::NormalRule);
  store->SetInt("SaveData.BeginnerArrowKey", 1);
  Click("Try Rule Button");
  ASSERT_EQ(PieceManager::BeginnerType, BeginnerType::NormalRule);
  world.Step(2);
  // Without a guard this call would replace the normal rule lesson with the piece lesson while the
  // first is still on its way to the game. The arrow moved from 1 to 2 with the first click and
  // must stay there.
  Help()->GoPieceMove();  // still fading out
  EXPECT_EQ(PieceManager::BeginnerType, BeginnerType::NormalRule);
  EXPECT_EQ(SaveData::BeginnerArrow(), 2);
}

TEST_F(HelpTest, TitleLessonButtonsOpenTheirHelp) {
  store->SetInt("SaveData.BeginnerKey", 1 | 2);
  const std::pair<const char*, HelpType> buttons[] = {
      {"Piece Move Button", HelpType::Koma},
      {"Normal Rule Button", HelpType::NormalRule},
      {"Special Rule Button", HelpType::SpecialRule},
  };
  for (auto [button, type] : buttons) {
    SCOPED_TRACE(button);
    Open("Title");
    Click(button);
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_EQ(scene().ScreenName(), "Help");
    EXPECT_EQ(HelpManager::HelpTypeStatic, type);
    EXPECT_EQ(Shown("Rule View"), type != HelpType::Koma);
  }
  // The back key closes the chooser first, then leaves for the title.
  Click("Try Rule Button");
  // The loop ended on the special rules help, the one where this button opens the chooser.
  world.Step(30);
  ASSERT_TRUE(Shown("Special Select"));
  world.Key(platform::Key::Escape);
  world.Step(40);
  EXPECT_FALSE(Shown("Special Select"));
  EXPECT_EQ(scene().ScreenName(), "Help");
  world.Key(platform::Key::Escape);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
}

}  // namespace
