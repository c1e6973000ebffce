// How a game ends: the result, its log entry, the counters and the upload.
#include "game_fixture.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

// Four half-moves: Black's queen mates on h4, so White loses whichever colour the human has.
constexpr const char* kFoolsMate = "f2f3 e7e5 g2g4 d8h4";
// Nineteen half-moves: White's tenth move, c8e6, leaves Black not in check but without a legal
// move. White takes six pieces on the way and loses none.
constexpr const char* kLoydStalemate =
    "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6";

// One ending with what it must leave behind. The reason is compared both with ResultTypeIndex and
// with the uploaded playUnique, and wins is the lifetime win counter after this single game, so it
// is 1 only where the human wins.
struct Finish {
  const char* name;
  bool humanWhite;
  const char* moves;
  int result;
  int reason;
  int wins;
};

class GameEndTest : public GameTest, public testing::WithParamInterface<Finish> {};

// Plays a whole game through touches, then checks that the view, the log, the lifetime counters
// and the upload all tell the same result.
TEST_P(GameEndTest, ResultLogCountersAndUpload) {
  const Finish& f = GetParam();
  SaveData::SetWhite(f.humanWhite);
  Open();
  pm->playTime = 0.0f;
  // A single step of 12.7 seconds on a zeroed clock; the upload below expects whole seconds, 12,
  // with the fraction dropped.
  pm->Update(12.7f);
  ASSERT_TRUE(Play(f.moves));
  ASSERT_TRUE(pm->gameSet);

  // Half-moves are counted as spaces plus one, so the move lists need exactly one space between
  // moves: the three spaces of kFoolsMate give 4.
  const int nante = static_cast<int>(std::count(f.moves, f.moves + std::strlen(f.moves), ' ')) + 1;
  EXPECT_EQ(view.resultShown, f.result);
  EXPECT_EQ(view.resultNante, nante);
  EXPECT_EQ(pm->ResultTypeIndex(), f.reason);

  // One log entry of this game, and the lifetime counters.
  const auto entries = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetToString(), pm->log);
  // After the fixed clock's time come the level, -1 without a computer opponent, the human's
  // colour, 0 for White and 1 for Black, the number of half-moves and the result.
  EXPECT_EQ(pm->log, fmt::format("2024/05/01 13:45:07,-1,{},{},{},0,0,", f.humanWhite ? 0 : 1, nante, f.result));
  EXPECT_EQ(SaveData::PlayCount(), 1);
  EXPECT_EQ(SaveData::WinCount(), f.wins);

  ASSERT_EQ(server.games.size(), 1u);
  const MG::FinishedGame& g = server.games[0];
  EXPECT_EQ(g.kifu, pm->kifuAll);
  EXPECT_EQ(g.count50, pm->c50All);
  EXPECT_EQ(g.dropType, 0);
  EXPECT_EQ(g.handicap, 0);
  EXPECT_EQ(g.cpuLevel, -1);
  EXPECT_EQ(g.result, f.result);
  EXPECT_EQ(g.playTime, 12);
  EXPECT_EQ(g.playCount, nante);
  EXPECT_EQ(g.playOrder, f.humanWhite ? 0 : 1);
  EXPECT_EQ(g.playUnique, f.reason);

  // Nothing more happens after the end: no moves, and a second result is ignored.
  EXPECT_FALSE(Play("a2a3"));
  // WIN differs from the result of most rows, and the counts below would grow if a finished game
  // could be closed twice.
  pm->SetResult(TaikyokuLogData::WIN);
  EXPECT_EQ(server.games.size(), 1u);
  EXPECT_EQ(SaveData::PlayCount(), 1);
}

// In the Repetition row the four half-moves g1f3 g8f6 f3g1 f6g8 are played twice, and the ninth
// half-move, g1f3 again, ends the game. Ending any earlier would make Play fail on the next move.
INSTANTIATE_TEST_SUITE_P(
    Endings, GameEndTest,
    testing::Values(Finish{"WhiteMatedHumanWhite", true, kFoolsMate, TaikyokuLogData::LOSE, 0, 0},
                    Finish{"WhiteMatedHumanBlack", false, kFoolsMate, TaikyokuLogData::WIN, 0, 1},
                    Finish{"Stalemate", true, kLoydStalemate, TaikyokuLogData::DRAW, 2, 0},
                    Finish{"Repetition", true, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3",
                           TaikyokuLogData::DRAW, 4, 0}),
    [](const testing::TestParamInfo<Finish>& i) { return std::string(i.param.name); });

