// The 38 stalemate puzzles: the constant itself, each board as the lesson sets it up, and which
// stage a visit shows.
#include <gtest/gtest.h>

#include <charconv>
#include <set>

#include "game/rule_moves.h"
#include "lesson_fixture.h"
#include "lessons/stalemate_puzzle.h"
#include "platform/log.h"

namespace {

// Splits a board at each '_' and demands that every part is a whole number, so "6_0_-6" gives {6,
// 0, -6}. It is kept apart from StalematePuzzle::ConvertBoard, which skips what it can't read and
// so would not show a damaged constant. A part with no number in it fails the expectation but
// still adds a 0, which keeps the count of parts right.
std::vector<int> Codes(std::string_view board) {
  std::vector<int> codes;
  for (;;) {
    const size_t at = board.find('_');
    // When no '_' is left, at is npos and substr takes the whole rest, which is the last part.
    const std::string_view part = board.substr(0, at);
    int v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    EXPECT_TRUE(ec == std::errc{} && end == part.data() + part.size()) << "part \"" << part << "\"";
    codes.push_back(v);
    if (at == std::string_view::npos) break;
    board.remove_prefix(at + 1);
  }
  return codes;
}

TEST(StalematePuzzleData, ThirtyEightBoardsOfSixtyFourCodes) {
  const auto boards = StalematePuzzle::Boards();
  ASSERT_EQ(boards.size(), 38u);
  // A board pasted in twice would shrink this set below 38.
  std::set<std::string_view> distinct(boards.begin(), boards.end());
  EXPECT_EQ(distinct.size(), 38u);
  for (size_t i = 0; i < boards.size(); ++i) {
    const std::vector<int> codes = Codes(boards[i]);
    ASSERT_EQ(codes.size(), 64u) << "S" << i + 1;
    for (int c : codes) EXPECT_TRUE(c >= -6 && c <= 6) << "S" << i + 1 << " code " << c;
  }
  // Stage 5 as drawn: White Kc3 Qg3, Black Kf1.
  const std::vector<int> s5 = Codes(boards[4]);
  for (int i = 0; i < 64; ++i) {
    // Entries run row by row from a8, so c3 is 5 * 8 + 2 = 42, g3 is 46 and f1 is 61. 6 is a king,
    // 5 a queen, and a minus sign marks Black.
    const int expected = i == 42 ? 6 : i == 46 ? 5 : i == 61 ? -6 : 0;
    EXPECT_EQ(s5[static_cast<size_t>(i)], expected) << "entry " << i;
  }
}

// The parameter is the zero-based stage number; labels and test names show it plus one.
class PuzzleBoards : public LessonTest, public testing::WithParamInterface<int> {};

// Every puzzle is a fair one: one king a side, Black not in check, White with moves, and some
// White move (through the game's own rules) leaves Black stalemated.
TEST_P(PuzzleBoards, LegalLookingAndSolvable) {
  const int stage = GetParam();
  OpenStage(stage);
  ASSERT_EQ(PieceManager::StalemateStageNo, stage);
  int kings[2] = {0, 0};
  for (const Piece* p : pm->pieceList)
    if (!p->isDead && p->pieceType == PieceType::King) ++kings[p->isPlayer ? 0 : 1];
  EXPECT_EQ(kings[0], 1);
  EXPECT_EQ(kings[1], 1);
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_FALSE(pm->gameSet);
  pm->CreateMoveCheckList(nullptr);
  // The argument picks the side, as isPlayer does on a piece: false asks about Black, true about
  // White.
  EXPECT_FALSE(pm->CheckKingCheck(false)) << "Black starts in check";
  EXPECT_FALSE(pm->CheckKingCheck(true)) << "White starts in check";

  const std::vector<RuleMove> moves = LegalRuleMoves(*pm);
  ASSERT_FALSE(moves.empty()) << "White has no move";
  std::vector<std::string> solutions;
  // Each move is judged by the position it leads to. All of them are tried on the same board, so
  // the loop counts on the position being back in place before the next move.
  for (const RuleMove& m : moves)
    if (TryRuleMove(*pm, m, [](const PieceManager& after) { return after.isStalemate && !after.isCheckmate; }))
      solutions.push_back(m.Uci());
  EXPECT_FALSE(solutions.empty()) << "S" << stage + 1 << " has no stalemating move";
  // Index 4 is S5. After Kc3-d2 the black king on f1 is not attacked, yet d2 covers e1 and e2 and
  // the queen on g3 covers f2, g1 and g2.
  if (stage == 4) EXPECT_NE(std::find(solutions.begin(), solutions.end(), "c3d2"), solutions.end());
}

// Range leaves out its upper end, so this runs stages 0 to 37, named S1 to S38.
INSTANTIATE_TEST_SUITE_P(Stages, PuzzleBoards, testing::Range(0, 38),
                         [](const auto& info) { return "S" + std::to_string(info.param + 1); });

TEST(StalematePuzzleConvert, FillsWhatReadsAndLeavesTheRest) {
  // 7 lies outside the codes -6 to 6, so an entry that was written to would show.
  std::vector<int> board(64, 7);
  EXPECT_FALSE(StalematePuzzle::ConvertBoard(board, ""));
  EXPECT_EQ(board, std::vector<int>(64, 7));

  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  std::vector<int> shortBoard(64, 0);
  // The unreadable "x" still uses up its place, so -6 lands at index 2, not 1. A leading plus is
  // accepted here, though std::from_chars alone would refuse it. One bad part doesn't turn the
  // result false, but it must leave a log line.
  EXPECT_TRUE(StalematePuzzle::ConvertBoard(shortBoard, "6_x_-6_+5"));
  std::vector<int> expected(64, 0);
  expected[0] = 6, expected[2] = -6, expected[3] = 5;
  EXPECT_EQ(shortBoard, expected);
  EXPECT_FALSE(log.Lines().empty());

  // Parts past the list's end are ignored.
  std::vector<int> tiny(2, 0);
  EXPECT_TRUE(StalematePuzzle::ConvertBoard(tiny, "1_2_3_4"));
  EXPECT_EQ(tiny, (std::vector<int>{1, 2}));
}

TEST(StalematePuzzleConvert, DamagedBoardsAreNamed) {
  std::vector<int> fine(64, 0);
  fine[0] = 6, fine[63] = -6;
  EXPECT_EQ(StalematePuzzle::BoardProblem(fine), "");
  // The first three damaged boards differ from the sound one in a single entry each, so the
  // complaint has to come from that entry.
  std::vector<int> noBlackKing = fine;
  noBlackKing[63] = 0;
  std::vector<int> twoKings = fine;
  twoKings[9] = 6;
  std::vector<int> badCode = fine;
  badCode[5] = 7;
  for (const auto& board : {noBlackKing, twoKings, badCode, std::vector<int>(63, 0)})
    EXPECT_NE(StalematePuzzle::BoardProblem(board), "");
  for (std::string_view text : StalematePuzzle::Boards()) {
    std::vector<int> codes(64, 0);
    ASSERT_TRUE(StalematePuzzle::ConvertBoard(codes, text));
    EXPECT_EQ(StalematePuzzle::BoardProblem(codes), "") << text;
  }
}

// Twelve draws out of 38 stages must give more than three different ones. The bound is kept low so
// that ordinary repeats don't fail the test.
TEST_F(LessonTest, FirstVisitIsRandomAndLabelled) {
  std::set<int> stages;
  for (int i = 0; i < 12; ++i) {
    Open(BeginnerType::Stalemate);
    const int stage = PieceManager::StalemateStageNo;
    ASSERT_GE(stage, 0);
    ASSERT_LT(stage, 38);
    EXPECT_EQ(view->stageText, "S" + std::to_string(stage + 1));
    // The board shown is the labelled stage's.
    std::vector<int> codes(64, 0);
    ASSERT_TRUE(StalematePuzzle::ConvertBoard(codes, StalematePuzzle::Boards()[static_cast<size_t>(stage)]));
    for (const Piece* p : pm->pieceList) {
      // The enum counts from 0 and the board codes from 1, with the sign giving the side: a king
      // is 5 + 1 = 6 for White and -6 for Black.
      const int code = (static_cast<int>(p->pieceType) + 1) * (p->isPlayer ? 1 : -1);
      EXPECT_EQ(codes[p->AIIndex()], code);
    }
    stages.insert(stage);
  }
  EXPECT_GT(stages.size(), 3u);
  EXPECT_TRUE(PieceManager::StalemateRandom);
}

// A stage button only changes the static stage and asks for the "Game" screen; the next Open
// stands for that visit and shows the result. In random mode the first press leads to S1 whichever
// button it is meant to be relative to. From there, back wraps to S38 and forward returns to S1.
TEST_F(LessonTest, StageButtonsWrapAtBothEnds) {
  Open(BeginnerType::Stalemate);
  lesson->PrevStalemateStage(*pm);  // random mode: off, and stage 1
  EXPECT_EQ(view->screens, std::vector<std::string>{"Game"});
  Open(BeginnerType::Stalemate);
  EXPECT_EQ(view->stageText, "S1");
  lesson->PrevStalemateStage(*pm);
  Open(BeginnerType::Stalemate);
  EXPECT_EQ(view->stageText, "S38");
  lesson->NextStalemateStage(*pm);
  Open(BeginnerType::Stalemate);
  EXPECT_EQ(view->stageText, "S1");
  lesson->NextStalemateStage(*pm);
  Open(BeginnerType::Stalemate);
  EXPECT_EQ(view->stageText, "S2");
  EXPECT_FALSE(PieceManager::StalemateRandom);
}

// Retry sets a one-shot flag. The next visit uses it to show the same stage again and clears it,
// so random drawing resumes after that.
TEST_F(LessonTest, RetryBringsThePuzzleBackOnceInRandomMode) {
  Open(BeginnerType::Stalemate);
  const std::string played = view->stageText;
  pm->Resign();
  lesson->Retry();
  EXPECT_EQ(view->screens, std::vector<std::string>{"Game"});
  EXPECT_TRUE(PieceManager::OnceStalemateRandomOff);
  Open(BeginnerType::Stalemate);
  EXPECT_EQ(view->stageText, played);
  EXPECT_FALSE(PieceManager::OnceStalemateRandomOff);
  // Later visits draw again.
  std::set<std::string> later;
  for (int i = 0; i < 6; ++i) {
    Open(BeginnerType::Stalemate);
    later.insert(view->stageText);
  }
  EXPECT_GT(later.size(), 1u);
}

// The flag is static and outlives the lesson. If a castling retry set it, the next puzzle visit
// would skip its draw.
TEST_F(LessonTest, RetryOfAnotherLessonLeavesThePuzzleDrawAlone) {
  Open(BeginnerType::Castling);
  pm->Resign();
  lesson->Retry();
  EXPECT_EQ(view->screens, std::vector<std::string>{"Game"});
  EXPECT_FALSE(PieceManager::OnceStalemateRandomOff);
}

}  // namespace
