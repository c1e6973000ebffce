// Placement, lookups, the opening of the screen, and move rules that perft cannot see.
#include <cmath>

#include "game_fixture.h"
#include "records/save_data.h"

namespace {

// Places the pieces a stalemate stage would: the one seam through which a custom board enters.
class BoardLesson : public LessonHooks {
 public:
  std::vector<int> board;
  std::vector<int> GetStalemateBoardInfo(PieceManager&) override { return board; }
};

class BoardTest : public GameTest {
 protected:
  PieceManager& OpenBoard(std::vector<int> codes) {
    lesson.board = std::move(codes);
    PieceManager::SetBeginner(BeginnerType::Stalemate, true);
    pm = std::make_unique<PieceManager>(&view);
    pm->lessonHooks = &lesson;
    pm->Start();
    return *pm;
  }
  // 64 codes from a rank-8-first picture of the board.
  static std::vector<int> Codes(const char* picture) {
    std::vector<int> codes;
    for (const char* c = picture; *c; ++c) {
      const std::string letters = "PRNBQK";
      if (*c == '.') codes.push_back(0);
      else if (auto i = letters.find(*c); i != std::string::npos) codes.push_back(static_cast<int>(i) + 1);
      else if (auto j = letters.find(static_cast<char>(*c - 'a' + 'A')); *c >= 'a' && j != std::string::npos)
        codes.push_back(-static_cast<int>(j) - 1);
    }
    return codes;
  }
  std::vector<std::string> Targets(int x, int y) {
    std::vector<std::string> out;
    for (const MG::Point& p : pm->LegalDestinations(*pm->GetPieceFromXY(x, y)))
      out.push_back(std::string{static_cast<char>('a' + p.x), static_cast<char>('1' + p.y)});
    return out;
  }
  BoardLesson lesson;
};

TEST_F(BoardTest, StandardPlacementListsAndNames) {
  Open();
  ASSERT_EQ(pm->pieceList.size(), 32u);
  ASSERT_EQ(pm->piecePlayerList.size(), 16u);
  // Rank 1 upwards, files a to h inside a rank.
  EXPECT_EQ(pm->pieceList[1]->name, "Player_Knight_X1_Y0");
  EXPECT_EQ(pm->pieceList[31]->name, "Enemy_Rook_X7_Y7");
  EXPECT_TRUE(view.Has("create Player_Knight_X1_Y0"));
  for (Piece* p : pm->pieceList) EXPECT_EQ(p->moveCount, 0) << p->name;
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_EQ(pm->playerTime, PieceManager::ChessTime);
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsPlayer);
  EXPECT_EQ(pm->abstractBoard->squares, cgBoard::defaultStartPosition);
}

TEST_F(BoardTest, WhoCountsAsUnmovedAndShortLists) {
  // White rook on a8 (the other side's corner), White king off e1, Black king on e8, White pawns
  // on b2 and b3, a Black pawn on b7; the list stops after rank 3.
  OpenBoard(Codes("R...k..."
                  ".p......"
                  "........"
                  "........"
                  "........"
                  ".P......"));
  ASSERT_EQ(pm->pieceList.size(), 4u);  // nothing past the end of the list
  EXPECT_EQ(pm->GetPieceFromXY(0, 7)->moveCount, 0);  // a rook on any corner
  EXPECT_EQ(pm->GetPieceFromXY(4, 7)->moveCount, 0);  // Black king on its own e-square
  EXPECT_EQ(pm->GetPieceFromXY(1, 6)->moveCount, 0);  // Black pawn on its second rank
  EXPECT_EQ(pm->GetPieceFromXY(1, 2)->moveCount, 1);  // White pawn off its second rank

  OpenBoard(Codes("....K..."
                  "........"
                  "........"
                  "........"
                  "........"
                  "........"
                  ".P......"
                  "r...k..R"));
  EXPECT_EQ(pm->GetPieceFromXY(4, 7)->moveCount, 1);  // a White king on e8 has moved
  EXPECT_EQ(pm->GetPieceFromXY(4, 0)->moveCount, 1);  // so has a Black king on e1
  EXPECT_EQ(pm->GetPieceFromXY(0, 0)->moveCount, 0);
  EXPECT_EQ(pm->GetPieceFromXY(1, 1)->moveCount, 0);
}

TEST_F(BoardTest, CapturedPiecesLeaveTheLiveLookups) {
  Open();
  ASSERT_TRUE(Play("e2e4 d7d5 e4d5"));
  ASSERT_NE(pm->GetPieceFromXYOnly(3, 4), nullptr);
  EXPECT_EQ(pm->GetPieceFromXY(3, 4)->isPlayer, true);
  EXPECT_NE(pm->GetDeadPieceFromXY(3, 4, true), nullptr);
  EXPECT_NE(pm->GetDeadPieceFromXYAndType(3, 4, PieceType::Pawn, true, false), nullptr);
  EXPECT_EQ(pm->GetDeadPieceFromXYAndType(3, 4, PieceType::Pawn, true, true), nullptr);
  EXPECT_EQ(pm->pieceList.size(), 32u);
  EXPECT_EQ(pm->pieceCount[0][0], 1);  // White took a pawn
}