TEST_F(GameEndTest, StalemateAndSpecialMovesReachTheLifetimeCounters) {
  Open();
  ASSERT_TRUE(Play(kLoydStalemate));
  ASSERT_TRUE(pm->isStalemate);
  // The flag chooses the counter: true reads the one for the current game, which Open resets, and
  // false the lifetime one.
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Stalemate, true), 1);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Stalemate, false), 1);
  // Only Black lost pieces; the human played White.
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Pawn), 0);
}

TEST_F(GameEndTest, OnlyTheHumansSpecialMovesAndLostPiecesCount) {
  SaveData::SetSpecialMove(SpecialMove::Castling, true, 5);  // a previous game's counter is reset
  Open();
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 0);
  // Both sides castle short; Black takes a White pawn; then White resigns.
  ASSERT_TRUE(Play("e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8 d2d3 f6e4"));
  // Two castlings were played, but Black's is not the human's, so the count is 1 and not 2.
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 1);
  pm->Resign();
  ASSERT_TRUE(pm->gameSet);
  EXPECT_EQ(pm->ResultTypeIndex(), static_cast<int>(ResultType::Resign));
  EXPECT_EQ(view.resultShown, TaikyokuLogData::LOSE);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, false), 1);
  // The White pawn taken by f6e4 is the human's only loss in this game.
  EXPECT_EQ(SaveData::GetPieceDead(PieceType::Pawn), 1);
  EXPECT_EQ(server.games.at(0).playUnique, 1);
}

TEST_F(GameEndTest, TakeBackGamesAreUploadedButNotLogged) {
  Open();
  // Switching off logSave holds back both the log entry and the play counter; the upload does not
  // depend on it.
  pm->logSave = false;
  ASSERT_TRUE(Play(kFoolsMate));
  EXPECT_TRUE(TaikyokuLogManager::GetKyokumenLogData().empty());
  EXPECT_FALSE(pm->log.empty());  // still there for saving into a slot
  EXPECT_EQ(SaveData::PlayCount(), 0);
  EXPECT_EQ(server.games.size(), 1u);
}

// With no half-move played there is nothing to upload, yet the game still counts as played.
TEST_F(GameEndTest, AGameEndedBeforeAnyMoveIsNotUploaded) {
  Open();
  pm->Resign();
  EXPECT_TRUE(pm->gameSet);
  EXPECT_EQ(view.resultNante, 0);
  EXPECT_TRUE(server.games.empty());
  EXPECT_EQ(SaveData::PlayCount(), 1);
}

TEST_F(GameEndTest, ResignOnTheComputersTurnDoesNothing) {
  SaveData::SetCPU(true);
  SaveData::SetCPULevel(2);
  Open();
  ASSERT_EQ(pm->vsMode, VSMode::PlayerVsEngine);
  ASSERT_TRUE(Play("e2e4"));
  // Exactly one request, for Black. The recording engine only notes it, so the test has to play
  // the answer itself.
  ASSERT_EQ(engine.asked, std::vector<bool>{false});
  pm->Resign();
  EXPECT_FALSE(pm->gameSet);
  // The engine answers; now the human may resign, and the log names the level.
  pm->StartPieceMove(4, 6, 4, 4, false, false);
  pm->isAIThinking = false;
  pm->Resign();
  ASSERT_TRUE(pm->gameSet);
  // Level 2, human White (0), two half-moves, and 1 for the loss by resigning.
  EXPECT_EQ(pm->log, "2024/05/01 13:45:07,2,0,2,1,0,0,");
  EXPECT_EQ(server.games.at(0).cpuLevel, 2);
}

