// What the board explains: the king in check (for either side, after the computer's move, at
// mate) and the reason a touch was refused, each decided by the move rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "game/game_fixture.h"
#include "records/save_data.h"

namespace {

class GuidanceTest : public GameTest {
 protected:
  // A press on square "e2" the way the view sends it: the piece there, else the empty square.
  void Press(const char* sq) {
    const int x = sq[0] - 'a', y = sq[1] - '1';
    if (Piece* p = pm->GetPieceFromXY(x, y)) pm->PressBoard(p, nullptr);
    else pm->PressSquare(x, y);
  }
  std::string LastReason() const { return view.reasons.empty() ? "" : view.reasons.back(); }
};

TEST_F(GuidanceTest, TheCheckedKingIsMarkedForEitherSideAndTheMarkGoesWhenTheCheckDoes) {
  Open();
  ASSERT_TRUE(Play("e2e4 f7f6 d1h5"));
  EXPECT_TRUE(view.checkShown);
  EXPECT_EQ(view.checkX, 4);
  EXPECT_EQ(view.checkY, 7);
  EXPECT_EQ(view.checkBanners, 1);
  ASSERT_TRUE(Play("g7g6"));
  EXPECT_FALSE(view.checkShown);
  // White's king: the bishop checks along the diagonal the d-pawn opened.
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5 d2d4 f8b4"));
  EXPECT_TRUE(view.checkShown);
  EXPECT_EQ(view.checkX, 4);
  EXPECT_EQ(view.checkY, 0);
  EXPECT_EQ(view.checkBanners, 2);
  ASSERT_TRUE(Play("c2c3"));
  EXPECT_FALSE(view.checkShown);
}

TEST_F(GuidanceTest, TheComputersMateLeavesTheMatedKingMarkedUnderTheResult) {
  SaveData::SetCPU(true);
  Open();
  ASSERT_TRUE(Play("f2f3"));
  ASSERT_EQ(engine.asked.size(), 1u);
  // The bridge plays the computer's answers the way a touch would.
  ASSERT_TRUE(pm->StartPieceMove(4, 6, 4, 4, false, false));
  pm->isAIThinking = false;
  ASSERT_TRUE(Play("g2g4"));
  ASSERT_TRUE(pm->StartPieceMove(3, 7, 7, 3, false, false));
  pm->isAIThinking = false;
  EXPECT_TRUE(pm->isCheckmate);
  EXPECT_EQ(view.resultShown, TaikyokuLogData::LOSE);
  EXPECT_TRUE(view.checkShown);
  EXPECT_EQ(view.checkX, 4);
  EXPECT_EQ(view.checkY, 0);
  // The result panel says "checkmate"; no banner on top of it.
  EXPECT_EQ(view.checkBanners, 0);
}

TEST_F(GuidanceTest, ARefusedTouchSaysWhyFromTheRulesAndSelectsAPieceWithoutMoves) {
  struct Case {
    const char* moves;
    const char* presses;  // the last press is the refused one
    const char* reason;
  };
  const Case cases[] = {
      // In check: a piece that cannot help, and a move that leaves the check standing.
      {"e2e4 f7f6 d1h5", "b8", PieceManager::ReasonInCheck},
      {"e2e4 f7f6 d1h5", "g7 g5", PieceManager::ReasonInCheck},
      // Pinned: the d-pawn stands between the bishop and its king.
      {"e2e4 e7e5 f1b5", "d7", PieceManager::ReasonPinned},
      // A square the piece never reaches, one its king may not step on, and one without any move.
      {"", "g1 g4", PieceManager::ReasonCantMove},
      {"e2e4 e7e5 e1e2 a7a6 e2e3 a6a5", "e3 f4", PieceManager::ReasonKingAttacked},
      {"", "a1", PieceManager::ReasonNoMove},
      // Two players: the side that is not to move.
      {"e2e4", "d2", PieceManager::ReasonOtherTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " / " + c.presses);
    view.reasons.clear();
    Open();
    ASSERT_TRUE(Play(c.moves));
    std::vector<std::string> presses;
    std::istringstream in(c.presses);
    for (std::string p; in >> p;) presses.push_back(p);
    for (size_t i = 0; i + 1 < presses.size(); ++i) Press(presses[i].c_str());
    Piece* selected = pm->hitPieceCurrent;
    const auto markers = pm->moveEffectList;
    const int nante = pm->nante;
    Press(presses.back().c_str());
    EXPECT_EQ(LastReason(), c.reason);
    EXPECT_EQ(pm->nante, nante);
    const int lx = presses.back()[0] - 'a', ly = presses.back()[1] - '1';
    Piece* tapped = pm->GetPieceFromXY(lx, ly);
    if (tapped && tapped->isPlayer == pm->whiteTurn) {
      // The side to move's own piece without a move: selected, with no destinations.
      EXPECT_EQ(pm->hitPieceCurrent, tapped);
      EXPECT_TRUE(pm->moveOK);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_FALSE(pm->moveEffectList[y][x].active) << x << y;
    } else if (std::string(c.reason) != PieceManager::ReasonOtherTurn) {
      // A square the selected piece does not reach: the selection stays, with its destinations.
      EXPECT_EQ(pm->hitPieceCurrent, selected);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pm->moveEffectList[y][x].active, markers[y][x].active) << x << y;
    }
  }
}

