// The keyboard on the game screen, headless: what an entry names, a promotion typed with its
// letter, the order in which Escape closes the layers, and the shortcuts going through their
// buttons' rules.
#include "view_fixture.h"

using namespace platform;
using view_test::GameScreenTest;

namespace {

struct EntryCase {
  const char* entry;
  const char* move;   // the squares it names, or "" when refused
  const char* error;  // the reason's key when refused
};

}  // namespace

TEST_F(GameScreenTest, EntriesNameTheirSquaresOrSayWhyNot) {
  Open();
  Play("e2e4");
  Play("e7e5");
  const EntryCase cases[] = {
      {"g1f3", "g1f3", ""},
      {"g1-f3", "g1f3", ""},
      {" Nf3 ", "g1f3", ""},
      {"Bc4", "f1c4", ""},
      {"d4", "d2d4", ""},
      {"Ke2", "e1e2", ""},
      {"e2e4", "e2e4", ""},  // read, not judged: the touch path refuses it (empty square)
      {"O-O", "", BoardKeys::ErrorNoSuchMove},
      {"Nf5", "", BoardKeys::ErrorNoSuchMove},
      {"z9", "", BoardKeys::ErrorMalformed},
      {"Qxx", "", BoardKeys::ErrorMalformed},
  };
  for (const EntryCase& c : cases) {
    const KeyedMove r = ReadKeyedMove(pm(), c.entry);
    if (*c.move) {
      ASSERT_TRUE(r.move) << c.entry;
      const std::string squares{char('a' + r.move->fromX), char('1' + r.move->fromY), char('a' + r.move->toX),
                                char('1' + r.move->toY)};
      EXPECT_EQ(squares, c.move) << c.entry;
    } else {
      EXPECT_FALSE(r.move) << c.entry;
      EXPECT_EQ(r.errorKey, c.error) << c.entry;
    }
  }
  EXPECT_EQ(pm().nante, 2) << "reading an entry played something";
}

TEST_F(GameScreenTest, TypedMovesPlayThroughTheTouchPathWithTheirPromotion) {
  Open();
  auto type = [&](const std::string& entry) {
    Input::QueueText(entry);
    world.Step(1);
    world.Key(Key::Enter);
    for (int i = 0; i < 240 && pm().AnimationNow() && !pm().stopTurn; ++i) world.Step(1);
    world.Step(2);
  };
  // An empty square, and the other side's piece: refused, the entry stays to be mended.
  type("e3e4");
  EXPECT_EQ(pm().nante, 0);
  EXPECT_EQ(screen->keys.Entry(), "e3e4");
  world.Key(Key::Escape);
  EXPECT_EQ(screen->keys.Entry(), "");
  type("e7e5");
  EXPECT_EQ(pm().nante, 0);
  world.Key(Key::Escape);
  for (const char* m : {"a4", "b5", "axb5", "a6", "bxa6", "Bb7", "axb7", "h6"}) {
    type(m);
    ASSERT_EQ(screen->keys.Entry(), "") << m << " was refused";
  }
  EXPECT_EQ(pm().nante, 8);
  type("b7a8n");
  ASSERT_NE(At(0, 7), nullptr);
  EXPECT_EQ(At(0, 7)->pieceType, PieceType::Knight);
  EXPECT_FALSE(pm().stopTurn) << "the promotion panel still waits";
  EXPECT_EQ(pm().kifu.substr(pm().kifu.rfind(' ') + 1), "Pb7_Pa8_Ra8=N");
  // Without a letter the panel asks; a wrong letter is refused, the right one answers it.
  Open();
  for (const char* m : {"a4", "b5", "axb5", "a6", "bxa6", "Bb7", "axb7", "h6", "b7a8"}) type(m);
  ASSERT_TRUE(pm().stopTurn) << pm().kifu;
  type("k");
  EXPECT_TRUE(pm().stopTurn);
  EXPECT_EQ(screen->keys.Entry(), "k");
  world.Key(Key::Escape);
  EXPECT_TRUE(pm().stopTurn) << "Escape answered the panel";
  type("R");
  EXPECT_FALSE(pm().stopTurn);
  EXPECT_EQ(At(0, 7)->pieceType, PieceType::Rook);
  EXPECT_EQ(pm().kifu.substr(pm().kifu.rfind(' ') + 1), "Pb7_Pa8_Ra8=R");
}