TEST_F(GameEndTest, NoEngineRequestAfterADrawByRepetition) {
  SaveData::SetCPU(true);
  Open();
  const char* black[] = {"g8f6", "f6g8", "g8f6", "f6g8"};
  // The same moves as in black, written as from file, from rank, to file, to rank: 6, 7, 5, 5 is
  // g8 to f6. The two tables must stay in step, since the text is used only in the failure
  // message.
  const int blackSquares[][4] = {{6, 7, 5, 5}, {5, 5, 6, 7}, {6, 7, 5, 5}, {5, 5, 6, 7}};
  const char* white[] = {"g1f3", "f3g1", "g1f3", "f3g1", "g1f3"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Play(white[i])) << white[i];
    if (i == 4) break;
    ASSERT_EQ(engine.asked.size(), static_cast<size_t>(i + 1));
    const int* s = blackSquares[i];
    ASSERT_TRUE(pm->StartPieceMove(s[0], s[1], s[2], s[3], false, false)) << black[i];
    // The recording engine never finishes a search, so the flag is cleared by hand before White's
    // next touch.
    pm->isAIThinking = false;
  }
  EXPECT_TRUE(pm->isThreefoldRepetition);
  EXPECT_TRUE(pm->gameSet);
  // Five White moves but four requests: the fifth move ended the game before the computer could be
  // asked.
  EXPECT_EQ(engine.asked.size(), 4u);
}

TEST_F(GameEndTest, FiftyQuietHalfMovesDrawUnlessTheLastOneMates) {
  // Pawn moves open the queen's diagonal, then knights shuffle without repeating four moves.
  const char* white[] = {"b1c3", "c3b1", "g1h3", "h3g1"};
  const char* black[] = {"b8c6", "c6b8", "b8a6", "a6b8"};
  std::string shuffle;
  // Even turns are White's and odd ones Black's, each side walking its own list of four. Of the 49
  // half-moves White makes 25 and Black 24, so Black's knights are home again and Black is to make
  // the fiftieth.
  for (int i = 0, w = 0, b = 0; i < 49; ++i) shuffle += std::string(" ") + (i % 2 == 0 ? white[w++ % 4] : black[b++ % 4]);

  Open();
  // The pawn move h7h6 sets the counter to 0, so the 49 knight moves after it bring it to exactly
  // 49, one short of the draw.
  ASSERT_TRUE(Play("f2f3 e7e5 g2g4 h7h6" + shuffle));
  EXPECT_EQ(pm->count50, 49);
  EXPECT_FALSE(pm->gameSet);
  // This queen move is the fiftieth quiet half-move and also mate; the mate must win over the
  // draw.
  ASSERT_TRUE(Play("d8h4"));
  EXPECT_EQ(pm->count50, 50);
  EXPECT_TRUE(pm->isCheckmate);
  EXPECT_EQ(pm->ResultTypeIndex(), static_cast<int>(ResultType::Checkmate));
  EXPECT_EQ(view.resultShown, TaikyokuLogData::LOSE);

  // The same fiftieth half-move without mate draws.
  pm.reset();
  TaikyokuLogManager::TaikyokuLogDataRefresh();
  Open();
  ASSERT_TRUE(Play("f2f3 e7e5 g2g4 h7h6" + shuffle + " d8e7"));
  EXPECT_TRUE(pm->gameSet);
  EXPECT_EQ(pm->ResultTypeIndex(), static_cast<int>(ResultType::Count50));
  EXPECT_EQ(view.resultShown, TaikyokuLogData::DRAW);
}

TEST_F(GameEndTest, CapturesAndPawnMovesResetTheFiftyMoveCounter) {
  Open();
  ASSERT_TRUE(Play("g1f3 g8f6"));
  EXPECT_FALSE(Play("e1e1"));  // refused: nothing counted
  EXPECT_EQ(pm->count50, 2);
  ASSERT_TRUE(Play("e2e4 f6e4"));
  EXPECT_EQ(pm->count50, 0);
  ASSERT_TRUE(Play("e1e2 e4c3 e2e1"));
  EXPECT_EQ(pm->count50, 3);
  // The list opens with 0 for the starting position, so seven half-moves give eight numbers. The
  // two zeros in the middle are the pawn move e2e4 and the capture f6e4.
  EXPECT_EQ(pm->c50, "0 1 2 0 0 1 2 3");
}

