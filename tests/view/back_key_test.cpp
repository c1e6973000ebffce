// The back key on the game screen closes one layer a press, then leaves for the title.
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

TEST_F(GameScreenTest, BackKeyClosesWhatIsOpenBeforeItLeavesForTheTitle) {
  WatchScreenChanges();
  Open();
  hud().canvas->FindInChildren("Resign Button")->GetComponent<Button>()->Click();
  world.Step(1);
  ASSERT_TRUE(hud().resignDialog->ActiveSelf());
  world.Key(Key::Escape);
  EXPECT_FALSE(hud().resignDialog->ActiveSelf());
  EXPECT_EQ(Leaving(), "");
  EXPECT_FALSE(pm().isResign);  // closing the question is not an answer

  Play("e2e4");
  Play("e7e5");
  pm().OpenPrevTwoDialog();
  ASSERT_TRUE(pm().prevTwoDialogActive);
  world.Key(Key::Escape);
  EXPECT_FALSE(pm().prevTwoDialogActive);
  EXPECT_EQ(pm().nante, 2);  // nothing was taken back
  EXPECT_EQ(Leaving(), "");

  // On the bare board of a game still going, the key asks before leaving; again, it stays.
  world.Key(Key::Escape);
  ASSERT_TRUE(hud().leaveDialog.IsOpen());
  EXPECT_EQ(Leaving(), "");
  world.Key(Key::Escape);
  EXPECT_FALSE(hud().leaveDialog.IsOpen());
  EXPECT_EQ(Leaving(), "");
  world.Key(Key::Escape);
  ASSERT_TRUE(hud().leaveDialog.IsOpen());
  hud().leaveDialog.root->FindInChildren("Keep")->GetComponent<Button>()->Click();
  EXPECT_EQ(Leaving(), "Title");
  EXPECT_FALSE(pm().gameSet);
}