TEST_F(BoardTest, ComputerOnWhiteMovesFirst) {
  SaveData::SetCPU(true);
  SaveData::SetWhite(false);
  Open();
  EXPECT_EQ(pm->vsMode, VSMode::EngineVsPlayer);
  EXPECT_EQ(engine.created, 1);
  EXPECT_EQ(engine.asked, std::vector<bool>{true});
  EXPECT_TRUE(pm->isAIThinking);
  // The human's pieces are the Black ones, and the board takes no touch on the computer's turn.
  EXPECT_FALSE(Play("e7e5"));
  EXPECT_FALSE(Play("e2e4"));
  EXPECT_FALSE(pm->AcceptsTouch());
}

TEST_F(BoardTest, ReplayIgnoresTheStoredOpponentAndColour) {
  class Replay : public ReplayHooks {
   public:
    void InitKifu(PieceManager& pm) override {
      pm.taikyokuLog = TaikyokuLogData::FromString("2024/05/01 13:45:07,2,1,4,0,1,0,");
      pm.kifuAll = "Pe2_Pe4 Pe7_Pe5";
    }
  } replay;
  SaveData::SetCPU(true);
  SaveData::SetCPUFellow(true);
  SaveData::SetWhite(true);
  PieceManager::LoadKifuNo = 3;
  pm = std::make_unique<PieceManager>(&view);
  pm->engineBridge = &engine;
  pm->replayHooks = &replay;
  pm->Start();
  EXPECT_EQ(pm->vsMode, VSMode::PlayerVsPlayer);
  EXPECT_EQ(engine.created, 0);
  EXPECT_FALSE(pm->White());
  // The recorded knight odds, not the stored setting.
  EXPECT_EQ(pm->GetPieceFromXY(1, 0), nullptr);
  EXPECT_EQ(pm->abstractBoard->squares[57], 0);
  EXPECT_FALSE(pm->AcceptsTouch());
}

TEST_F(BoardTest, PawnMovesAndCaptures) {
  OpenBoard(Codes("....k..."
                  "........"
                  "........"
                  "........"
                  "........"
                  "n.N....."
                  "PP.....P"
                  "....K..."));
  EXPECT_TRUE(Targets(0, 1).empty());  // blocked in front: no double step either
  EXPECT_EQ(Targets(1, 1), (std::vector<std::string>{"a3", "b3", "b4"}));  // takes a3, not c3 (own)
  EXPECT_EQ(Targets(7, 1), (std::vector<std::string>{"h3", "h4"}));
}

TEST_F(BoardTest, EnPassantOnlyRightAfterTheDoubleStep) {
  Open();
  ASSERT_TRUE(Play("e2e4 a7a6 e4e5 d7d5"));
  Piece* pawn = pm->GetPieceFromXY(4, 4);
  pm->PressBoard(pawn, nullptr);
  const MoveEffect& ep = pm->moveEffectList[5][3];
  EXPECT_TRUE(ep.active);
  EXPECT_TRUE(ep.enpassantPlace);
  EXPECT_TRUE(pm->GetPieceFromXY(3, 4)->greenShown);  // the pawn that can be taken
  pm->PressBoard(nullptr, &ep);
  EXPECT_TRUE(pm->GetPieceFromXYOnly(3, 4)->isDead);
  EXPECT_EQ(pm->kifu, "Pe2_Pe4 Pa7_Pa6 Pe4_Pe5 Pd7_Pd5 Pe5_Pd6_Pd5");
  EXPECT_EQ(pm->abstractBoard->squares[AIIndexOf(3, 4)], 0);  // the engine board agrees
  EXPECT_EQ(pm->abstractBoard->squares[AIIndexOf(3, 5)], 1);

  Open();
  ASSERT_TRUE(Play("e2e4 a7a6 e4e5 d7d5 h2h3 a6a5"));
  EXPECT_EQ(Targets(4, 4), std::vector<std::string>{"e6"});
}