TEST(PowerLack, WhichSidesCanStillWin) {
  struct Side {
    std::vector<PieceType> pieces;
    bool canWin;
  };
  const std::vector<Side> sides = {
      {{PieceType::King}, false},
      {{PieceType::King, PieceType::Knight}, false},
      {{PieceType::King, PieceType::Knight, PieceType::Knight}, false},
      {{PieceType::King, PieceType::Bishop}, false},
      {{PieceType::King, PieceType::Bishop, PieceType::Bishop}, true},
      {{PieceType::King, PieceType::Bishop, PieceType::Knight}, true},
      {{PieceType::King, PieceType::Pawn}, true},
      {{PieceType::King, PieceType::Rook}, true},
      {{PieceType::King, PieceType::Queen}, true},
      {{PieceType::Queen}, false},  // no king
  };
  // The list holds plain pointers, so owned keeps the pieces alive until the check is done.
  for (const Side& s : sides) {
    std::vector<std::unique_ptr<Piece>> owned;
    std::vector<Piece*> list;
    for (PieceType t : s.pieces) {
      owned.push_back(std::make_unique<Piece>());
      owned.back()->Initialize(t, true, 0, 0);
      list.push_back(owned.back().get());
    }
    // A captured queen does not help.
    owned.push_back(std::make_unique<Piece>());
    owned.back()->Initialize(PieceType::Queen, true, 0, 0);
    // If dead pieces were counted, this queen would turn the lone king's row from false to true.
    owned.back()->isDead = true;
    list.push_back(owned.back().get());
    EXPECT_EQ(PieceManager::CheckHaveNeedPiece(list), s.canWin) << s.pieces.size();
  }
}

TEST_F(GameEndTest, KingAndBishopAgainstKingAndTwoKnightsIsDrawnAtOnce) {
  Open();
  // Removes whole kinds of pieces from one colour at a time, leaving White the king and bishops
  // and Black the king and knights.
  for (PieceType t : {PieceType::Pawn, PieceType::Queen, PieceType::Rook, PieceType::Knight}) pm->SetDrop(t, true);
  for (PieceType t : {PieceType::Pawn, PieceType::Queen, PieceType::Rook, PieceType::Bishop}) pm->SetDrop(t, false);
  pm->GetPieceFromXY(2, 0)->ChangeIsDead(true);  // one White bishop left, on f1
  // Both sides now match rows marked false in the PowerLack table, and an ordinary king move is
  // enough to end the game.
  ASSERT_TRUE(Play("e1e2"));
  EXPECT_TRUE(pm->isPowerLack);
  EXPECT_EQ(pm->ResultTypeIndex(), static_cast<int>(ResultType::PowerLack));
  EXPECT_EQ(view.resultShown, TaikyokuLogData::DRAW);
}

// Counts the requests for an ad in place of showing one.
class CountingAdHooks : public AdHooks {
 public:
  int shown = 0;
  void ShowResultInterstitial(PieceManager&) override { ++shown; }
};

// Resigned from the question before leaving, on the computer's turn too: the game is over,
// logged, counted and uploaded, but nothing meant to be seen with its result is shown or spent.
TEST_F(GameEndTest, ResignedWhileLeavingOnTheComputersTurn) {
  SaveData::SetCPU(true);
  SaveData::SetWhite(true);
  CountingAdHooks ads;
  Open();
  // Set after Open, because Open builds a new controller each time.
  pm->adHooks = &ads;
  ASSERT_TRUE(Play("e2e4"));
  ASSERT_TRUE(pm->isAIThinking);
  EXPECT_FALSE(pm->CanResign()) << "the resign button does nothing on the computer's turn";
  pm->Resign();
  EXPECT_FALSE(pm->gameSet);

  // Unlike Resign, which has just been refused, this goes through while the computer is thinking.
  pm->ResignLeaving();
  EXPECT_TRUE(pm->gameSet);
  EXPECT_TRUE(pm->isResign);
  EXPECT_EQ(view.resultShown, -1) << "no result panel, so no rating question with it";
  EXPECT_EQ(ads.shown, 0) << "the between-games ad waits for a result that is seen";
  const auto entries = TaikyokuLogManager::GetKyokumenLogData();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].result, TaikyokuLogData::LOSE);
  EXPECT_EQ(SaveData::PlayCount(), 1);
  EXPECT_EQ(server.games.size(), 1u);
  EXPECT_FALSE(KeptGame::Exists());

  // The computer's answer, arriving late, is not played.
  const std::string kifu = pm->kifuAll;
  // Engine squares count from a8, row by row, so 12 to 28 is e7 to e5. That would be a playable
  // answer to e2e4, so only the end of the game can be what stops it.
  pm->AIEngineCallback(cgSimpleMove(12, 28, 0), *pm->CreateAI(1));
  EXPECT_EQ(pm->kifuAll, kifu);
}

}  // namespace
