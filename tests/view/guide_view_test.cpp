// What the game screen explains, headless through the real view: the red square of a checked king
// and the banner, the reason line, the coordinates along the edges (turned for Black, switched by
// the setting), the legend that shows itself once, and the result panel brought back.
#include "view_fixture.h"

#include <functional>

#include "common/shell_style.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "shell/settings_panel.h"

using namespace platform;
using view_test::GameScreenTest;
using view_test::Options;

namespace {

class GuideViewTest : public GameScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Where a node of the board appears on the canvas.
  Vec2 OnCanvas(Node* n) {
    const Vec3 p = board().mainCamera->WorldToScreenPoint(Vec3(n->WorldMatrix()[3]));
    return {p.x, p.y};
  }
  GameGuide& guide() { return hud().guide; }
};

TEST_P(GuideViewTest, TheCheckedKingsSquareIsRedAndTheBannerGoesAfterAboutASecond) {
  Open({.mode2D = GetParam()});
  Play("e2e4");
  Play("f7f6");
  EXPECT_FALSE(board().checkMark->ActiveSelf());
  Play("d1h5");
  ASSERT_TRUE(board().checkMark->ActiveSelf());
  const Vec2 mark = OnCanvas(board().checkMark), e8 = board().SquareToCanvas(4, 7, 0.003f);
  EXPECT_NEAR(mark.x, e8.x, 1.0f);
  EXPECT_NEAR(mark.y, e8.y, 1.0f);
  EXPECT_TRUE(guide().checkBanner->ActiveSelf());
  EXPECT_EQ(guide().checkBanner->Find("Text")->GetComponent<platform::Text>()->text, Text("game.check"));
  world.Step(100);  // 60 frames a second
  EXPECT_FALSE(guide().checkBanner->ActiveSelf());
  EXPECT_TRUE(board().checkMark->ActiveSelf()) << "the square stays red while the check lasts";
  Play("g7g6");
  EXPECT_FALSE(board().checkMark->ActiveSelf());
}

// A jump in a replay shows the check of the position it lands on at once: the banner of a check
// left behind goes with the red square, and a jump onto a check brings both.
TEST_P(GuideViewTest, AJumpInAReplayShowsTheCheckOfThePositionItLandsOn) {
  Open({.mode2D = GetParam()});
  for (const char* m : {"e2e4", "f7f6", "d1h5", "g7g6"}) Play(m);  // a check after three half-moves
  const TaikyokuLogData entry({2024, 5, 1, 13, 45, 7}, PlayerType::Player, 0, 4, TaikyokuLogData::WIN, 0, 0, "check");
  SaveData::UserKifuRecord(1, pm().kifu, entry.GetToString());
  PieceManager::LoadKifuNo = 1;
  ASSERT_TRUE(world.scene().LoadScreenNow("Game"));
  screen = GameScreen::Current();
  world.Step(1);
  struct Jump {
    const char* name;
    int from, to;
    std::function<void()> go;
  };
  const Jump jumps[] = {
      {"left arrow", 3, 2, [&] { world.Key(Key::Left); }},
      {"Home", 3, 0, [&] { world.Key(Key::Home); }},
      {"End, through the check", 0, 4, [&] { world.Key(Key::End); }},
      {"a tap on the first move", 3, 1, [&] { TapOn(hud().moveList.ChipOf(0)); }},
      {"a tap on the check", 0, 3, [&] { TapOn(hud().moveList.ChipOf(2)); }},
      {"right arrow onto the check", 2, 3, [&] { world.Key(Key::Right); }},
  };
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.name);
    MoveListView::GoTo(pm(), j.from);
    world.Step(2);
    ASSERT_EQ(pm().nante, j.from);
    j.go();
    world.Step(2);
    ASSERT_EQ(pm().nante, j.to);
    const bool check = j.to == 3;
    EXPECT_EQ(board().checkMark->ActiveSelf(), check);
    EXPECT_EQ(guide().checkBanner->ActiveSelf(), check);
  }
  PieceManager::LoadKifuNo = 0;
}

TEST_P(GuideViewTest, CoordinatesRunAlongTheHumansNearAndLeftEdges) {
  for (bool white : {true, false}) {
    SCOPED_TRACE(white ? "White" : "Black");
    Open({.mode2D = GetParam(), .white = white});
    ASSERT_TRUE(board().coordinates->ActiveInHierarchy());
    const Vec2 a = OnCanvas(board().fileLabels[0]), h = OnCanvas(board().fileLabels[7]);
    const Vec2 r1 = OnCanvas(board().rankLabels[0]), r8 = OnCanvas(board().rankLabels[7]);
    // Files left to right and ranks bottom to top as the human sees the board.
    EXPECT_EQ(a.x < h.x, white);
    EXPECT_EQ(r1.y < r8.y, white);
    // Beside the squares: the files under the human's first rank, the ranks left of the board.
    const Vec2 nearCorner = board().SquareToCanvas(white ? 0 : 7, white ? 0 : 7);
    EXPECT_LT(white ? a.y : h.y, nearCorner.y);
    EXPECT_LT(white ? r1.x : r8.x, nearCorner.x);
  }
}

INSTANTIATE_TEST_SUITE_P(Views, GuideViewTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "2D" : "3D"; });

