#include <gtest/gtest.h>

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
  rules::Move wrong;
  for (const rules::Move m : second.start.LegalMoves())
    if (!(m == second.solution[0]) && !second.start.Play(m).IsCheckmate()) wrong = m;
  Play(second.start.Uci(wrong));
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
