// After the game has ended the live controls say that they no longer do anything.
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

TEST_F(GameScreenTest, ResignAndTakeBackAreGreyOnceTheGameHasEnded) {
  Open();
  Node* resign = hud().canvas->FindInChildren("Resign Button");
  ASSERT_NE(resign, nullptr);
  for (const char* m : {"f2f3", "e7e5"}) Play(m);
  world.Step(1);
  EXPECT_TRUE(resign->GetComponent<Button>()->interactable);
  EXPECT_TRUE(hud().prevTwoButton->GetComponent<Button>()->interactable);
  for (const char* m : {"g2g4", "d8h4"}) Play(m);
  world.Step(1);
  ASSERT_TRUE(pm().isCheckmate);
  EXPECT_FALSE(resign->GetComponent<Button>()->interactable);
  EXPECT_FALSE(hud().prevTwoButton->GetComponent<Button>()->interactable);
}