TEST_F(BoardTest, CastlingMovesKingAndRookAndIsRefusedAfterARookMoved) {
  Open();
  ASSERT_TRUE(Play("e2e4 e7e5 g1f3 g8f6 f1c4 f8c5"));
  EXPECT_EQ(Targets(4, 0), (std::vector<std::string>{"f1", "g1", "e2"}));
  ASSERT_TRUE(Play("e1g1"));
  EXPECT_EQ(pm->GetPieceFromXY(5, 0)->pieceType, PieceType::Rook);
  EXPECT_EQ(pm->GetPieceFromXY(6, 0)->pieceType, PieceType::King);
  EXPECT_EQ(pm->kifu.substr(pm->kifu.size() - 3), "O-O");
  EXPECT_EQ(pm->abstractBoard->squares[61], 2);
  EXPECT_EQ(pm->abstractBoard->squares[62], 6);

  Open();
  ASSERT_TRUE(Play("e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 h1g1 h7h6 g1h1 h6h5"));
  EXPECT_EQ(Targets(4, 0), (std::vector<std::string>{"f1", "e2"}));
}

TEST_F(BoardTest, KingsKeepApartAndTakeOnlyUndefendedPieces) {
  OpenBoard(Codes("........"
                  "........"
                  "........"
                  "...k...."
                  ".....p.."
                  "...K...."
                  "....r..."
                  "........"));
  // d5's king covers c4, d4, e4; the rook covers c2, d2 and e3, which the pawn on f4 guards too;
  // nothing defends the rook.
  EXPECT_EQ(Targets(3, 2), (std::vector<std::string>{"e2", "c3"}));
}

TEST_F(BoardTest, SquareControlCountsAttacksButNotProtection) {
  OpenBoard(Codes("....k..."
                  "........"
                  "........"
                  "........"
                  "........"
                  "...p...."
                  "..P....."
                  "R...K..."));
  const auto& d = pm->dominanceEffectList;
  EXPECT_EQ(d[2][3].playerDominance, 1);  // the pawn's capture on d3
  EXPECT_TRUE(d[2][3].playerPawnAttack);
  EXPECT_EQ(d[1][2].playerDominance, 0);  // c2 pawn is guarded by nobody counted: own piece
  EXPECT_EQ(d[2][2].playerDominance, 0);  // a pawn's forward square is not controlled
  EXPECT_EQ(d[1][2].enemyDominance, 1);   // Black's d3 pawn takes on c2
  EXPECT_EQ(d[1][2].spriteIndex, 2);
  EXPECT_EQ(d[0][1].playerDominance, 1);  // the rook's b1
  EXPECT_EQ(view.control[0][1].playerDominance, 1);
}

TEST_F(BoardTest, TouchesSelectLookAndMove) {
  Open();
  // The opponent's piece shows its moves but cannot move; the next touch clears them.
  pm->PressBoard(pm->GetPieceFromXY(6, 7), nullptr);
  EXPECT_FALSE(pm->moveOK);
  EXPECT_TRUE(view.markers[5][5].active);
  pm->PressBoard(nullptr, &pm->moveEffectList[5][5]);
  EXPECT_FALSE(view.markers[5][5].active);
  EXPECT_EQ(pm->nante, 0);
  // With the debug switch, Black may move first.
  pm->DebugTurnIgnore();
  ASSERT_TRUE(Play("g8f6"));
  EXPECT_EQ(pm->kifu, "Ng8_Nf6");
}

TEST_F(BoardTest, HandicapMovesCaptureNothingUntilTheTurnPasses) {
  SaveData::SetHandicap(2);  // three White moves
  Open();
  ASSERT_EQ(pm->handiTurn, 3);
  ASSERT_TRUE(Play("b1c3 c3d5"));
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_TRUE(pm->abstractBoard->whiteTurnToMove());
  EXPECT_EQ(Targets(3, 4), (std::vector<std::string>{"c3", "e3", "b4", "f4", "b6", "f6"}));
  ASSERT_TRUE(Play("d5f6"));
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_FALSE(pm->abstractBoard->whiteTurnToMove());
  EXPECT_TRUE(pm->isCheck);
  ASSERT_TRUE(Play("g7f6"));
  EXPECT_TRUE(pm->whiteTurn);
}

TEST_F(BoardTest, OddsWeakenWhiteOnBothBoards) {
  SaveData::SetDrop(7);
  SaveData::SetCPU(true);
  SaveData::SetWhite(false);
  Open();
  cgBoard::Squares expected = cgBoard::defaultStartPosition;
  for (int i = 56; i < 64; ++i) expected[static_cast<size_t>(i)] = i == 60 ? 6 : 0;
  EXPECT_EQ(pm->abstractBoard->squares, expected);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Piece* p = pm->GetPieceFromXY(x, y);
      const int code = p ? (static_cast<int>(p->pieceType) + 1) * (p->isPlayer ? 1 : -1) : 0;
      EXPECT_EQ(code, pm->abstractBoard->squares[AIIndexOf(x, y)]) << x << "," << y;
    }
  // The computer plays the weakened White side and is asked first.
  EXPECT_EQ(engine.asked, std::vector<bool>{true});
}