TEST_F(GameScreenTest, EscapeDropsTheEntryThenTheSelectionThenLeaves) {
  WatchScreenChanges();
  Open();
  TapPiece(4, 1);
  ASSERT_EQ(pm().hitPieceCurrent, At(4, 1));
  Input::QueueText("e4");
  world.Step(1);
  world.Key(Key::Escape);
  EXPECT_EQ(screen->keys.Entry(), "");
  EXPECT_EQ(pm().hitPieceCurrent, At(4, 1)) << "the selection went with the entry";
  world.Key(Key::Escape);
  EXPECT_EQ(pm().hitPieceCurrent, nullptr);
  EXPECT_FALSE(pm().moveEffectList[3][4].active) << "the markers stayed";
  EXPECT_EQ(Leaving(), "");
  world.Key(Key::Escape);
  EXPECT_EQ(Leaving(), "Title");
}

TEST_F(GameScreenTest, CtrlZAsksLikeTheButtonAndEnterAnswersYes) {
  WatchScreenChanges();
  Open();
  auto ctrl = [&](char letter) {
    Input::Queue({InputEvent::Kind::KeyDown, 0, {}, Key::Control, {}});
    Input::Queue({InputEvent::Kind::KeyDown, 0, {}, LetterKey(letter), {}});
    Input::Queue({InputEvent::Kind::KeyUp, 0, {}, LetterKey(letter), {}});
    Input::Queue({InputEvent::Kind::KeyUp, 0, {}, Key::Control, {}});
    world.Step(2);
  };
  Play("e2e4");
  ctrl('z');
  EXPECT_FALSE(pm().prevTwoDialogActive) << "a take-back with one move played";
  Play("e7e5");
  ctrl('z');
  ASSERT_TRUE(pm().prevTwoDialogActive);
  world.Step(2);
  world.Key(Key::Enter);
  for (int i = 0; i < 240 && pm().AnimationNow(); ++i) world.Step(1);
  EXPECT_FALSE(pm().prevTwoDialogActive);
  EXPECT_EQ(pm().nante, 0);
  EXPECT_EQ(pm().kifu, "");
  // Ctrl+N with a game going asks first, as the button does; Enter keeps the game, then it
  // starts anew.
  Play("d2d4");
  ctrl('n');
  EXPECT_EQ(Leaving(), "");
  ASSERT_TRUE(hud().leaveDialog.IsOpen());
  world.Key(Key::Enter);
  EXPECT_EQ(Leaving(), "Game");
  EXPECT_FALSE(pm().gameSet) << "Enter resigned instead of keeping";
}

// A typed move goes where two taps would: with the legend over the board nothing is played, and
// the entry waits for the board to be uncovered.
TEST_F(GameScreenTest, ATypedMoveWaitsWhileSomethingCoversTheBoard) {
  Open();
  hud().guide.OpenLegend();
  world.Step(2);
  Input::QueueText("e4");
  world.Step(1);
  world.Key(Key::Enter);
  world.Step(2);
  EXPECT_EQ(pm().nante, 0) << "played under the legend";
  EXPECT_EQ(screen->keys.Entry(), "e4");
  hud().guide.CloseLegend();
  world.Step(1);
  world.Key(Key::Enter);
  for (int i = 0; i < 240 && pm().AnimationNow(); ++i) world.Step(1);
  EXPECT_EQ(pm().nante, 1);
  EXPECT_EQ(screen->keys.Entry(), "");
}