TEST_F(GuideViewTest, TheSettingSwitchesTheCoordinatesOffAndOnAtOnce) {
  EXPECT_TRUE(SaveData::Coordinates()) << "on by default";
  Open();
  TapOn(hud().settingButton);
  world.Step(20);
  auto* settings = hud().settingPanel->GetComponent<SettingManager>();
  ASSERT_TRUE(settings->IsOpen());
  ASSERT_TRUE(settings->toggleCoordinates->IsOn());
  TapOn(&settings->toggleCoordinates->GetNode());
  world.Step(2);
  EXPECT_FALSE(SaveData::Coordinates());
  EXPECT_FALSE(board().coordinates->ActiveSelf());
  TapOn(&settings->toggleCoordinates->GetNode());
  world.Step(2);
  EXPECT_TRUE(SaveData::Coordinates());
  EXPECT_TRUE(board().coordinates->ActiveSelf());
}

TEST_F(GuideViewTest, ARefusedTapShowsItsReasonUnderTheBoardForAWhile) {
  Open();
  TapPiece(0, 0);  // the rook on a1 has nowhere to go
  ASSERT_TRUE(guide().reasonLine->ActiveSelf());
  EXPECT_EQ(guide().reasonText->text, Text("reason.noMove"));
  // It is selected all the same, with no destinations.
  EXPECT_EQ(pm().hitPieceCurrent, At(0, 0));
  for (const auto& row : board().moveEffectNodes)
    for (const auto* marker : row) EXPECT_FALSE(marker->ActiveSelf());
  TapPiece(6, 0);
  TapSquare(6, 3);  // the knight never reaches g4: the selection stays
  EXPECT_EQ(guide().reasonText->text, Text("reason.cantMove"));
  EXPECT_EQ(pm().hitPieceCurrent, At(6, 0));
  EXPECT_TRUE(board().moveEffectNodes[2][5]->ActiveSelf());
  world.Step(240);
  EXPECT_FALSE(guide().reasonLine->ActiveSelf());
}

TEST_F(GuideViewTest, TheResultComesBackAfterViewingTheBoard) {
  Open();
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(m);
  ChangeResultUI& r = hud().changeResultUI;
  ASSERT_TRUE(r.root->ActiveSelf());
  EXPECT_TRUE(board().checkMark->ActiveSelf()) << "the mated king stays red under the panel";
  EXPECT_FALSE(guide().resultBackButton->ActiveSelf());
  TapOn(r.root->FindInChildren("Close Button"));
  EXPECT_FALSE(r.root->ActiveSelf());
  ASSERT_TRUE(guide().resultBackButton->ActiveSelf());
  TapOn(guide().resultBackButton);
  EXPECT_TRUE(r.root->ActiveSelf());
  EXPECT_FALSE(guide().resultBackButton->ActiveSelf());
  EXPECT_TRUE(r.kifuSaveButton->ActiveSelf()) << "the game can still be saved";
}

TEST_F(GuideViewTest, TheLegendShowsItselfBeforeTheFirstGameOnlyAndOpensFromTheButton) {
  Open({.legendShown = false});
  world.Step(2);
  ASSERT_TRUE(guide().LegendOpen());
  EXPECT_TRUE(SaveData::LegendShown());
  // While it is open the board takes no touch.
  TapPiece(4, 1);
  EXPECT_EQ(pm().hitPieceCurrent, nullptr);
  TapOn(guide().legendPanel->FindInChildren("Close Button"));
  EXPECT_FALSE(guide().LegendOpen());
  TapOn(guide().legendButton);
  EXPECT_TRUE(guide().LegendOpen());
  world.Key(Key::Escape);  // the back key closes it before anything else
  EXPECT_FALSE(guide().LegendOpen());
  EXPECT_EQ(world.scene().ScreenName(), "Game");

  // The next game: not by itself any more.
  ASSERT_TRUE(world.scene().LoadScreenNow("Game"));
  screen = GameScreen::Current();
  world.Step(2);
  EXPECT_FALSE(guide().LegendOpen());
}

}  // namespace

// At its end a replay names the game's result and its Forward and End no longer look pressable;
// a two-player game is not shown against the computer, whatever the settings say now.
TEST_F(GuideViewTest, AReplayEndsOnTheResultWithItsForwardButtonsGreyedOut) {
  Open();
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(m);
  const TaikyokuLogData entry({2024, 5, 1, 13, 45, 7}, PlayerType::Player, 0, 4, TaikyokuLogData::LOSE, 0, 0, "mate");
  SaveData::UserKifuRecord(1, pm().kifu, entry.GetToString());
  SaveData::SetCPU(true);
  PieceManager::LoadKifuNo = 1;
  ASSERT_TRUE(world.scene().LoadScreenNow("Game"));
  screen = GameScreen::Current();
  world.Step(2);
  EXPECT_EQ(hud().enemyNameText->text, "");
  auto button = [&](int i) { return hud().kifuPlayObject->Find("Replay" + std::to_string(i))->GetComponent<Button>(); };
  EXPECT_EQ(hud().kifuTurnText->text, "0 / 4");
  EXPECT_FALSE(button(0)->interactable);
  EXPECT_FALSE(button(1)->interactable);
  EXPECT_TRUE(button(2)->interactable);
  world.Key(Key::End);
  world.Step(2);
  ASSERT_EQ(pm().nante, 4);
  EXPECT_EQ(hud().kifuTurnText->text, "4 / 4\n" + Text("result.blackWins"));
  EXPECT_TRUE(button(0)->interactable);
  EXPECT_FALSE(button(2)->interactable);
  EXPECT_FALSE(button(3)->interactable);
  const Color forward = button(2)->GetNode().GetComponent<Image>()->color;
  EXPECT_FALSE(forward.r == shell_style::Accent.r && forward.g == shell_style::Accent.g) << "no longer the pressable orange";
  world.Key(Key::Left);
  world.Step(2);
  EXPECT_EQ(hud().kifuTurnText->text, "3 / 4");
  EXPECT_TRUE(button(2)->interactable);
  PieceManager::LoadKifuNo = 0;
}