TEST_F(BoardTest, LessonsIgnoreOddsAndHandicap) {
  SaveData::SetDrop(4);
  SaveData::SetHandicap(1);
  PieceManager::SetBeginner(BeginnerType::NormalRule, true);
  Open();
  EXPECT_NE(pm->GetPieceFromXY(3, 0), nullptr);
  EXPECT_EQ(pm->handiTurn, 0);
  EXPECT_TRUE(SaveData::CPU());
  EXPECT_EQ(SaveData::CPULevel(), 1);
}

TEST_F(BoardTest, PromotionWaitsForTheHumanAndTheComputerTakesAQueen) {
  Open();
  ASSERT_TRUE(Play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8"));
  EXPECT_TRUE(pm->stopTurn);
  EXPECT_TRUE(view.promotionShown);
  EXPECT_TRUE(view.promotionTop);
  EXPECT_TRUE(pm->whiteTurn);  // the turn has not passed
  EXPECT_FALSE(Play("e7e6"));   // and nothing else is accepted
  // While the panel is open, the other side's clock runs.
  const float blackClock = pm->enemyTime;
  pm->Update(1.0f);
  EXPECT_EQ(pm->enemyTime, blackClock - 1.0f);
  pm->PromotionRook();
  EXPECT_FALSE(pm->stopTurn);
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_EQ(pm->GetPieceFromXY(0, 7)->pieceType, PieceType::Rook);
  EXPECT_EQ(pm->kifu.substr(pm->kifu.size() - 14), " Pb7_Pa8_Ra8=R");
  EXPECT_EQ(pm->abstractBoard->squares[0], 2);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Promotion, true), 1);
  pm->PromotionQueen();  // no choice pending: nothing happens
  EXPECT_EQ(pm->GetPieceFromXY(0, 7)->pieceType, PieceType::Rook);

  // The computer's pawn becomes a queen without waiting.
  SaveData::SetCPU(true);
  Open();
  const char* white[] = {"h2h3", "h3h4", "h4h5", "g2g3", "g3g4"};
  const int black[][4] = {{1, 6, 1, 4}, {1, 4, 1, 3}, {1, 3, 1, 2}, {1, 2, 2, 1}, {2, 1, 3, 0}};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Play(white[i]));
    ASSERT_TRUE(pm->StartPieceMove(black[i][0], black[i][1], black[i][2], black[i][3], false, false));
    pm->isAIThinking = false;
  }
  EXPECT_FALSE(pm->stopTurn);
  EXPECT_EQ(pm->GetPieceFromXY(3, 0)->pieceType, PieceType::Queen);
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_EQ(pm->kifu.substr(pm->kifu.size() - 14), " Pc2_Pd1_Qd1=Q");
}

TEST_F(BoardTest, SlidesRunOverFramesAndTheKnightHops) {
  SaveData::SetChessAnime(true);
  SaveData::SetChessAnimeFast(false);
  Open();
  platform::HeadlessLoop loop(1.0 / 60.0);
  ASSERT_TRUE(Play("g1f3"));
  EXPECT_EQ(pm->animationCount, 1);
  EXPECT_EQ(pm->nante, 0);  // the move completes when the slide ends
  EXPECT_FALSE(Play("e7e5"));
  pm->ChangeChessAnime();  // refused while a piece slides
  EXPECT_TRUE(SaveData::ChessAnime());
  int frames = 0;
  while (pm->animationCount > 0 && frames < 600) loop.Step(), ++frames;
  EXPECT_EQ(pm->nante, 1);
  // sqrt(5) squares: 0.5 + 0.1 * 2.236 s, then one more frame before it lands.
  EXPECT_NEAR(frames, std::ceil((0.5 + 0.1 * std::sqrt(5.0)) * 60.0) + 1, 2);
  ASSERT_FALSE(view.slides.empty());
  float top = 0;
  size_t topAt = 0;
  for (size_t i = 0; i < view.slides.size(); ++i)
    if (view.slides[i].hop > top) top = view.slides[i].hop, topAt = i;
  EXPECT_NEAR(top, 0.2 + 0.2 * std::sqrt(5.0), 0.02);
  EXPECT_NEAR(static_cast<double>(topAt) / static_cast<double>(view.slides.size() - 1), 0.5, 0.05);
  EXPECT_FLOAT_EQ(view.slides.back().x, 5.0f);
  EXPECT_FLOAT_EQ(view.slides.back().y, 2.0f);
  EXPECT_TRUE(view.Has("se put2 false"));
}

TEST(GameClock, TimeString) {
  EXPECT_EQ(PieceManager::GetTimeString(3725.0f), "01:02:05");
  EXPECT_EQ(PieceManager::GetTimeString(1800.0f), "00:30:00");
  EXPECT_EQ(PieceManager::GetTimeString(59.9f), "00:00:59");
}

}  // namespace
