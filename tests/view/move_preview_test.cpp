// A tap on a move of a live game's list: the position after it over the board, read-only, and the
// ways back to the game, with the controller untouched.
#include <chrono>
#include <functional>

#include "rules/position.h"
#include "view/state_board.h"
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {

rules::Position After(std::initializer_list<const char*> moves) {
  rules::Position p = rules::Position::Setup(0, 0);
  for (const char* m : moves) p = p.Play(*p.ReadUci(m).move);
  return p;
}

}  // namespace

class MovePreviewTest : public GameScreenTest {};

TEST_F(MovePreviewTest, ATappedMoveShowsItsPositionOverTheBoardUntilTheWayBack) {
  Open();
  for (const char* m : {"e2e4", "e7e5", "g1f3"}) Play(m);
  world.Step(2);
  MoveListView& list = hud().moveList;
  const std::string record = pm().kifu;
  const int nante = pm().nante;
  ASSERT_EQ(nante, 3);

  struct Way {
    const char* name;
    std::function<void()> back;
  };
  const Way ways[] = {
      {"the last move", [&] { TapOn(list.ChipOf(2)); }},
      {"Back to the game", [&] { TapOn(list.previewBack); }},
      // The game's own piece under the preview: the tap is the preview's, not a move.
      {"a tap on the board", [&] { TapPiece(4, 3); }},
      {"the back key", [&] { world.Key(Key::Escape); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    TapOn(list.ChipOf(0));
    world.Step(2);
    ASSERT_TRUE(list.preview->ActiveInHierarchy());
    EXPECT_EQ(list.Previewing(), 0);
    EXPECT_EQ(list.Marked(), 0);
    EXPECT_TRUE(list.previewBoard->Shown().position == After({"e2e4"}));
    ASSERT_TRUE(list.previewBoard->Shown().lastMove.has_value());
    EXPECT_EQ(list.previewBoard->Shown().lastMove->second, rules::SquareAt(4, 3));
    // Another move, then the way back.
    TapOn(list.ChipOf(1));
    world.Step(2);
    EXPECT_EQ(list.Marked(), 1);
    EXPECT_TRUE(list.previewBoard->Shown().position == After({"e2e4", "e7e5"}));
    w.back();
    world.Step(2);
    EXPECT_FALSE(list.preview->ActiveInHierarchy());
    EXPECT_EQ(list.Previewing(), -1);
    EXPECT_EQ(list.Marked(), -1);
    EXPECT_EQ(pm().hitPieceCurrent, nullptr);
    EXPECT_EQ(pm().kifu, record);
    EXPECT_EQ(pm().nante, nante);
  }
  EXPECT_EQ(Text("game.backToGame"), "Back to the game");
  // The game goes on from where it stood.
  Play("b8c6");
  EXPECT_EQ(pm().nante, 4);
}

TEST_F(MovePreviewTest, TheComputersMoveGoesOnUnderneathAndClosesThePreview) {
  Open({.cpu = true});
  auto waitFor = [&](int nante) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 20000 && pm().nante < nante && std::chrono::steady_clock::now() < until; ++i) world.Step(1);
    for (int i = 0; i < 240 && pm().animationCount > 0; ++i) world.Step(1);
    ASSERT_EQ(pm().nante, nante);
  };
  Play("e2e4");
  waitFor(2);
  Play("d2d4");
  ASSERT_TRUE(pm().isAIThinking);
  MoveListView& list = hud().moveList;
  TapOn(list.ChipOf(0));
  world.Step(1);
  ASSERT_TRUE(list.preview->ActiveInHierarchy());
  EXPECT_EQ(list.Previewing(), 0);
  waitFor(4);
  world.Step(2);
  EXPECT_FALSE(list.preview->ActiveInHierarchy());
  EXPECT_EQ(list.Previewing(), -1);
  EXPECT_EQ(list.Marked(), -1);
}
