// The server's app settings, fetched by the title from a loopback server, and what each record
// changes on the screens and in the store.
#include <gmock/gmock.h>

#include "common/dialog.h"
#include "mg/general.h"
#include "records/save_data.h"
#include "shell/market_induction.h"
#include "shell/rate_dialog.h"
#include "shell/startup_fixture.h"

using namespace startup_test;

namespace {

constexpr const char* GeneralPath = "/General/GetGeneralList";

// One record of each id the app acts on.
constexpr const char* Settings = R"({"eof":true,"error":"","generalList":[
  {"id":1,"int1":1,"int3":0,"int4":0,"string1":"9.0.0","string2":"新版","string3":"Version 9 is out",
   "string4":"更新","string5":"Update to 9","common":""},
  {"id":2,"int1":5,"int2":1,"string1":"評価","string2":"評価してね","string3":"する","string4":"あとで","string5":"しない"},
  {"id":3,"string1":"Rate Tavelon?","string2":"Stars help us","string3":"Rate it","string4":"Not now","string5":"Never"},
  {"id":5,"int1":1,"int2":0,"int3":4,"int4":7,"string1":"https://example.com/chess"},
  {"id":6,"int1":1,"string1":"公式サイト","string2":"https://example.com/site","string3":"Our site"}
]})";

class TitleAppSettingsTest : public StartupTest {
 protected:
  ~TitleAppSettingsTest() override {
    GeneralController::RateDialogShowCount = 3;
    GeneralController::RateDialogShowWin = 0;
    for (std::string* s : {&RateDialog::titleStringJP, &RateDialog::messageStringJP, &RateDialog::rateButtonStringJP,
                           &RateDialog::laterButtonStringJP, &RateDialog::refuseButtonStringJP,
                           &RateDialog::titleStringUS, &RateDialog::messageStringUS, &RateDialog::rateButtonStringUS,
                           &RateDialog::laterButtonStringUS, &RateDialog::refuseButtonStringUS}) {
      s->clear();
    }
    MarketInduction::DataSet("1.0.0", "", "", "", "", 0, 0, 0);
    MarketInduction::ServerAppWebPage.clear();
    MarketInduction::ResetRun();
  }
  // The text at `path` below the node named `root`.
  std::string TextAt(std::string_view root, std::string_view path) {
    platform::Node* r = Find(root);
    platform::Node* n = r ? r->Find(path) : nullptr;
    auto* t = n ? n->GetComponent<platform::Text>() : nullptr;
    return t ? t->text : "<missing " + std::string(path) + ">";
  }
  bool ShownAt(std::string_view root, std::string_view path) {
    platform::Node* r = Find(root);
    platform::Node* n = r ? r->Find(path) : nullptr;
    return n && n->ActiveInHierarchy();
  }
};

TEST_F(TitleAppSettingsTest, TitleFetchesTheSettingsOncePerOpeningAndEachRecordTakesEffect) {
  MarketInduction::ResetRun();
  server_.Reply(GeneralPath, Settings);
  device.appVersion = "1.4.0";
  Boot();
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(GeneralPath).size() == 1; }));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(StepUntil([&] { return Shown("Market Induction Dialog"); }));

  // Record 1: the update prompt, with its close button (not forced).
  EXPECT_EQ(TextAt("Market Induction Dialog", "Frame/Title"), "Update to 9");
  EXPECT_EQ(TextAt("Market Induction Dialog", "Frame/Message"), "Version 9 is out");
  EXPECT_TRUE(ShownAt("Market Induction Dialog", "Frame/Close Button"));

  // Records 2 and 3: thresholds, and the English texts on the rate dialog when it opens.
  EXPECT_EQ(GeneralController::RateDialogShowCount, 5);
  EXPECT_EQ(GeneralController::RateDialogShowWin, 1);
  EXPECT_EQ(RateDialog::titleStringJP, "評価");
  SecondRateDialog* rate = BuildRatePrompt(scene());
  rate->DialogPositive1();
  world.Step(2);
  EXPECT_EQ(TextAt("Rate Dialog", "Frame/Title"), "Rate Tavelon?");
  EXPECT_EQ(TextAt("Rate Dialog", "Frame/Later Button/Face/Label"), "Not now");
  rate->rateDialog->RateNeutral();

  // Record 5: a player who never chose a board mode gets the server's guess; the link is stored.
  EXPECT_TRUE(SaveData::HasMode2D());
  EXPECT_TRUE(SaveData::Mode2D());  // English player: int2 is 0
  EXPECT_EQ(SaveData::ChessURL(), "https://example.com/chess");
  EXPECT_EQ(SaveData::ChessInductionDispNum(), 4);
  EXPECT_EQ(SaveData::ChessInductionDispNum2(), 7);

  // Record 6: the exit dialog's third button, once the update prompt is closed.
  Find("Market Induction Dialog")->Find("Frame/Close Button")->GetComponent<platform::Button>()->Click();
  ASSERT_TRUE(StepUntil([&] { return !Shown("Market Induction Dialog"); }));
  world.Key(platform::Key::Escape);
  ASSERT_TRUE(StepUntil([&] { return Shown("Exit Dialog"); }));
  EXPECT_TRUE(ShownAt("Exit Dialog", "Frame/Url Button"));
  EXPECT_EQ(TextAt("Exit Dialog", "Frame/Url Button/Label"), "Our site");

  // The same title asks no more; a title opened again asks once more.
  world.Step(30);
  EXPECT_EQ(RequestsTo(GeneralPath).size(), 1u);
  ResetStartupRouting(true);
  Open("Title");
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(GeneralPath).size() == 2; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(RequestsTo(GeneralPath).size(), 2u);
  // Shown once per run only.
  EXPECT_FALSE(Shown("Market Induction Dialog"));
}

TEST_F(TitleAppSettingsTest, FailedFetchChangesNothing) {
  server_.Reply(GeneralPath, R"({"eof":false,"error":"maintenance"})");
  SaveData::SetChessURL("https://kept.example/");
  Boot();
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(GeneralPath).size() == 1; }));
  ASSERT_TRUE(Settle());
  world.Step(3);
  EXPECT_EQ(SaveData::ChessURL(), "https://kept.example/");
  EXPECT_FALSE(SaveData::HasMode2D());
  EXPECT_EQ(GeneralController::RateDialogShowCount, 3);
  EXPECT_FALSE(Shown("Market Induction Dialog"));
}

}  // namespace
