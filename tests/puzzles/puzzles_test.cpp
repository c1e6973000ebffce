/*
 * Tests the shipped puzzle set, the generator, the theme detectors and the reader of the line
 * format. Rule checks need no engine, while the tests that confirm or generate puzzles start
 * Stockfish and are skipped when it cannot be used. Puzzles are compared through WriteLine, so
 * whatever a line holds has to match.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/engine_channel.h"
#include "puzzles/generator.h"
#include "puzzles/puzzle.h"
#include "puzzles/themes.h"

namespace {

using puzzles::Puzzle;

// The environment variable wins over the folder compiled in. If the file cannot be opened the
// result is an empty string, which the callers notice by their minimum counts.
std::string ShippedSet() {
  const char* dir = std::getenv("TAVELON_SOURCE_DIR");
  std::ifstream in(std::string(dir ? dir : TAVELON_SOURCE_DIR) + "/resources/puzzles.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Cuts the last two FEN fields, the move counters, so that positions differing only there count as
// the same. "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1" becomes "6k1/5ppp/8/8/8/8/8/R5K1 w - -".
std::string PositionKey(const Puzzle& p) {
  const std::string fen = p.start.Fen();
  return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
}

// Stockfish, or a skip that says why.
std::optional<puzzles::EngineSession> Stockfish() {
  const std::string program = platform::FindEngineProgram("");
  if (program.empty()) return std::nullopt;
  std::optional<puzzles::EngineSession> e(std::in_place, platform::StartEngineProcess(program));
  if (!e->Ready()) return std::nullopt;
  return e;
}

// The FEN must be valid, as the result is dereferenced unchecked. Each move is read in the
// position left by the one before it; an illegal one fails the test and ends the solution there.
Puzzle Make(const char* fen, const char* moves) {
  Puzzle p;
  p.id = "t";
  p.start = *rules::Position::FromFen(fen);
  rules::Position at = p.start;
  std::istringstream in(moves);
  for (std::string t; in >> t;) {
    const rules::ReadMove m = at.ReadUci(t);
    EXPECT_TRUE(m.move) << t;
    if (!m.move) break;
    p.solution.push_back(*m.move);
    at = at.Play(*m.move);
  }
  return p;
}

TEST(PuzzleSetTest, EveryShippedPuzzleHoldsByTheRulesAndNoneAppearsTwice) {
  const puzzles::ReadResult set = puzzles::ReadSet(ShippedSet());
  for (const auto& why : set.problems) ADD_FAILURE() << why;
  ASSERT_GE(set.puzzles.size(), 600u);
  std::set<std::string> positions, ids;
  int easy = 0, hard = 0;
  for (const Puzzle& p : set.puzzles) {
    EXPECT_TRUE(positions.insert(PositionKey(p)).second) << "position twice: " << p.id;
    EXPECT_TRUE(ids.insert(p.id).second) << "id twice: " << p.id;
    EXPECT_EQ(puzzles::Check(p), "") << p.id;
    // Each comparison adds 0 or 1. A rating of exactly 800 counts as neither, one of exactly 1400
    // as hard.
    easy += p.rating < 800;
    hard += p.rating >= 1400;
  }
  // From a first mate or a piece left hanging up to club level.
  EXPECT_GT(easy, 50);
  EXPECT_GT(hard, 20);
}

TEST(PuzzleSetTest, FiftyShippedPuzzlesAreTheEnginesChoiceAndWinByTheirMargin) {
  auto engine = Stockfish();
  if (!engine) GTEST_SKIP() << "Stockfish is not installed (scripts/setup installs it)";
  const puzzles::ReadResult set = puzzles::ReadSet(ShippedSet());
  ASSERT_GE(set.puzzles.size(), 50u);
  // Every twelfth puzzle, so the sample runs from the first lines to the last.
  const size_t step = set.puzzles.size() / 50;
  for (size_t i = 0; i < 50; ++i) {
    std::string why;
    // With 600 puzzles the step is 12 and the last index 49 * 12 = 588; rounding the step down
    // keeps the index inside the set.
    const Puzzle& p = set.puzzles[i * step];
    EXPECT_TRUE(puzzles::Confirm(*engine, p, 400000, &why)) << p.id << ": " << why;
  }
}

TEST(PuzzleGeneratorTest, ASmallSeedGivesTheSamePuzzlesEachRunAndEachHolds) {
  auto engine = Stockfish();
  if (!engine) GTEST_SKIP() << "Stockfish is not installed (scripts/setup installs it)";
  puzzles::GenerateOptions o;
  o.seed = 1;
  o.firstGame = 0;
  o.games = 8;
  o.screenNodes = 5000;
  o.checkNodes = 100000;
  std::string problem;
  const auto first = puzzles::Generate(*engine, o, &problem);
  ASSERT_TRUE(first) << problem;
  ASSERT_FALSE(first->empty());
  for (const Puzzle& p : *first) {
    EXPECT_EQ(puzzles::Check(p), "") << p.id;
    std::string why;
    EXPECT_TRUE(puzzles::Confirm(*engine, p, o.checkNodes, &why)) << p.id << ": " << why;
    // The line format keeps everything.
    const puzzles::ReadResult back = puzzles::ReadSet(puzzles::WriteLine(p));
    ASSERT_EQ(back.puzzles.size(), 1u);
    EXPECT_EQ(puzzles::WriteLine(back.puzzles[0]), puzzles::WriteLine(p));
  }
  // The same session has searched other positions in between through Confirm, so this also shows
  // that earlier searches do not change what a seed gives.
  const auto again = puzzles::Generate(*engine, o, &problem);
  ASSERT_TRUE(again) << problem;
  ASSERT_EQ(again->size(), first->size());
  for (size_t i = 0; i < first->size(); ++i) EXPECT_EQ(puzzles::WriteLine((*again)[i]), puzzles::WriteLine((*first)[i]));
}

TEST(PuzzleThemesTest, EachDetectorOnAPositionThatShowsIt) {
  struct Case {
    const char* fen;
    const char* moves;
    std::vector<std::string> themes;
  };
  // Moves alternate between the sides, starting and ending with the solver. In the fork the knight
  // on c7 attacks the king on e8 and the rook on a8; in the last case the bishop takes the knight
  // that guards d4, and the rook then takes there.
  const std::vector<Case> cases = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", {"mateIn1", "backRankMate"}},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "c6b6 a8b8 h1h8", {"mateIn2"}},
      {"r3k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5c7 e8d7 c7a8", {"fork"}},
      {"4k3/8/2n5/8/8/8/8/3BK3 w - - 0 1", "d1a4", {"pin"}},
      {"4q3/8/4k3/8/8/8/8/R5K1 w - - 0 1", "a1e1", {"skewer"}},
      {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", {"discoveredAttack"}},
      {"8/4P3/8/8/8/k7/8/K7 w - - 0 1", "e7e8q", {"promotion"}},
      {"k7/8/2n5/1B6/3b4/8/8/3RK3 w - - 0 1", "b5c6 a8b8 d1d4", {"hangingPiece", "capturingDefender"}},
  };
  for (const Case& c : cases) {
    const Puzzle p = Make(c.fen, c.moves);
    std::vector<std::string> found = puzzles::FindThemes(p);
    std::vector<std::string> want = c.themes;
    // Sorting both lists makes the order irrelevant, but a missing or additional theme still
    // fails.
    std::sort(found.begin(), found.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want) << c.fen << " " << c.moves;
  }
}

TEST(PuzzleSetTest, ADamagedLineIsRefusedWithItsNumberAndTheRestRead) {
  const std::string text =
      "# comment\n"
      "a\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\t-\ta1a8\tmateIn1,backRankMate\t600\n"
      "b\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\t-\ta1a7\tmateIn1\t600\n"             // no mate
      "c\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\t-\ta1h8\t\t600\n"                    // illegal
      "d\tnot a fen\t-\ta1a8\t\t600\n"
      "e\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\t-\ta1a2 g8f8\t\t600\n"               // ends on the defender
      "f\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\t-\ta1a8\tmateIn1\tlots\n"
      "g\t6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\tb7b8\ta1a8\tmateIn1\t700\r\n";
  const puzzles::ReadResult set = puzzles::ReadSet(text);
  ASSERT_EQ(set.puzzles.size(), 2u);
  EXPECT_EQ(set.puzzles[0].id, "a");
  EXPECT_EQ(set.puzzles[1].id, "g");
  ASSERT_EQ(set.problems.size(), 5u);
  // A hit at position 0 means that the message starts with the line number. The problems keep the
  // order of the text: 0 is b, 1 is c and 3 is e.
  EXPECT_EQ(set.problems[0].rfind("line 3: ", 0), 0u) << set.problems[0];
  EXPECT_NE(set.problems[0].find("does not mate"), std::string::npos);
  EXPECT_NE(set.problems[1].find("illegal"), std::string::npos);
  EXPECT_NE(set.problems[3].find("defender"), std::string::npos);
}

}  // namespace
