#include <gtest/gtest.h>

#include "platform/input.h"
#include "records/save_data.h"
#include "shell/puzzle_screen.h"
#include "shell_fixture.h"

namespace {

class PuzzleScreenTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    store->SetInt("SaveData.LanguageKey", 1);  // English
    SaveData::SetLanguage();
  }
  PuzzleScreen* Screen() { return scene().FindFirst<PuzzleScreen>(true); }
  void Tap(const char* square) { Screen()->TapSquare(rules::SquareOfName(square)); }
  // Plays the move `uci` on the board as two taps.
  void Play(const std::string& uci) {
    Tap(uci.substr(0, 2).c_str());
    Tap(uci.substr(2, 2).c_str());
  }
  // The centre of a square on the canvas.
  platform::Vec2 At(rules::Square s) {
    platform::Vec2 c[4];
    Screen()->board->SquareNode(s)->WorldCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }
  void Type(const std::string& text) {
    platform::Input::QueueText(text);
    world.Step(1);
    world.Key(platform::Key::Enter);
    world.Step(1);
  }
  // A legal move of the solver that is not the solution's and does not mate.
  static rules::Move WrongMove(const puzzles::Puzzle& p) {
    rules::Move wrong;
    for (const rules::Move m : p.start.LegalMoves())
      if (!(m == p.solution[0]) && !p.start.Play(m).IsCheckmate()) wrong = m;
    return wrong;
  }
};

// The first puzzle, solved by taps with the defender answering, moves the rating up and keeps it
// across a new visit; a wrong move in the next one is answered on the board and counts as failed.
TEST_F(PuzzleScreenTest, SolvedAndFailedPuzzlesMoveTheRatingThatIsKept) {
  Open("Puzzles");
  PuzzleScreen* ps = Screen();
  ASSERT_NE(ps, nullptr);
  ASSERT_GE(ps->set.size(), 600u);
  ASSERT_NE(ps->Session(), nullptr);
  const puzzles::Puzzle& first = ps->Session()->GetPuzzle();
  EXPECT_EQ(ps->board->Shown().flipped, !first.start.WhiteToMove()) << "from the solver's side";
  ASSERT_TRUE(ps->board->Shown().lastMove) << "the opponent's last move is shown";

  rules::Position at = first.start;
  for (size_t i = 0; i < first.solution.size(); ++i) {
    if (i % 2 == 0) {
      Play(at.Uci(first.solution[i]));
    } else {
      world.Step(40);  // the defender's reply comes a moment later
    }
    at = at.Play(first.solution[i]);
    EXPECT_EQ(ps->Session()->Current(), at) << "after half-move " << i;
  }
  EXPECT_EQ(ps->status->text, Localization::GetText("puzzle.solved"));
  EXPECT_EQ(ps->Progress().solved, 1);
  const double afterFirst = ps->Progress().rating.rating;
  EXPECT_GT(afterFirst, 800.0);
  EXPECT_EQ(ps->Progress().streak, 1);

  // The next one, answered wrongly: any other legal move of the solver.
  Click("Next Button");
  const puzzles::Puzzle& second = ps->Session()->GetPuzzle();
  EXPECT_NE(second.id, first.id);
  Play(second.start.Uci(WrongMove(second)));
  EXPECT_TRUE(ps->Session()->Failed());
  EXPECT_EQ(ps->Progress().failed, 1);
  EXPECT_EQ(ps->Progress().streak, 0);
  EXPECT_LT(ps->Progress().rating.rating, afterFirst);
  EXPECT_FALSE(ps->board->Shown().arrows.empty()) << "the move that solved it is shown";
  Click("Solution Button");
  world.Step(200);
  EXPECT_EQ(ps->board->Shown().position, second.After(static_cast<int>(second.solution.size())));

  // The hint: the piece, then its square; a puzzle solved with it counts, the streak waits.
  Click("Next Button");
  const puzzles::Puzzle& third = ps->Session()->GetPuzzle();
  Click("Hint Button");
  ASSERT_EQ(ps->board->Shown().marks.size(), 1u);
  EXPECT_EQ(ps->board->Shown().marks[0].square, third.solution[0].From());
  Click("Hint Button");
  ASSERT_EQ(ps->board->Shown().marks.size(), 2u);
  EXPECT_EQ(ps->board->Shown().marks[1].square, third.solution[0].To());

  // A new visit finds the rating and the counts.
  const double rating = ps->Progress().rating.rating;
  Open("Title");
  Open("Puzzles");
  EXPECT_EQ(Screen()->Progress().solved, 1);
  EXPECT_EQ(Screen()->Progress().failed, 1);
  EXPECT_NEAR(Screen()->Progress().rating.rating, rating, 1e-3);
}

