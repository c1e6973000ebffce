/*
 * Drives the title screen frame by frame and checks what a player would find there. A test first
 * writes progress, language or server data, then calls Open("Title") so the screen builds itself
 * from those values, then clicks, taps or presses the back key and steps frames before it looks at
 * nodes by name. Steps count as sixtieths of a second, so a number of steps stands for a stretch
 * of a dialog's animation. MarketInduction, ExitDialog, GameHandoff and HelpManager hold static
 * state that a newly opened title does not replace, so tests that depend on it set or reset it
 * themselves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/dialog.h"
#include "common/widgets.h"
#include "platform/log.h"
#include "platform/store.h"
#include "game/game_handoff.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "shell/help_manager.h"
#include "shell/kept_games.h"
#include "shell/market_induction.h"
#include "shell/title.h"
#include "shell_fixture.h"

namespace {

using platform::Node;
using platform::Vec2;
using shell_test::ShellTest;

class TitleTest : public ShellTest {
 protected:
  // Uses the result of Find without a null check, so the name must exist on the open screen. A
  // test that expects a node to be missing has to compare Find with nullptr instead.
  Vec2 Pos(std::string_view name) { return Find(name)->Rect().anchoredPosition; }
  TitleManager* Title() { return scene().FindFirst<TitleManager>(true); }
  DialogOpenClose* ExitDialogBox() { return Get<DialogOpenClose>("Exit Dialog"); }
  void BackKey() { world.Key(platform::Key::Escape); }
};

TEST_F(TitleTest, StartUpGoesFromTheBootScreenToTheTitle) {
  ResetStartupRouting();
  ASSERT_TRUE(scene().LoadScreenNow(BootScreenName));
  EXPECT_EQ(platform::ScreenNameAt(0), BootScreenName);
  EXPECT_EQ(platform::ScreenNameAt(1), "Title");
  // Loading the boot screen does not show the title in the same call; the change needs frames to
  // run.
  world.Step(2);
  EXPECT_EQ(scene().ScreenName(), "Title");
  EXPECT_NE(Title(), nullptr);
}

TEST_F(TitleTest, ARunStartedOnAnotherScreenPassesTheBootScreenFirst) {
  ResetStartupRouting();
  std::vector<std::string> loaded;
  // The handler already installed does the startup routing. The wrapper below keeps its own copy
  // and calls it after noting the name; without that call the run would stay on Help and the boot
  // screen would not appear in the list.
  auto routing = scene().onScreenLoaded;
  scene().onScreenLoaded = [&, routing](const std::string& n) {
    loaded.push_back(n);
    routing(n);
  };
  ASSERT_TRUE(scene().LoadScreenNow("Help"));
  world.Step(3);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Help", BootScreenName, "Help"}));
  EXPECT_EQ(scene().ScreenName(), "Help");
}

TEST_F(TitleTest, MenuFollowsLessonProgress) {
  // One row per stage of progress. The beginner value is a set of bits: 1 is one step done, 3 is
  // two, and 127 is the six lesson bits (63) plus 64 for the certificate already shown. The arrow
  // value moves the hint from button to button until 3 hides it. Menu buttons stay 100 apart, so
  // each one that appears pushes Game up by 50.
  struct Case {
    const char* name;
    int beginner;
    int arrow;
    bool normalShown, specialShown, certButton;
    Vec2 game, pieceMove;
    const char* arrowAt;  // nullptr: hidden
    float kifuX;
  };
  const Case cases[] = {
      {"fresh install", 0, 0, false, false, false, {0, 50}, {0, -50}, "Piece Move Button", -200},
      {"pieces done", 1, 1, true, false, false, {0, 100}, {0, 0}, "Normal Rule Button", -200},
      {"two done", 3, 2, true, true, false, {0, 150}, {0, 50}, "Special Rule Button", -200},
      {"all done, certificate seen", 127, 3, true, true, true, {0, 150}, {0, 50}, nullptr, -255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->SetInt("SaveData.BeginnerKey", c.beginner);
    store->SetInt("SaveData.BeginnerArrowKey", c.arrow);
    // A finished set of lessons without a completion date shows no certificate button, so the last
    // row needs a date as well as its bits.
    if (c.certButton) {  // the day the last lesson was finished
      SaveData::SetBeginnerYear(2024);
      SaveData::SetBeginnerMonth(3);
      SaveData::SetBeginnerDay(1);
    }
    Open("Title");
    EXPECT_EQ(Shown("Normal Rule Button"), c.normalShown);
    EXPECT_EQ(Shown("Special Rule Button"), c.specialShown);
    EXPECT_EQ(Shown("Certification Button"), c.certButton);
    EXPECT_EQ(Pos("Game Button"), c.game);
    EXPECT_EQ(Pos("Piece Move Button"), c.pieceMove);
    EXPECT_FLOAT_EQ(Pos("Kifu Button").x, c.kifuX);
    // Setting mirrors Kifu about the centre: -200 pairs with 200, and -255 with 255 once the
    // certificate button joins the row.
    EXPECT_FLOAT_EQ(Pos("Setting Button").x, -c.kifuX);
    platform::Node* arrow = Find("Arrow");
    EXPECT_EQ(arrow->ActiveInHierarchy(), c.arrowAt != nullptr);
    // One arrow node serves all the buttons and is moved under the one it points to, so its parent
    // tells which button that is.
    if (c.arrowAt) EXPECT_EQ(arrow->Parent()->Name(), c.arrowAt);
    // Holds for the last row too, since its 127 already contains the bit 64 that marks the
    // certificate as shown.
    EXPECT_FALSE(Shown("Certification Window"));
  }
}

TEST_F(TitleTest, FinishingEveryLessonOpensTheDatedCertificateOnce) {
  store->SetInt("SaveData.BeginnerKey", 63);
  for (bool japanese : {true, false}) {
    SCOPED_TRACE(japanese);
    // The previous pass left 127 in the store. Without going back to 63 the second language would
    // count as a later visit and the window would stay closed.
    store->SetInt("SaveData.BeginnerKey", 63);
    store->SetInt("SaveData.LanguageKey", japanese ? 1 : 0);
    Open("Title");
    EXPECT_TRUE(Shown("Certification Window"));
    // Opening the title itself records the showing: 63 + 64 = 127.
    EXPECT_EQ(store->GetInt("SaveData.BeginnerKey", 0), 127);
    // Both strings are 9 March 2024, with the year first in Japanese and the day first in English.
    EXPECT_EQ(Get<platform::Text>("Date")->text, japanese ? "2024/03/09" : "09/03/2024");
    EXPECT_TRUE(Shown("Certification Button"));
  }
  Open("Title");  // a later visit: the button only
  EXPECT_FALSE(Shown("Certification Window"));
  EXPECT_TRUE(Shown("Certification Button"));
}

TEST_F(TitleTest, BackKeyOpensTheExitDialogAndClosesItAgain) {
  Open("Title");
  DialogOpenClose* d = ExitDialogBox();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->GetNode().ActiveSelf());
  BackKey();
  EXPECT_TRUE(d->GetNode().ActiveSelf());
  EXPECT_FALSE(d->closeFlg);
  // Half a second for the dialog to finish opening before the next press.
  world.Step(30);
  BackKey();
  EXPECT_TRUE(d->closeFlg);
  EXPECT_TRUE(d->GetNode().ActiveSelf());  // it plays its close first
  // 20 steps are about 0.33 s, still short of the 0.5 s close; the 15 that follow bring it to
  // about 0.58 s.
  world.Step(20);
  EXPECT_TRUE(d->GetNode().ActiveSelf());
  world.Step(15);  // 0.5 s after the close began
  EXPECT_FALSE(d->GetNode().ActiveSelf());
  BackKey();
  EXPECT_TRUE(d->GetNode().ActiveSelf());
}

TEST_F(TitleTest, BackKeyClosesAnOpenPanelBeforeItAsksToQuit) {
  Open("Title");
  DialogOpenClose* exit = ExitDialogBox();
  ASSERT_NE(exit, nullptr);
  for (const char* button : {"Game Button", "Setting Button"}) {
    Click(button);
    world.Step(30);
    BackKey();
    world.Step(40);
    EXPECT_FALSE(Shown("Game Setting Panel")) << button;
    EXPECT_FALSE(Shown("Setting Panel")) << button;
    // The press that closed the panel must be used up by it and not reach the quit question as
    // well.
    EXPECT_FALSE(exit->GetNode().ActiveSelf()) << button;
  }
  BackKey();
  EXPECT_TRUE(exit->GetNode().ActiveSelf());
}

TEST_F(TitleTest, BackKeyClosesTheDialogOnTopBeforeItAsksToQuit) {
  MarketInduction::ResetRun();
  struct Case {
    const char* dialog;
    std::function<void()> open;
  };
  // The first two open a dialog on the screen, the third gets its dialog by handing over data
  // while the title is already up. Its last argument is 0, an update that may be dismissed; the
  // forced one in the next test passes 1.
  const Case cases[] = {
      {"Contact Form", [this] { Click("Contact Button"); }},
      {"Incentive Dialog", [this] { Get<DialogOpenClose>("Incentive Dialog")->Open(); }},
      {"Market Induction Dialog", [] { MarketInduction::DataSet("9.0", "", "", "", "Update", 1, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    // Each case ends with the exit dialog open, so the title is opened anew for the next.
    Open("Title");
    c.open();
    world.Step(30);
    ASSERT_TRUE(Shown(c.dialog));
    BackKey();
    world.Step(40);
    EXPECT_FALSE(Shown(c.dialog));
    EXPECT_FALSE(Shown("Exit Dialog"));
    BackKey();
    EXPECT_TRUE(Shown("Exit Dialog"));
  }
  MarketInduction::ResetRun();
}

TEST_F(TitleTest, OverAForcedUpdateTheBackKeyAsksToQuitAndTheUpdateStays) {
  MarketInduction::ResetRun();
  MarketInduction::DataSet("9.0", "", "", "", "Update", 1, 0, 1);
  Open("Title");
  world.Step(30);
  ASSERT_TRUE(Shown("Market Induction Dialog"));
  BackKey();
  world.Step(30);
  EXPECT_TRUE(Shown("Exit Dialog"));
  // The second press takes away only the exit dialog; the forced update below it must not close in
  // its turn.
  BackKey();
  world.Step(40);
  EXPECT_FALSE(Shown("Exit Dialog"));
  EXPECT_TRUE(Shown("Market Induction Dialog"));
  MarketInduction::ResetRun();
  // The data lives in statics, so the forced update is overwritten with harmless values before
  // other tests open the title.
  MarketInduction::DataSet("1.0.0", "", "", "", "", 0, 0, 0);
  MarketInduction::ShowStart = false;
}

TEST_F(TitleTest, AStoreFileMovedAsideIsToldOnceNamingTheKeptCopy) {
  Open("Title");
  EXPECT_EQ(Find("Store Notice"), nullptr) << "nothing to tell";
  platform::StoreOpenResult opened;
  opened.movedAsideTo = "/home/player/.local/share/tavelon/prefs.sqlite3.damaged-20240309";
  // The service holds a pointer to the result above, so the result is declared first and outlives
  // it.
  platform::ScopedService<platform::StoreOpenResult> service(&opened);
  Open("Title");
  world.Step(30);
  ASSERT_TRUE(Shown("Store Notice"));
  platform::Node* frame = Find("Store Notice")->Find("Frame");
  EXPECT_EQ(frame->Find("Path")->GetComponent<platform::Text>()->text, opened.movedAsideTo);
  EXPECT_EQ(frame->Find("Message")->GetComponent<platform::Text>()->text, Localization::GetText("title.storeDamaged"));
  BackKey();
  world.Step(40);
  EXPECT_FALSE(Shown("Store Notice"));
  EXPECT_FALSE(Shown("Exit Dialog"));
  // The damaged result is still installed here, so only the memory of having told it keeps the
  // notice away.
  Open("Title");
  world.Step(30);
  EXPECT_FALSE(Shown("Store Notice")) << "told once";
}

// The store could not be used: everything of this run lives in memory. The title says so once,
// naming the folder, as it does for a damaged file.
TEST_F(TitleTest, AStoreKeptInMemoryIsToldOnceNamingTheFolder) {
  platform::StoreOpenResult opened;
  opened.inMemory = true;
  opened.path = "/srv/readonly/tavelon/prefs.sqlite3";
  platform::ScopedService<platform::StoreOpenResult> service(&opened);
  Open("Title");
  world.Step(30);
  ASSERT_TRUE(Shown("Store Notice"));
  platform::Node* frame = Find("Store Notice")->Find("Frame");
  // Here the notice names the folder, so the file name at the end of the path is dropped; for a
  // damaged file it shows the full path of the copy.
  EXPECT_EQ(frame->Find("Path")->GetComponent<platform::Text>()->text, "/srv/readonly/tavelon");
  EXPECT_EQ(frame->Find("Message")->GetComponent<platform::Text>()->text, Localization::GetText("title.storeMemory"));
  Click("Ok Button");
  world.Step(40);
  Open("Title");
  world.Step(30);
  EXPECT_FALSE(Shown("Store Notice")) << "told once";
}

// Continue opens the game played last; with several kept, a list of them all beside it.
TEST_F(TitleTest, KeptGamesAreContinuedAndListed) {
  Open("Title");
  EXPECT_FALSE(Shown("New Game Button"));
  EXPECT_FALSE(Shown("Kept List Button"));

  KeptGame older;
  older.kifu = "Pe2_Pe4 Pe7_Pe5";
  older.date = platform::LocalDateTime{2026, 12, 30, 18, 5, 0};
  older.Save();
  Open("Title");
  EXPECT_TRUE(Shown("New Game Button"));
  EXPECT_FALSE(Shown("Kept List Button")) << "one kept game: Continue is all it needs";

  KeptGame newer;
  newer.cpu = true;
  newer.cpuLevel = 2;
  newer.white = false;
  newer.kifu = "Pd2_Pd4";
  newer.Save();
  // A known stored choice, 0, to compare with after the older game has been resumed at the end.
  SaveData::SetCPU(false);
  Open("Title");
  ASSERT_TRUE(Shown("Kept List Button"));
  Click("Kept List Button");
  world.Step(2);
  ASSERT_TRUE(Shown("Kept Games Dialog"));
  Node* list = Find("Kept Games Dialog");
  Node* first = list->FindInChildren("Kept Game " + std::to_string(newer.id));
  Node* second = list->FindInChildren("Kept Game " + std::to_string(older.id));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Canvas y grows upwards, so the greater y is the higher row.
  EXPECT_GT(first->Rect().anchoredPosition.y, second->Rect().anchoredPosition.y) << "the one played last on top";
  EXPECT_EQ(first->FindInChildren("Summary")->GetComponent<platform::Text>()->text,
            KeptGameSummary(newer));
  EXPECT_NE(KeptGameSummary(newer).find(Localization::GetText("t10") + "2"), std::string::npos);
  // The row leaves out the seconds: 18:05:00 reads 18:05.
  EXPECT_EQ(second->FindInChildren("Date")->GetComponent<platform::Text>()->text, "2026/12/30 18:05");

  // The older game, from its row: opened with its own setup, the player's choice kept.
  second->FindInChildren("Continue Button")->GetComponent<platform::Button>()->Click();
  // The row passes its game on through static fields, checked here before any frame carries out
  // the change to the Game screen.
  EXPECT_TRUE(GameHandoff::ResumeKept);
  EXPECT_EQ(GameHandoff::ResumeKeptId, older.id);
  EXPECT_EQ(store->GetInt("SaveData.CPUKey", -1), 0) << "the stored choice stays";
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Game");
}

TEST_F(TitleTest, ProgressWithoutACompletionDateShowsNoCertificate) {
  store->SetInt("SaveData.BeginnerKey", 64);  // only the "certificate shown" bit survived
  Open("Title");
  EXPECT_FALSE(Shown("Certification Button"));
  EXPECT_FALSE(Shown("Certification Window"));
  // With no certificate button the lower row keeps its three-button layout, with Puzzles in the
  // middle at 0.
  EXPECT_EQ(Pos("Kifu Button").x, -TitleManager::UnderThreeButtonX);
  EXPECT_EQ(Pos("Puzzles Button").x, 0);
  // Called directly, past the hidden button: the method itself has to refuse when there is no
  // date.
  Title()->OpenCertification();
  world.Step(30);
  EXPECT_FALSE(Shown("Certification Window"));
  EXPECT_EQ(Get<platform::Text>("Date")->text, "");
}

TEST_F(TitleTest, AnOpenPanelCoversTheContactButton) {
  Open("Title");
  Node* contact = Find("Contact Button");
  ASSERT_NE(contact, nullptr);
  // The anchored position counts from the centre of the canvas and a tap from its corner, so half
  // the canvas size is added.
  const Vec2 at = contact->Rect().anchoredPosition + Vec2(platform::CanvasWidth / 2, platform::CanvasHeight / 2);
  Click("Game Button");
  world.Step(30);
  world.Tap(at);
  world.Step(30);
  EXPECT_FALSE(Shown("Contact Form"));  // the tap fell on the panel's backdrop, not the button
}

TEST_F(TitleTest, EachScreenReportsItselfToAnalyticsByName) {
  // Capturing starts before the first screen opens, so the last check covers the boot screen's
  // time too.
  platform::LogCapture log;
  ResetStartupRouting(false);  // through the boot screen, as the program starts
  Open(BootScreenName);
  ASSERT_TRUE(StepUntilIdle());
  ASSERT_EQ(scene().ScreenName(), "Title");
  EXPECT_TRUE(log.Contains("title=Title"));
  Click("Kifu Button");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_TRUE(log.Contains("title=Kifu"));
  EXPECT_FALSE(log.Contains("title=" + std::string(BootScreenName)));
}

TEST_F(TitleTest, TappingADialogTwiceWhileItClosesStartsTheCloseOnce) {
  Open("Title");
  DialogOpenClose* d = ExitDialogBox();
  d->Open();
  world.Step(10);
  d->Tap();
  world.Step(12);  // 0.2 s into the close
  // The timer counts down. About 0.3 s should be left, and neither the second tap nor Close may
  // set it back to 0.5.
  const float left = d->closeTimer;
  d->Tap();
  d->Close();
  EXPECT_FLOAT_EQ(d->closeTimer, left);
  // 20 steps are about 0.33 s, enough for the 0.3 s left but not for a close started over, which
  // would still be showing.
  world.Step(20);
  EXPECT_FALSE(d->GetNode().ActiveSelf());
  // Shown again, it can be closed again.
  d->Open();
  world.Step(1);
  // Opening clears the flag from the earlier tap; left set, it would make the next tap count as a
  // repeat.
  EXPECT_FALSE(d->tapedFlg);
  // A fast close starts its timer at a third of a second instead of half.
  d->fast = true;
  d->Tap();
  EXPECT_FLOAT_EQ(d->closeTimer, 0.33333334f);
}

TEST_F(TitleTest, ExitDialogOfAFreshInstallHasTwoButtonsAtTheSides) {
  Open("Title");
  ExitDialogBox()->Open();
  world.Step(1);
  EXPECT_FALSE(Shown("Url Button"));
  // Without a link button the two stand 150 from the centre and are 220 wide. When the link shows
  // between them they move out to 210 and narrow to 175.
  EXPECT_EQ(Pos("Left Button"), Vec2(-150, -90));
  EXPECT_EQ(Pos("Right Button"), Vec2(150, -90));
  EXPECT_FLOAT_EQ(Find("Left Button")->Rect().sizeDelta.x, 220);
  EXPECT_FLOAT_EQ(Find("Right Button")->Rect().sizeDelta.x, 220);
}

TEST_F(TitleTest, ExitDialogShowsOneOfTheServersLinksAndOpensIt) {
  ExitDialog::SetServerUrlButtonUse2(1);
  // The ● separates entries, and titles and links are matched by position. A backslash and n
  // written out as two characters becomes a real line break in a title, while line ends in a link,
  // written out or real, are removed.
  ExitDialog::SetServerButtonTitleString2("新作\\nパズル●姉妹アプリ");
  ExitDialog::SetServerButtonTitleStringEN2("New\\npuzzles●Sister app");
  ExitDialog::SetServerButtonUrlString2("https://example.com/a\\r\\n●https://example.com/b\r\n");
  store->SetInt("SaveData.LanguageKey", 0);
  Open("Title");
  ExitDialogBox()->Open();
  world.Step(1);
  EXPECT_TRUE(Shown("Url Button"));
  EXPECT_EQ(Pos("Left Button"), Vec2(-210, -90));
  EXPECT_EQ(Pos("Right Button"), Vec2(210, -90));
  EXPECT_FLOAT_EQ(Find("Right Button")->Rect().sizeDelta.x, 175);
  const std::string shown = ExitDialog::ServerButtonTitleStringEn;
  // Either entry may be picked, so the test accepts both and works out the link that belongs to
  // the title shown.
  ASSERT_TRUE(shown == "New\npuzzles" || shown == "Sister app") << shown;
  EXPECT_EQ(Find("Url Button")->Find("Label")->GetComponent<platform::Text>()->text, shown);
  const std::string expectedUrl = shown == "Sister app" ? "https://example.com/b" : "https://example.com/a";
  EXPECT_EQ(ExitDialog::ServerButtonUrlString, expectedUrl);
  Click("Url Button");
  EXPECT_EQ(links.opened, (std::vector<std::string>{expectedUrl}));

  // Lists that do not line up keep what was chosen before.
  ExitDialog::SetServerButtonTitleStringEN2("only one");
  // Hidden first so that Open shows the dialog afresh and goes through its choice again.
  ExitDialogBox()->GetNode().SetActive(false);
  ExitDialogBox()->Open();
  world.Step(1);
  EXPECT_EQ(ExitDialog::ServerButtonTitleStringEn, shown);
}

TEST_F(TitleTest, ExitDialogQuitButtonAsksTheProgramToEnd) {
  Open("Title");
  ExitDialogBox()->Open();
  world.Step(1);
  // The request is static state, so it is checked before the click to show that the click is what
  // raised it.
  EXPECT_FALSE(platform::Input::QuitRequested());
  Click("Right Button");
  EXPECT_TRUE(platform::Input::QuitRequested());
}

TEST_F(TitleTest, WhereTheAppCannotEndItselfNothingOffersToQuit) {
  // Set before the title opens, so the screen is built with it in force.
  device.canQuit = false;  // a browser tab
  Open("Title");
  BackKey();
  world.Step(30);
  EXPECT_FALSE(Shown("Exit Dialog"));
  // Opened all the same (the server's link), it has no Quit button.
  ExitDialogBox()->Open();
  world.Step(1);
  EXPECT_TRUE(Shown("Left Button"));
  EXPECT_FALSE(Shown("Right Button"));
}

TEST_F(TitleTest, LanguageSwitchRetextsEveryShownLabelAtOnce) {
  store->SetInt("SaveData.LanguageKey", 1);
  Open("Title");
  ExitDialogBox()->Open();  // shown once, then hidden: still re-texted
  world.Step(1);
  ExitDialogBox()->GetNode().SetActive(false);
  auto labels = scene().FindAll<LocalizationLabel>(true);
  // The loops below would pass on an empty list; this makes sure they have labels to check.
  ASSERT_GT(labels.size(), 10u);
  for (auto* l : labels) EXPECT_EQ(l->text->text, Localization::GetText(l->key, "Japanese")) << l->key;
  EXPECT_EQ(Find("Game Button")->GetComponentInChildren<platform::Text>()->text, "対局する");

  SaveData::SetJapanese(false);
  // SetLanguage takes no argument, so the choice has to be stored first. It changes the texts in
  // place: the labels collected above are used again without reopening the screen.
  SaveData::SetLanguage();  // what the settings panel does
  for (auto* l : labels) {
    EXPECT_EQ(l->text->text, Localization::GetText(l->key, "English")) << l->key;
    // A key with no text could match on both sides as an empty string; this catches it.
    EXPECT_FALSE(l->text->text.empty()) << l->key;
  }
  EXPECT_EQ(Find("Game Button")->GetComponentInChildren<platform::Text>()->text, "Play");
}

TEST_F(TitleTest, MenuButtonsLeadToTheirScreensAndPanels) {
  Open("Title");
  // Starts from a different help type, so finding Koma later proves that the button set it.
  HelpManager::HelpTypeStatic = HelpManager::HelpType::SpecialRule;
  Click("Game Button");
  world.Step(1);
  EXPECT_TRUE(Shown("Game Setting Panel"));
  // Click finds the button by name, so the open game panel does not stop it the way it stops a tap
  // by position.
  Click("Setting Button");
  world.Step(1);
  EXPECT_TRUE(Shown("Setting Panel"));
  Click("Piece Move Button");
  EXPECT_EQ(HelpManager::HelpTypeStatic, HelpManager::HelpType::Koma);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Help");
  // The help page's back key returns to the title.
  BackKey();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
  Click("Kifu Button");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Kifu");
}

}  // namespace
