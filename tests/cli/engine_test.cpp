// tavelon-cli's computer commands, run as the built program: go at every level, eval and
// enginemoves. Every answer is checked against the game's own rules and Stockfish's move list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cg_ladder.h"
#include "engine/stockfish.h"
#include "run_program.h"
#include "game/piece_manager.h"
#include "game/rule_moves.h"
#include "mg/server_calls.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

// tavelon-cli's output lines for `input`.
std::vector<std::string> Cli(const std::string& input) {
  std::vector<std::string> lines;
  std::istringstream in(clitest::Cli(input));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> WithPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

// Positions reached by legal moves: random games of the game's own rules, cut at various lengths.
class EngineCommandTest : public testing::Test {
 protected:
  EngineCommandTest() {
    testsupport::FreshRun();
    SaveData::SetCPU(false);
    SaveData::SetChessAnime(false);
  }
  ~EngineCommandTest() override { testsupport::FreshRun(); }

  // The game's legal moves after `moves`, in long algebraic form.
  std::set<std::string> RuleMovesAfter(const std::vector<std::string>& moves) {
    PieceManager pm;
    pm.Start();
    for (const std::string& m : moves) {
      for (const RuleMove& r : LegalRuleMoves(pm))
        if (r.Uci() == m) {
          PlayRuleMove(pm, r);
          break;
        }
    }
    std::set<std::string> out;
    for (const RuleMove& r : LegalRuleMoves(pm)) out.insert(r.Uci());
    return out;
  }

  std::vector<std::string> RandomGame(std::mt19937& rng, int length) {
    PieceManager pm;
    pm.Start();
    std::vector<std::string> moves;
    for (int i = 0; i < length && !pm.gameSet; ++i) {
      const std::vector<RuleMove> legal = LegalRuleMoves(pm);
      if (legal.empty()) break;
      const RuleMove& m = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
      moves.push_back(m.Uci());
      PlayRuleMove(pm, m);
    }
    // A position where the game is already over has no answer to check.
    if (pm.gameSet && !moves.empty()) moves.pop_back();
    return moves;
  }

  static std::string Join(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) s += (s.empty() ? "" : " ") + m;
    return s;
  }

  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeScope{store.get()};
  MG::NoServerCalls noUploads;
  platform::ScopedService<MG::GameServerCalls> uploadScope{&noUploads};
};

TEST_F(EngineCommandTest, EvalFollowsTheComputersBoard) {
  const auto values = WithPrefix(Cli("eval\nposition startpos moves e2e4\neval\n"
                                     "position startpos moves e2e4 e7e5\neval\n"),
                                 "Evaluate: ");
  EXPECT_EQ(values, (std::vector<std::string>{"-10", "12", "-11"}));
}

TEST_F(EngineCommandTest, EngineMovesListsTheStrictLegalMovesWithTheirValues) {
  const std::vector<std::string> lines = Cli("enginemoves\n");
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front().substr(0, 5), "e2e4 ");
  std::set<std::string> moves;
  int previous = 1000;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string m;
    int value = -1;
    ASSERT_TRUE(in >> m >> value) << l;
    EXPECT_LE(value, previous) << "highest positional value first: " << l;
    previous = value;
    moves.insert(m);
  }
  EXPECT_EQ(moves, RuleMovesAfter({}));
  // After 1. e4 it is Black's list.
  for (const std::string& l : Cli("position startpos moves e2e4\nenginemoves\n"))
    EXPECT_TRUE(l[1] == '7' || l[1] == '8') << l;
}

// Every answer of every level is a legal move of the position, by the game's rules and Stockfish's.
TEST_F(EngineCommandTest, EveryLevelAnswersWithALegalMove) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << enginetest::kStockfish << " is not installed";
  std::mt19937 rng(7);
  std::vector<std::vector<std::string>> positions = {
      {},
      // castling on both sides is there to choose
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "d7d6", "c1e3", "c8e6", "b1c3", "d8d7", "d1d2"},
      // en passant is there to take
      {"e2e4", "a7a6", "e4e5", "d7d5"},
      // a pawn can promote
      {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6a7", "b7c6"},
  };
  for (int length : {6, 15, 30, 50, 80}) positions.push_back(RandomGame(rng, length));

  std::string script;
  for (int level = 1; level <= 3; ++level) {
    script += "setoption name Level value " + std::to_string(level) + "\n";
    for (const auto& p : positions) script += "position startpos moves " + Join(p) + "\ngo\n";
  }
  const std::vector<std::string> answers = WithPrefix(Cli(script), "bestmove ");
  ASSERT_EQ(answers.size(), 3 * positions.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    const auto& p = positions[i % positions.size()];
    SCOPED_TRACE("level " + std::to_string(i / positions.size() + 1) + " after: " + Join(p));
    const auto stockfish = enginetest::StockfishPerft(Join(p), 1);
    EXPECT_TRUE(stockfish.count(answers[i])) << answers[i];
    EXPECT_TRUE(RuleMovesAfter(p).count(answers[i])) << answers[i];
  }
}

TEST_F(EngineCommandTest, LevelOutsideTheLadderIsRefusedAndGoEndsAGameWithNoAnswer) {
  const std::vector<std::string> lines =
      Cli("setoption name Level value 12\nposition startpos moves f2f3 e7e5 g2g4 d8h4\ngo\n");
  EXPECT_EQ(WithPrefix(lines, "info string Level takes").size(), 1u);
  EXPECT_EQ(WithPrefix(lines, "bestmove "), std::vector<std::string>{"(none)"});
}

// Every level of the ladder is reached the standard way: the level nearest the rating asked.
TEST_F(EngineCommandTest, LimitStrengthPicksTheLevelNearestTheRating) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << "no Stockfish";
  for (const int elo : {-2000, 400, 1000, 1450, 2450, 9000}) {
    SCOPED_TRACE(elo);
    const cgLadderLevel& expected = cgLadder::Nearest(elo, true);
    const std::vector<std::string> lines =
        Cli("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + std::to_string(elo) +
            "\nposition startpos moves e2e4\ngo\n");
    if (elo < 0 || elo > 4000) {
      EXPECT_EQ(WithPrefix(lines, "info string UCI_Elo takes").size(), 1u);
      continue;
    }
    EXPECT_EQ(WithPrefix(lines, "info string playing "), std::vector<std::string>{expected.Name()});
    ASSERT_EQ(WithPrefix(lines, "bestmove ").size(), 1u);
    EXPECT_TRUE(RuleMovesAfter({"e2e4"}).count(WithPrefix(lines, "bestmove ")[0]));
  }
  // Level above 4 reaches Stockfish's levels; UCI_LimitStrength false goes back to Level.
  const std::vector<std::string> lines = Cli(
      "setoption name Level value 7\nposition startpos\ngo\nsetoption name UCI_LimitStrength value maybe\n");
  EXPECT_EQ(WithPrefix(lines, "info string playing "), std::vector<std::string>{"Level 7"});
  EXPECT_EQ(WithPrefix(lines, "info string UCI_LimitStrength takes").size(), 1u);
}

}  // namespace
