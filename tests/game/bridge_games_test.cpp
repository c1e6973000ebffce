// Whole games against the computer, stepped headless, and the opening lines it follows.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "game/bridge_fixture.h"
#include "records/save_data.h"

namespace {

// The move of a record token as a touch plays it ("O-O" is the king's move of the side to move).
std::string TokenToUci(PieceManager& pm, const std::string& token, bool white) {
  const PieceManager::KifuData d = pm.ConvertKifuData(token);
  if (d.failure) return "";
  if (d.castling) {
    const char rank = white ? '1' : '8';
    return std::string("e") + rank + (d.kingSide ? 'g' : 'c') + rank;
  }
  if (!d.posData.success || !d.moveData.success) return "";
  std::string m{static_cast<char>('a' + d.posData.x), static_cast<char>('1' + d.posData.y),
                static_cast<char>('a' + d.moveData.x), static_cast<char>('1' + d.moveData.y)};
  return m;
}

std::vector<std::string> SplitOn(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string LastToken(const std::string& kifu) { return kifu.substr(kifu.rfind(' ') + 1); }

// Every line of the shipped opening lines is a legal game by the game's own rules, and the game
// writes each of its moves as the line spells it.
TEST_F(BridgeTest, EveryOpeningLinePlaysThroughTheGamesRules) {
  const std::vector<std::string> lines = SplitOn(ShippedLines(), '\n');
  int played = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> tokens = SplitOn(lines[n], ' ');
    if (tokens.size() < 3) continue;
    SCOPED_TRACE("line " + std::to_string(n + 1) + ": " + lines[n]);
    Open(1, true, false);
    bool white = true;
    for (const std::string& token : tokens) {
      if (token.empty()) continue;
      const std::string move = TokenToUci(*pm, token, white);
      ASSERT_FALSE(move.empty()) << "unreadable token " << token;
      ASSERT_TRUE(Touch(move)) << "illegal token " << token;
      const std::string written = LastToken(pm->kifu);
      EXPECT_EQ(written.substr(0, written.find('=')), token.substr(0, token.find('=')));
      white = !white;
    }
    ExpectBoardsInStep();
    ++played;
  }
  EXPECT_GT(played, 20);
}

// The book moves for the side to move in the current position: every line that reaches it.
std::vector<cgSimpleMove> BookMoves(const cgEngineBase::TraceData& lines, const cgBoard& now, bool white) {
  std::vector<cgSimpleMove> out;
  for (const auto& line : lines) {
    cgBoard fresh;
    for (size_t k = 0; k < line.size(); ++k) {
      if ((k % 2 == 0) == white && fresh.squares == now.squares) out.push_back(line[k]);
      fresh.move(line[k]);
    }
  }
  return out;
}

bool Contains(const std::vector<cgSimpleMove>& moves, const cgSimpleMove& m) {
  return std::any_of(moves.begin(), moves.end(), [&](const cgSimpleMove& b) { return b.from == m.from && b.to == m.to; });
}

// Levels 2 and 3 answer from the opening lines while the game is in them, on either side.
TEST_F(BridgeTest, LevelsTwoAndThreeAnswerFromTheBookWhileInIt) {
  std::mt19937 rng(11);
  for (int level : {2, 3}) {
    for (bool humanWhite : {true, false}) {
      SCOPED_TRACE("level " + std::to_string(level) + (humanWhite ? " as Black" : " as White"));
      Open(level, humanWhite);
      const cgEngineBase::TraceData book = pm->GetTraceData();
      int bookAnswers = 0;
      for (int half = 0; half < 30 && !pm->gameSet; ++half) {
        const std::vector<cgSimpleMove> candidates = BookMoves(book, *pm->abstractBoard, pm->whiteTurn);
        if (pm->CheckCPUTurn()) {
          ASSERT_TRUE(WaitForEngine());
          if (candidates.empty()) break;
          const cgSimpleMove& played = pm->abstractBoard->moves.back();
          EXPECT_TRUE(Contains(candidates, played)) << pm->kifu;
          EXPECT_TRUE(pm->gaugeEngine->isFoundTrace);
          ++bookAnswers;
        } else {
          if (candidates.empty()) break;
          // The human follows some line that reaches this position.
          const cgSimpleMove& m = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng)];
          int fx, fy, tx, ty;
          m.GetFromIndex(fx, fy);
          m.GetToIndex(tx, ty);
          const std::string uci{static_cast<char>('a' + fx), static_cast<char>('1' + fy), static_cast<char>('a' + tx),
                                static_cast<char>('1' + ty)};
          ASSERT_TRUE(Touch(uci)) << uci << " after " << pm->kifu;
        }
      }
      EXPECT_GE(bookAnswers, 3);
    }
  }
}

