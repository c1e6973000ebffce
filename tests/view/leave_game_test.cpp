// Every way out of a game still going asks first, and the answers hold on the computer's turn.
#include "records/kept_game.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "shell/rate_dialog.h"
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {

Button* ButtonIn(Node* root, const char* name) {
  Node* n = root ? root->FindInChildren(name) : nullptr;
  return n ? n->GetComponent<Button>() : nullptr;
}

}  // namespace

TEST_F(GameScreenTest, SettingsBackToTitleAsksBeforeLeavingTheGame) {
  WatchScreenChanges();
  Open();
  Play("e2e4");
  ButtonIn(hud().canvas, "Setting Button")->Click();
  world.Step(2);
  Button* toTitle = nullptr;
  for (Node* root : world.scene().Roots())
    if (!toTitle) toTitle = ButtonIn(root, "To Title");
  ASSERT_NE(toTitle, nullptr);
  ASSERT_TRUE(toTitle->GetNode().ActiveInHierarchy());
  toTitle->Click();
  EXPECT_TRUE(hud().leaveDialog.IsOpen());
  EXPECT_EQ(Leaving(), "") << "not before the question is answered";
  ButtonIn(hud().leaveDialog.root, "Keep")->Click();
  EXPECT_EQ(Leaving(), "Title");
  EXPECT_TRUE(KeptGame::Exists());
}

// The rating question is due with the next result the player sees; a resignation on the way out
// is not one of them.
TEST_F(GameScreenTest, ResigningOnTheWayOutSpendsNoRatingQuestion) {
  WatchScreenChanges();
  SaveData::SetAppRateCount(5);
  Open();
  Play("e2e4");
  Play("e7e5");
  world.Key(Key::Escape);
  ASSERT_TRUE(hud().leaveDialog.IsOpen());
  ButtonIn(hud().leaveDialog.root, "Resign")->Click();
  EXPECT_EQ(Leaving(), "Title");
  EXPECT_TRUE(pm().gameSet);
  EXPECT_EQ(SecondRateDialog::SecondAppRateFlg(), 0);
  EXPECT_EQ(SaveData::AppRateCount(), 5);
  EXPECT_FALSE(hud().changeResultUI.root->ActiveSelf());
  EXPECT_EQ(TaikyokuLogManager::GetKyokumenLogData().size(), 1u);
}

TEST_F(GameScreenTest, ResignWhileTheComputerThinks) {
  WatchScreenChanges();
  Open({.cpu = true});
  Play("e2e4");
  ASSERT_TRUE(pm().isAIThinking);
  // The footer's button says why it does nothing now.
  ButtonIn(hud().canvas, "Resign Button")->Click();
  EXPECT_FALSE(hud().resignDialog->ActiveSelf());
  EXPECT_TRUE(hud().guide.reasonLine->ActiveSelf());
  EXPECT_EQ(hud().guide.ReasonKey(), "reason.resignWait");
  EXPECT_FALSE(pm().gameSet);

  // Leaving, the player gives the game up all the same.
  world.Key(Key::Escape);
  ASSERT_TRUE(hud().leaveDialog.IsOpen());
  ButtonIn(hud().leaveDialog.root, "Resign")->Click();
  EXPECT_EQ(Leaving(), "Title");
  EXPECT_TRUE(pm().gameSet);
  EXPECT_TRUE(pm().isResign);
  EXPECT_FALSE(KeptGame::Exists()) << "a resigned game is not kept";
  const auto log = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].result, TaikyokuLogData::LOSE);
}
