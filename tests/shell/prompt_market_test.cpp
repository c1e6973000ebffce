// The update prompt on the title: version comparison, once per run, forced updates, the store link.
#include <gtest/gtest.h>

#include "prompt_fixture.h"
#include "shell/market_induction.h"

namespace {

using prompt_test::PromptTest;

TEST(CompareVersion, ComparesPartByPartAsNumbers) {
  struct Case {
    const char* target;
    const char* compare;
    int expected;
  };
  // The answer is 1 for a newer target, -1 for an older one, 0 for equal and -2 when a part is not
  // a number. "1.2.10" beats "1.2.9" because 10 > 9, though as text it would sort lower. When one
  // version runs out of parts it counts as older, so "1.2" is below "1.2.0". An empty part, as in
  // "1..0", gives -2, but a wholly empty version is merely the oldest.
  const Case cases[] = {
      {"1.2.10", "1.2.9", 1}, {"1.2.9", "1.2.10", -1}, {"1.2", "1.2.0", -1}, {"1.2.0", "1.2", 1},
      {"1.4.0", "1.4.0", 0},  {"2", "1.9.9", 1},      {"1.x", "1.0", -2},   {"1.0", "1..0", -2},
      {"", "1.0", -1},        {"1.0", "", 1},         {"", "", 0},          {"10.0.0", "9.99.99", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MG::ApplicationExtensions::CompareVersion(c.target, c.compare), c.expected)
        << c.target << " vs " << c.compare;
  }
}

class UpdatePromptTest : public PromptTest {
 protected:
  platform::LogCapture log;
  // Puts the settings straight into MarketInduction, as if the server's reply had just come in, so
  // a test can pick the moment before or after the title opens.
  void Arrive(const std::string& version, int show, int force) {
    MarketInduction::DataSet(version, "新しい版があります", "A new version is out", "アップデート", "Update", show, 0,
                             force);
  }
  bool DialogShown() { return Shown("Market Induction Dialog"); }
  // The dialog is tested first because the lookup behind it would otherwise go through a null
  // node.
  bool CloseShown() { return Shown("Market Induction Dialog") && Find("Market Induction Dialog")->Find("Frame/Close Button")->ActiveSelf(); }
};

TEST_F(UpdatePromptTest, NewerVersionIsOfferedOncePerRun) {
  device.appVersion = "1.4.0";
  Open("Title");
  EXPECT_FALSE(DialogShown());
  // The title is already open when the data comes, so the prompt has to notice it on the next
  // frame, which also clears ShowStart.
  Arrive("1.5.0", 1, 0);
  world.Step(1);
  EXPECT_FALSE(MarketInduction::ShowStart);
  ASSERT_TRUE(DialogShown());
  EXPECT_TRUE(MarketInduction::ShowFlg);
  EXPECT_TRUE(MarketInduction::MarketUpdateFlg);
  EXPECT_EQ(TextIn("Market Induction Dialog", "Frame/Title"), "Update");
  EXPECT_EQ(TextIn("Market Induction Dialog", "Frame/Message"), "A new version is out");
  EXPECT_TRUE(CloseShown());
  ClickIn("Market Induction Dialog", "Frame/Close Button");
  Settle();
  EXPECT_FALSE(DialogShown());
  EXPECT_FALSE(MarketInduction::MarketUpdateFlg);

  // Back on the title, or with the same settings again: not in this run.
  Open("Title");
  // New data alone does not make the prompt due again. Tests that need it a second time call
  // ResetRun first.
  Arrive("1.5.0", 1, 0);
  world.Step(2);
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(links.opened.empty());
}

TEST_F(UpdatePromptTest, ForcedUpdateHasNoCloseAndStaysAfterTheStore) {
  // Here the data is there before the title opens, the other order from the test above.
  Arrive("9.0", 1, 1);
  Open("Title");
  world.Step(1);
  ASSERT_TRUE(DialogShown());
  EXPECT_FALSE(CloseShown());
  ClickIn("Market Induction Dialog", "Frame/Yes Button");
  Settle();
  EXPECT_TRUE(DialogShown());
  // The flag drops once the store link has been opened, even though the dialog stays up and keeps
  // the player from going on.
  EXPECT_FALSE(MarketInduction::MarketUpdateFlg);
  EXPECT_EQ(links.opened, (std::vector<std::string>{"market://details?id=com.marrowgate.tavelon"}));
}

TEST_F(UpdatePromptTest, WithoutAStoreAForcedUpdateOffersTheWebPageOrLetsThePlayerGoOn) {
  struct Case {
    const char* name;
    const char* webPage;
    bool offered;
  };
  for (const Case& c : {Case{"a web page", "https://example.com/tavelon", true}, Case{"none", "", false},
                        Case{"not a web page", "javascript:alert(1)", false}}) {
    SCOPED_TRACE(c.name);
    // Each case needs its own run, since the prompt opens once per run, and an empty link list,
    // since the handler is shared by the whole loop.
    MarketInduction::ResetRun();
    links.acceptMarket = false;
    links.opened.clear();
    MarketInduction::ServerAppWebPage = c.webPage;
    Arrive("9.0", 1, 1);
    Open("Title");
    world.Step(1);
    ASSERT_TRUE(DialogShown());
    ASSERT_FALSE(CloseShown());
    // The first press tries the store and is refused, and that changes the dialog. With a web page
    // the same button now opens that page; with none, or with text that is no web address, the
    // button disappears and Close takes its place.
    ClickIn("Market Induction Dialog", "Frame/Yes Button");
    world.Step(1);
    EXPECT_TRUE(links.opened.empty()) << "the store link was refused";
    EXPECT_TRUE(DialogShown());
    if (c.offered) {
      EXPECT_EQ(TextIn("Market Induction Dialog", "Frame/Message"), Localization::GetText("update.noStoreWeb"));
      EXPECT_EQ(TextIn("Market Induction Dialog", "Frame/Yes Button"), Localization::GetText("update.openWeb"));
      EXPECT_TRUE(MarketInduction::MarketUpdateFlg);
      ClickIn("Market Induction Dialog", "Frame/Yes Button");
      EXPECT_EQ(links.opened, (std::vector<std::string>{c.webPage}));
      EXPECT_FALSE(MarketInduction::MarketUpdateFlg);
    } else {
      // Said why, and the player may go on with this version.
      EXPECT_EQ(TextIn("Market Induction Dialog", "Frame/Message"), Localization::GetText("update.noStore"));
      EXPECT_TRUE(CloseShown());
      EXPECT_FALSE(Find("Market Induction Dialog")->Find("Frame/Yes Button")->ActiveSelf());
      ClickIn("Market Induction Dialog", "Frame/Close Button");
      Settle();
      EXPECT_FALSE(DialogShown());
    }
  }
  // The page is a static that the loop has set, so it is emptied for the tests that follow.
  MarketInduction::ServerAppWebPage.clear();
}

TEST_F(UpdatePromptTest, NothingIsShownWithoutANewerVersionOrWithTheSwitchOff) {
  device.appVersion = "1.4.0";
  struct Case {
    const char* version;
    int show;
  };
  // Same version, older version, newer but switched off, and one that compares as -2: only a
  // result of 1 with the switch on may open the prompt.
  for (const Case& c : {Case{"1.4.0", 1}, Case{"1.3.9", 1}, Case{"1.5.0", 0}, Case{"1.x", 1}}) {
    SCOPED_TRACE(c.version);
    MarketInduction::ResetRun();
    Open("Title");
    Arrive(c.version, c.show, 0);
    // Cleared just before the frame that judges the data, so the message found below must come
    // from this case and not from an earlier one.
    log.Clear();
    world.Step(1);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(MarketInduction::ShowFlg);
    EXPECT_TRUE(log.Contains("更新なし"));
  }
}

}  // namespace
