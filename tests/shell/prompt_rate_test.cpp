// The rating prompt: counting game results against the server's threshold, the question and its
// three answers, the comment sent to the server, and the result panel reaching it.
#include <gtest/gtest.h>

#include <limits>

#include "prompt_fixture.h"
#include "records/save_data.h"
#include "shell/rate_dialog.h"
#include "view/game_screen.h"

namespace {

using prompt_test::PromptTest;
constexpr int WIN = 0, LOSE = 1, DRAW = 2;

class RatePromptTest : public PromptTest {
 protected:
  bool QuestionShown() { return Shown("Rate Question"); }
  // Counts results until the question opens; the index of that result, or -1.
  int ResultThatOpens(const std::vector<int>& results) {
    // Stops at the first result that opens the question, so the results after it are not counted.
    // At each step the return value of RateCheck must match what is on screen.
    for (size_t i = 0; i < results.size(); ++i) {
      const bool opened = SecondRateDialog::RateCheck(results[i]);
      EXPECT_EQ(opened, QuestionShown()) << "result " << i;
      if (opened) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(RatePromptTest, QuestionOpensAtTheServersThreshold) {
  struct Case {
    const char* name;
    // showCount is the number of results needed, with -1 switching the prompt off. With showWin at
    // 1, the result that opens the question must also be a win.
    int showCount, showWin;
    std::vector<int> results;
    int opensAt;
  };
  // In the second case the count reaches 3 with a loss and 4 with a draw, and neither opens the
  // question. The win at index 4 does, with the count at 5.
  const Case cases[] = {
      {"defaults: the third result of any kind", 3, 0, {LOSE, DRAW, LOSE, WIN}, 2},
      {"wins only: losses past the threshold wait for a win", 3, 1, {WIN, WIN, LOSE, DRAW, WIN}, 4},
      {"threshold one", 1, 0, {DRAW}, 0},
      {"switched off", -1, 0, {WIN, WIN, WIN, WIN}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the stored counters and the dialog of the case before must go, or the next case would
    // start part of the way to its threshold.
    store->DeleteAll();
    scene().Reset();
    GeneralController::RateDialogShowCount = c.showCount;
    GeneralController::RateDialogShowWin = c.showWin;
    EXPECT_EQ(ResultThatOpens(c.results), c.opensAt);
    // Opening at index 2 means three results were counted. Switched off by a count of -1, nothing
    // is counted at all.
    const int counted = c.opensAt < 0 ? 0 : c.opensAt + 1;
    EXPECT_EQ(SaveData::AppRateCount(), counted);
    EXPECT_EQ(SecondRateDialog::SecondAppRateCount(), counted);
    EXPECT_EQ(SecondRateDialog::SecondAppRateFlg(), c.opensAt < 0 ? 0 : 1);
  }
}

TEST_F(RatePromptTest, QuestionIsAskedOnceUntilThePlayerChoosesLater) {
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  ClickIn("Rate Question", "Frame/Yes Button");
  EXPECT_FALSE(QuestionShown());
  EXPECT_TRUE(Shown("Rate Dialog"));
  // Not again while it is pending, however many games follow.
  ClickIn("Rate Dialog", "Frame/Later Button");
  Settle();
  EXPECT_FALSE(Shown("Rate Dialog"));
  // Later sets the count back to 0 and clears the flag that marks the question as asked, so the
  // whole threshold has to be reached again.
  EXPECT_EQ(SaveData::AppRateCount(), 0);
  EXPECT_EQ(SecondRateDialog::SecondAppRateFlg(), 0);
  EXPECT_EQ(SaveData::AppRateFlg(), 0);
  // Later: three more results bring it back.
  EXPECT_EQ(ResultThatOpens({LOSE, LOSE, LOSE}), 2);
  // Unlike AppRateCount, this counter is not set back by Later: 3 results before and 3 after make
  // 6.
  EXPECT_EQ(SecondRateDialog::SecondAppRateCount(), 6);
  EXPECT_TRUE(links.opened.empty());
}

TEST_F(RatePromptTest, RateOpensTheStorePageAndEndsThePrompt) {
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  ClickIn("Rate Question", "Frame/Yes Button");
  ClickIn("Rate Dialog", "Frame/Rate Button");
  Settle();
  EXPECT_FALSE(Shown("Rate Dialog"));
  EXPECT_EQ(links.opened, (std::vector<std::string>{"market://details?id=com.marrowgate.tavelon"}));
  EXPECT_EQ(SaveData::AppRateFlg(), 1);
  // Tells rating from refusing. Both set AppRateFlg to 1, but only opening the store page sets
  // this one.
  EXPECT_EQ(SecondRateDialog::FirstAppRateFlg(), 1);
  // Six results are twice the threshold, so a prompt that had merely been put off would have shown
  // up again.
  EXPECT_EQ(ResultThatOpens({WIN, WIN, WIN, WIN, WIN, WIN}), -1);
}

TEST_F(RatePromptTest, WithoutAStoreTheQuestionIsNotAskedButResultsCount) {
  links.acceptMarket = false;  // a browser, a desktop with no app store
  EXPECT_EQ(ResultThatOpens({WIN, WIN, WIN, LOSE}), -1);
  EXPECT_EQ(SaveData::AppRateCount(), 4);
  EXPECT_EQ(SecondRateDialog::SecondAppRateCount(), 4);
  EXPECT_EQ(SecondRateDialog::SecondAppRateFlg(), 0) << "still to be asked where a store opens";
  links.acceptMarket = true;
  // The count already stands at 4, past the threshold of 3, so the first result with a store at
  // hand opens the question.
  EXPECT_EQ(ResultThatOpens({WIN}), 0);
}

TEST_F(RatePromptTest, AStoreThatDoesNotOpenSaysSoAndEndsNothing) {
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  // Changed only after the question has opened, since without a store it would not have been asked
  // at all.
  links.acceptMarket = false;  // the store's handler went away meanwhile
  ClickIn("Rate Question", "Frame/Yes Button");
  ClickIn("Rate Dialog", "Frame/Rate Button");
  Settle();
  EXPECT_TRUE(Shown("Rate Dialog"));
  EXPECT_EQ(TextIn("Rate Dialog", "Frame/Message"), Localization::GetText("rate.noStore"));
  EXPECT_TRUE(links.opened.empty());
  // The flags stay 0 because nothing was rated. Setting them before the link is known to open
  // would end the prompt for good.
  EXPECT_EQ(SaveData::AppRateFlg(), 0);
  EXPECT_EQ(SecondRateDialog::FirstAppRateFlg(), 0);
  // The player can still put it off, and it comes again.
  ClickIn("Rate Dialog", "Frame/Later Button");
  Settle();
  EXPECT_FALSE(Shown("Rate Dialog"));
  links.acceptMarket = true;
  // Later set the count back to 0, so it again takes three results, the last at index 2.
  EXPECT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
}

TEST_F(RatePromptTest, BackKeyClosesOneStepAndLeavingTheQuestionMeansLater) {
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  SecondRateDialog* dialog = SecondRateDialog::Current();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->BackKey());
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(SecondRateDialog::SecondAppRateFlg(), 0) << "not lost for good";
  // False tells the caller that the prompt had no use for the key, so the press can go on to
  // something else.
  EXPECT_FALSE(dialog->BackKey()) << "nothing left to close";
  // Leaving with the back key sets the count back as Later does: three more results are needed,
  // not one.
  EXPECT_EQ(ResultThatOpens({LOSE, LOSE, LOSE}), 2);

  // From the rate dialog: one press closes it, as later does.
  ClickIn("Rate Question", "Frame/Yes Button");
  ASSERT_TRUE(Shown("Rate Dialog"));
  EXPECT_TRUE(dialog->BackKey());
  Settle();
  EXPECT_FALSE(Shown("Rate Dialog"));
  EXPECT_EQ(SaveData::AppRateCount(), 0);
  EXPECT_EQ(SaveData::AppRateFlg(), 0);
}

TEST_F(RatePromptTest, RefuseEndsThePromptWithoutALink) {
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  ClickIn("Rate Question", "Frame/Yes Button");
  ClickIn("Rate Dialog", "Frame/Refuse Button");
  Settle();
  EXPECT_EQ(SaveData::AppRateFlg(), 1);
  // Stays 0 after a refusal, while AppRateFlg alone is enough to keep the question from coming
  // back.
  EXPECT_EQ(SecondRateDialog::FirstAppRateFlg(), 0);
  EXPECT_TRUE(links.opened.empty());
  EXPECT_EQ(ResultThatOpens({WIN, WIN, WIN, WIN}), -1);
}

TEST_F(RatePromptTest, ServerSwitchAndEarlierShowingKeepTheQuestionClosed) {
  SecondRateDialog::ServerSecondRateUseFlg = 0;
  // Unlike a threshold of -1, this switch stops only the question; the four results are still
  // counted.
  EXPECT_EQ(ResultThatOpens({WIN, WIN, WIN, WIN}), -1);
  EXPECT_EQ(SaveData::AppRateCount(), 4);  // still counted
  SecondRateDialog::ServerSecondRateUseFlg = 1;
  SecondRateDialog::SetSecondAppRateFlg(1);
  // The server's switch is on again and the fifth result is past the threshold, so only the flag
  // for an earlier showing keeps the question closed.
  EXPECT_EQ(ResultThatOpens({WIN}), -1);
}

TEST_F(RatePromptTest, CountersStoredAtTheirLimitStayThereAndStillOpenTheQuestion) {
  // Adding 1 to this value would overflow a signed integer, which C++ leaves undefined. The
  // counters must stop here and still compare as past the threshold.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  SaveData::SetAppRateCount(kMax);
  SecondRateDialog::SetSecondAppRateCount(kMax);
  EXPECT_EQ(ResultThatOpens({LOSE}), 0);
  EXPECT_EQ(SaveData::AppRateCount(), kMax);
  EXPECT_EQ(SecondRateDialog::SecondAppRateCount(), kMax);
}

TEST_F(RatePromptTest, CommentIsSentWithTheIdentityAndShowsThanks) {
  store->SetString("MG.User.UserManager.GenerateIdKey", "gen-42");
  ASSERT_EQ(ResultThatOpens({WIN, WIN, WIN}), 2);
  ClickIn("Rate Question", "Frame/No Button");
  EXPECT_TRUE(Shown("Rate Comment"));
  // An empty comment sends nothing and keeps the form.
  ClickIn("Rate Comment", "Frame/Send Button");
  EXPECT_TRUE(Shown("Rate Comment"));
  EXPECT_TRUE(http.requests.empty());

  // The "&" and "=" would split the comment into two fields if it were joined unescaped into a
  // form body, and the Japanese text checks that UTF-8 arrives unchanged.
  SecondRateDialog::Current()->inputField->SetText("駒が動かない & more=1");
  ClickIn("Rate Comment", "Frame/Send Button");
  EXPECT_FALSE(Shown("Rate Comment"));
  EXPECT_TRUE(Shown("Rate Thanks"));
  // Still one request in all, so the empty comment before added none.
  ASSERT_EQ(http.requests.size(), 1u);
  const platform::HttpRequest& q = http.requests[0];
  EXPECT_EQ(q.url, "http://127.0.0.1:9/FeedBack/Send");
  ASSERT_EQ(q.form.size(), 4u);
  EXPECT_EQ(q.form[0].key, "generate_id");
  EXPECT_EQ(q.form[0].value, "gen-42");
  EXPECT_EQ(q.form[1].value, "0");
  EXPECT_EQ(q.form[2].key, "comment");
  EXPECT_EQ(q.form[2].value, "駒が動かない & more=1");
  EXPECT_EQ(q.form[3].value, device.appVersion);
  ClickIn("Rate Thanks", "Frame/Ok Button");
  EXPECT_FALSE(Shown("Rate Thanks"));
}

TEST_F(RatePromptTest, RateDialogShowsTheServersTextsInThePlayersLanguage) {
  RateDialog::titleStringJP = "評価してね";
  RateDialog::rateButtonStringJP = "評価";
  RateDialog::titleStringUS = "Rate us";
  RateDialog::laterButtonStringUS = "Not now";
  // Each language has one button text from the server and lacks another: Japanese has no later
  // text and English no rate text, so both passes test a server text and a fallback.
  for (bool japanese : {true, false}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    // Clears the prompt of the first pass, so that the texts read below belong to the one built in
    // this language.
    scene().Reset();
    SaveData::SetJapanese(japanese);
    SaveData::SetLanguage();
    SecondRateDialog* d = BuildRatePrompt(scene());
    // Goes straight to the rate dialog without counting results, since only its texts matter here.
    d->DialogPositive1();
    EXPECT_EQ(TextIn("Rate Dialog", "Frame/Title"), japanese ? "評価してね" : "Rate us");
    EXPECT_EQ(TextIn("Rate Dialog", "Frame/Rate Button"), japanese ? "評価" : Localization::GetText("rate.rate"));
    EXPECT_EQ(TextIn("Rate Dialog", "Frame/Later Button"), japanese ? Localization::GetText("rate.later") : "Not now");
    // A text the server left empty falls back to the game's own, never to a blank button.
    EXPECT_FALSE(TextIn("Rate Dialog", "Frame/Refuse Button").empty());
  }
}

TEST_F(RatePromptTest, TheGameScreensResultPanelCountsEachResult) {
  Open("Game");
  GameScreen* game = GameScreen::Current();
  ASSERT_NE(game, nullptr);
  ChangeResultUI& panel = game->hud.changeResultUI;
  // Two losses stay below the default threshold of 3 and the third reaches it. Results shown by
  // the panel therefore go through the same count as direct calls to RateCheck.
  for (int i = 0; i < 2; ++i) {
    panel.SetResult(LOSE, 12, "", false, true);
    EXPECT_FALSE(QuestionShown());
  }
  panel.SetResult(LOSE, 12, "", false, true);
  EXPECT_TRUE(QuestionShown());
  EXPECT_EQ(SaveData::AppRateCount(), 3);
}

}  // namespace