TEST_F(GuidanceTest, OnTheComputersTurnATouchSaysWhoseTurnItIs) {
  SaveData::SetCPU(true);
  Open();
  ASSERT_TRUE(Play("e2e4"));
  ASSERT_FALSE(pm->AcceptsTouch());
  pm->PressWhileClosed();
  EXPECT_EQ(LastReason(), PieceManager::ReasonOtherTurn);
  // After the game nothing is said.
  view.reasons.clear();
  pm->gameSet = true;
  pm->PressWhileClosed();
  EXPECT_TRUE(view.reasons.empty());
}

TEST_F(GuidanceTest, TouchingTheComputersPieceLooksAtItsMovesAndItsSquareSaysWhoseTurn) {
  SaveData::SetCPU(true);
  Open();
  Press("g8");  // looking is allowed and says nothing
  EXPECT_TRUE(view.reasons.empty());
  EXPECT_TRUE(pm->moveEffectList[5][5].active);
  Press("f6");
  EXPECT_EQ(LastReason(), PieceManager::ReasonOtherTurn);
  EXPECT_FALSE(pm->moveEffectList[5][5].active);
  EXPECT_EQ(pm->nante, 0);
}

TEST_F(GuidanceTest, EveryReasonHasBothLanguages) {
  const char* dir = std::getenv("TAVELON_SOURCE_DIR");
  std::ifstream in(std::string(dir ? dir : TAVELON_SOURCE_DIR) + "/resources/Localization.tsv");
  std::map<std::string, std::string> rows;
  for (std::string line; std::getline(in, line);) rows[line.substr(0, line.find('\t'))] = line;
  ASSERT_FALSE(rows.empty()) << "text table not found";
  for (const char* key : {PieceManager::ReasonInCheck, PieceManager::ReasonPinned, PieceManager::ReasonCantMove,
                          PieceManager::ReasonOtherTurn, PieceManager::ReasonNoMove, PieceManager::ReasonKingAttacked}) {
    const auto it = rows.find(key);
    ASSERT_NE(it, rows.end()) << key;
    const std::string& row = it->second;
    const size_t a = row.find('\t'), b = row.find('\t', a + 1);
    ASSERT_NE(b, std::string::npos) << key;
    EXPECT_GT(b - a, 1u) << key << " has no Japanese text";
    EXPECT_LT(b + 1, row.size()) << key << " has no English text";
  }
}

}  // namespace