// The theme filter gives puzzles of the theme only; the daily puzzle is the same on one date.
TEST_F(PuzzleScreenTest, ThemeFilterAndDailyPuzzle) {
  Open("Puzzles");
  PuzzleScreen* ps = Screen();
  Click("Theme Button");
  EXPECT_EQ(ps->Theme(), "mateIn1");
  EXPECT_EQ(ps->themeText->text, Localization::GetText("puzzle.theme.mateIn1"));
  EXPECT_TRUE(ps->Session()->GetPuzzle().HasTheme("mateIn1"));
  Click("Daily Button");
  const std::string daily = ps->Session()->GetPuzzle().id;
  Click("Next Button");
  Click("Daily Button");
  EXPECT_EQ(ps->Session()->GetPuzzle().id, daily);
}

}  // namespace

namespace {

// A piece dragged and let go on its square plays the move; let go off the board it stays picked up.
TEST_F(PuzzleScreenTest, APieceDraggedOntoItsSquareIsPlayed) {
  Open("Puzzles");
  PuzzleScreen* ps = Screen();
  const puzzles::Puzzle& p = ps->Session()->GetPuzzle();
  const rules::Move m = p.solution[0];
  const platform::Vec2 from = At(m.From()), to = At(m.To());

  platform::Input::QueuePointerDown(from);
  world.Step(1);
  platform::Input::QueuePointerMove(from + platform::Vec2(200, 1500));  // far off the board
  world.Step(1);
  EXPECT_EQ(ps->board->Dragging(), m.From());
  EXPECT_TRUE(Find("Drag Piece")->ActiveSelf()) << "the piece follows the finger";
  platform::Input::QueuePointerUp(from + platform::Vec2(200, 1500));
  world.Step(1);
  EXPECT_EQ(ps->Session()->Current(), p.start) << "nothing played";
  EXPECT_EQ(ps->board->Shown().selected, m.From());
  EXPECT_FALSE(Find("Drag Piece")->ActiveSelf());

  platform::Input::QueuePointerDown(from);
  world.Step(1);
  platform::Input::QueuePointerMove((from + to) * 0.5f);
  world.Step(1);
  platform::Input::QueuePointerMove(to);
  world.Step(1);
  platform::Input::QueuePointerUp(to);
  world.Step(1);
  EXPECT_EQ(ps->Session()->Current(), p.start.Play(m));
  EXPECT_EQ(ps->board->Shown().position.At(m.To()), p.start.At(m.From()));
}

// Moves typed in: a malformed or impossible entry is refused with its reason and stays to be
// mended, Escape drops it, and the move in short form or coordinates is played.
TEST_F(PuzzleScreenTest, TypedMovesArePlayedAndRefusedWithTheirReason) {
  Open("Puzzles");
  PuzzleScreen* ps = Screen();
  const puzzles::Puzzle& p = ps->Session()->GetPuzzle();
  Type("zz9");
  EXPECT_EQ(ps->Entry(), "zz9");
  EXPECT_EQ(ps->status->text, Localization::GetText("keys.malformed"));
  EXPECT_TRUE(Find("Key Entry")->ActiveSelf());
  EXPECT_FALSE(ps->rating->GetNode().ActiveSelf()) << "the entry stands in the rating line's place";
  world.Key(platform::Key::Escape);
  EXPECT_EQ(ps->Entry(), "");
  EXPECT_TRUE(ps->rating->GetNode().ActiveSelf());
  EXPECT_EQ(world.scene().ScreenName(), "Puzzles") << "Escape first drops the entry";
  Type("a1a1");
  EXPECT_EQ(ps->status->text, Localization::GetText("keys.noSuchMove"));
  world.Key(platform::Key::Escape);

  Type(p.start.San(p.solution[0]));
  EXPECT_EQ(ps->Entry(), "");
  rules::Position at = p.start.Play(p.solution[0]);
  EXPECT_EQ(ps->Session()->Current(), at);
  if (p.solution.size() >= 3) {
    world.Step(40);
    at = at.Play(p.solution[1]);
    Type(at.Uci(p.solution[2]));
    EXPECT_EQ(ps->Session()->Current(), at.Play(p.solution[2]));
  }
}

// A wrong move in a mate in one says, in the review's words, that the mate was there.
TEST_F(PuzzleScreenTest, AWrongMoveSaysWhyInTheReviewsWords) {
  Open("Puzzles");
  PuzzleScreen* ps = Screen();
  Click("Theme Button");
  ASSERT_EQ(ps->Theme(), "mateIn1");
  const puzzles::Puzzle& p = ps->Session()->GetPuzzle();
  Play(p.start.Uci(WrongMove(p)));
  ASSERT_TRUE(ps->Session()->Failed());
  std::string missed = Localization::GetText("review.missedMate");
  FillIn(missed, "{better}", p.start.San(p.solution[0]));
  std::string told = Localization::GetText("puzzle.wrongReason");
  FillIn(told, "{reason}", missed);
  EXPECT_EQ(ps->status->text, told);
}

}  // namespace