// Each line that reaches the position is one chance: two lines of c5 against one of e5 after 1. e4.
TEST_F(BridgeTest, BookMovesAreChosenByHowManyLinesPlayThem) {
  const std::string lines =
      "Pe2_Pe4 Pe7_Pe5 Ng1_Nf3\n"
      "Pe2_Pe4 Pc7_Pc5 Ng1_Nf3 Pd7_Pd6\n"
      "Pe2_Pe4 Pc7_Pc5 Nb1_Nc3\n";
  std::map<std::string, int> answers;
  constexpr int kTrials = 300;
  for (int trial = 0; trial < kTrials; ++trial) {
    Open(trial % 2 == 0 ? 2 : 3, true, true, lines);
    ASSERT_TRUE(Touch("e2e4"));
    ASSERT_TRUE(WaitForEngine());
    ASSERT_TRUE(pm->aiEngine->isFoundTrace);
    ++answers[LastToken(pm->kifu)];
  }
  ASSERT_EQ(answers.size(), 2u);
  // One third and two thirds, within about three standard deviations (8.2 for 300 trials).
  EXPECT_NEAR(answers["Pe7_Pe5"], kTrials / 3, 25);
  EXPECT_NEAR(answers["Pc7_Pc5"], 2 * kTrials / 3, 25);
}

enum class Winner { White, Black, None };

Winner WinnerOf(const PieceManager& pm) {
  if (!pm.isCheckmate) return Winner::None;
  return pm.whiteTurn ? Winner::Black : Winner::White;  // the side to move is mated
}

// Level 3 beats level 1 (which plays its worst move on purpose) in most games, with either colour.
TEST_F(BridgeTest, LevelThreeBeatsLevelOne) {
  int wins = 0;
  constexpr int kGames = 2;
  for (int game = 0; game < kGames; ++game) {
    random.Seed(100 + game);
    const bool strongWhite = game % 2 == 0;
    SaveData::SetCPUFellow(true);
    SaveData::SetCPU2Level(strongWhite ? 3 : 1);  // White
    Open(strongWhite ? 1 : 3, true);              // Black
    ASSERT_TRUE(loop.StepUntil([&] { return pm->gameSet || pm->nante >= 300; }, 2'000'000));
    if (WinnerOf(*pm) == (strongWhite ? Winner::White : Winner::Black)) ++wins;
    ExpectBoardsInStep();
  }
  EXPECT_EQ(wins, kGames);
}

// Levels 2 and 3 beat a player who touches a random legal move, whichever side the computer takes.
TEST_F(BridgeTest, LevelsTwoAndThreeBeatARandomMover) {
  std::mt19937 rng(5);
  for (int level : {2, 3}) {
    int wins = 0;
    constexpr int kGames = 3;
    for (int game = 0; game < kGames; ++game) {
      const bool humanWhite = game % 2 == 0;
      SCOPED_TRACE("level " + std::to_string(level) + " game " + std::to_string(game));
      Open(level, humanWhite);
      while (!pm->gameSet && pm->nante < 300) {
        if (pm->CheckCPUTurn()) {
          ASSERT_TRUE(WaitForEngine());
          continue;
        }
        const std::vector<RuleMove> legal = LegalRuleMoves(*pm);
        ASSERT_FALSE(legal.empty());
        const RuleMove& m = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
        ASSERT_TRUE(Touch(m.Uci())) << m.Uci() << " after " << pm->kifu;
      }
      if (WinnerOf(*pm) == (humanWhite ? Winner::Black : Winner::White)) ++wins;
      ExpectBoardsInStep();
    }
    EXPECT_GE(wins, 2) << "level " << level;  // a draw by repetition can happen
  }
}

}  // namespace
