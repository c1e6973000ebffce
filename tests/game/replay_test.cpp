// Replay of saved games, the take-back of a live game and the board capture tool, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "game/bridge_fixture.h"
#include "game/replay.h"
#include "platform/env_guard.h"
#include "platform/temp_dir.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

// The live pieces as 64 codes in board-info order (a8 first).
std::string Board(const PieceManager& pm) {
  std::string s(64, '.');
  static constexpr char kLetters[] = "prnbqk";
  for (const Piece* p : pm.pieceList)
    if (!p->isDead) {
      const char c = kLetters[static_cast<int>(p->pieceType)];
      s[static_cast<size_t>(p->x + (7 - p->y) * 8)] = p->isPlayer ? static_cast<char>(c - 32) : c;
    }
  return s;
}

class ReplayTest : public BridgeTest {
 protected:
  ~ReplayTest() override { pm.reset(); }

  // Plays `moves` in a two-player game and remembers each position and the record.
  void PlayLive(const std::string& moves) {
    PieceManager::LoadKifuNo = 0;
    SaveData::SetChessAnime(false);
    Open(1, true, false);
    positions = {Board(*pm)};
    std::istringstream in(moves);
    for (std::string m; in >> m;) {
      ASSERT_TRUE(Touch(m)) << m;
      positions.push_back(Board(*pm));
    }
    record = pm->kifu;
  }

  // Saves the record into slot 1 and opens the screen on its replay.
  void OpenReplay(bool anime) {
    const TaikyokuLogData entry({2024, 5, 1, 13, 45, 7}, PlayerType::Player, 0,
                                static_cast<int>(positions.size()) - 1, TaikyokuLogData::WIN, 0, 0, "replay");
    SaveData::UserKifuRecord(1, record, entry.GetToString());
    PieceManager::LoadKifuNo = 1;
    SaveData::SetChessAnime(anime);
    pm.reset();
    pm = std::make_unique<PieceManager>(&view);
    pm->replayHooks = replayHooks.get();
    pm->Start();
  }

  void Settle() { ASSERT_TRUE(loop.StepUntil([&] { return !pm->AnimationNow(); }, 2000)); }

  std::unique_ptr<ReplayHooks> replayHooks = MakeReplayHooks();
  std::vector<std::string> positions;
  std::string record;
};

// Castling on both sides, en passant, captures and a promotion that captures.
const char* const kGames[] = {
    "e2e4 a7a6 e4e5 d7d5 e5d6 c7d6 g1f3 g7g6 f1c4 f8g7 e1g1 g8f6 b1c3 e8g8 d2d4 b8c6 c1e3 d8a5 d1d2 c6d4 f3d4 g7h6",
    "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 e2e3 e7e6 b7a8q d8a8 d2d4 g8f6",
};

TEST_F(ReplayTest, StepsForwardAndBackThroughEveryPositionOfTheRecord) {
  for (const char* game : kGames) {
    for (bool anime : {false, true}) {
      SCOPED_TRACE(std::string(game) + (anime ? " animated" : ""));
      PlayLive(game);
      OpenReplay(anime);
      ASSERT_TRUE(pm->kifuPlayObjectActive);
      EXPECT_FALSE(pm->liveControlsActive);
      const size_t n = positions.size() - 1;
      for (size_t i = 1; i <= n; ++i) {
        pm->NextFromKifu();
        Settle();
        ASSERT_EQ(Board(*pm), positions[i]) << "forward to " << i;
        EXPECT_EQ(pm->whiteTurn, i % 2 == 0);
      }
      EXPECT_EQ(pm->kifu, record);
      pm->NextFromKifu();  // at the end: nothing happens
      EXPECT_EQ(pm->nante, static_cast<int>(n));
      for (size_t i = n; i-- > 0;) {
        pm->PrevFromKifu();
        Settle();
        ASSERT_EQ(Board(*pm), positions[i]) << "back to " << i;
      }
      pm->PrevFromKifu();  // at the start: nothing happens
      EXPECT_EQ(pm->nante, 0);
      EXPECT_EQ(pm->kifu, "");
      EXPECT_EQ(Board(*pm), positions[0]);
    }
  }
}

// A damaged record: a step that does not fit the board is refused, the board stays as the steps
// before it left it, and going back to the start undoes those cleanly.
TEST_F(ReplayTest, StepsThatDoNotFitTheBoardAreRefused) {
  struct Case {
    const char* record;
    int playable;
  };
  const Case cases[] = {
      {"Pe2_Pe4 Pe7_Pe5 O-O-O", 2},        // castling through the queen's side pieces
      {"O-O", 0},                          // through the king's side pieces
      {"Pe2_Pe4 Pe7_Pe5 Qd1_Qd2", 2},      // onto its own pawn
      {"Pe2_Pe4 Pd7_Pd5 Pe4_Pd5_Nd5", 2},  // takes a knight where a pawn stands
      {"Ng1_Nf3=Q", 0},                    // a knight does not promote
      {"Pe2_Pe4=Q", 0},                    // nor a pawn short of the last rank
      {"Pe2_Pe4 Pe4_Pe5", 1},              // Black moves White's pawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    PlayLive("");
    const std::string start = positions.front();
    record = c.record;
    positions.resize(static_cast<size_t>(std::count(record.begin(), record.end(), ' ')) + 2);
    OpenReplay(false);
    for (int i = 0; i < c.playable; ++i) pm->NextFromKifu();
    ASSERT_EQ(pm->nante, c.playable);
    const std::string before = Board(*pm);
    pm->NextFromKifu();
    EXPECT_EQ(pm->nante, c.playable);
    EXPECT_EQ(Board(*pm), before);
    pm->ResetFromKifu();
    EXPECT_EQ(pm->nante, 0);
    EXPECT_EQ(Board(*pm), start);
  }
}

TEST_F(ReplayTest, AStepBackHighlightsTheMoveBeforeTheOneTakenBack) {
  for (bool anime : {false, true}) {
    SCOPED_TRACE(anime ? "animated" : "at once");
    PlayLive("e2e4 e7e5 e1e2 b8c6");
    OpenReplay(anime);
    pm->EndFromKifu();
    Settle();
    const auto lastHighlight = [&] {
      for (auto it = view.calls.rbegin(); it != view.calls.rend(); ++it)
        if (it->rfind("last", 0) == 0) return *it;
      return std::string();
    };
    EXPECT_EQ(lastHighlight(), "last 1 7 2 5");  // Nb8-c6
    const char* const expected[] = {"last 4 0 4 1", "last 4 6 4 4", "last 4 1 4 3", "last none"};
    for (const char* want : expected) {
      pm->PrevFromKifu();
      Settle();
      EXPECT_EQ(lastHighlight(), want) << "at " << pm->nante;
    }
  }
}

TEST_F(ReplayTest, CastlingHighlightsTheKingsSquaresLiveAndInReplay) {
  const auto lastHighlight = [&] {
    for (auto it = view.calls.rbegin(); it != view.calls.rend(); ++it)
      if (it->rfind("last", 0) == 0) return *it;
    return std::string();
  };
  for (bool anime : {false, true}) {
    SCOPED_TRACE(anime ? "animated" : "at once");
    PlayLive("e2e4 e7e5 g1f3 g8f6 f1c4 f8c5");
    SaveData::SetChessAnime(anime);
    ASSERT_TRUE(Touch("e1g1"));
    Settle();
    EXPECT_EQ(lastHighlight(), "last 4 0 6 0");
    ASSERT_TRUE(Touch("e8g8"));
    Settle();
    EXPECT_EQ(lastHighlight(), "last 4 7 6 7");
    record = pm->kifu;
    positions.resize(9);
    OpenReplay(anime);
    pm->EndFromKifu();
    Settle();
    EXPECT_EQ(lastHighlight(), "last 4 7 6 7");
    pm->PrevFromKifu();
    Settle();
    EXPECT_EQ(lastHighlight(), "last 4 0 6 0");
  }
}

TEST_F(ReplayTest, ReplayAndTakeBackMarkTheCheckedKingOfThePositionShown) {
  for (bool anime : {false, true}) {
    SCOPED_TRACE(anime ? "animated" : "at once");
    PlayLive("f2f3 e7e5 g2g4 d8h4");
    OpenReplay(anime);
    EXPECT_FALSE(view.checkShown);
    pm->EndFromKifu();
    Settle();
    EXPECT_TRUE(view.checkShown);
    EXPECT_EQ(view.checkX, 4);
    EXPECT_EQ(view.checkY, 0);
    pm->PrevFromKifu();
    Settle();
    EXPECT_FALSE(view.checkShown);
    pm->NextFromKifu();
    Settle();
    EXPECT_TRUE(view.checkShown);
  }
  // A take-back of two half-moves returns to a position in check: the mark comes back with it.
  PlayLive("e2e4 e7e5 d2d4 f8b4 c2c3 a7a6");
  pm->replayHooks = replayHooks.get();
  EXPECT_FALSE(view.checkShown);
  pm->OpenPrevTwoDialog();
  pm->PrevTwoFromKifu();
  ASSERT_TRUE(loop.StepUntil([&] { return !pm->AnimationNow(); }, 2000));
  loop.Step();
  ASSERT_EQ(pm->nante, 4);
  EXPECT_TRUE(view.checkShown);
  EXPECT_EQ(view.checkX, 4);
  EXPECT_EQ(view.checkY, 0);
}

TEST_F(ReplayTest, ToTheEndAndToTheStartJumpWithoutAnimation) {
  PlayLive(kGames[0]);
  OpenReplay(true);
  const int n = static_cast<int>(positions.size()) - 1;
  pm->EndFromKifu();
  EXPECT_EQ(pm->animationCount, 0);
  loop.Step();
  EXPECT_EQ(pm->kifuTurnText, std::to_string(n) + " / " + std::to_string(n));
  EXPECT_EQ(Board(*pm), positions.back());
  pm->ResetFromKifu();
  loop.Step();
  EXPECT_EQ(pm->kifuTurnText, "0 / " + std::to_string(n));
  EXPECT_EQ(Board(*pm), positions.front());
  EXPECT_TRUE(SaveData::ChessAnime());
  // Touches are ignored in a replay.
  pm->PressBoard(pm->GetPieceFromXY(4, 1), nullptr);
  EXPECT_FALSE(pm->moveOK);
}

// Animated steps: a promotion is undone at once, before the slide, and redone when it ends; a
// castling passes the turn once, after the rook.
TEST_F(ReplayTest, AnimatedStepsOverPromotionAndCastling) {
  PlayLive(kGames[1]);
  OpenReplay(false);
  pm->EndFromKifu();
  SaveData::SetChessAnime(true);
  for (int i = 0; i < 3; ++i) {  // g8f6, d2d4, Qd8xa8
    pm->PrevFromKifu();
    Settle();
  }
  Piece* promoted = pm->GetPieceFromXY(0, 7);
  ASSERT_NE(promoted, nullptr);
  ASSERT_EQ(Board(*pm), positions[11]);
  ASSERT_EQ(promoted->pieceType, PieceType::Queen);
  pm->PrevFromKifu();  // b7xa8=Q
  EXPECT_GT(pm->animationCount, 0);
  EXPECT_EQ(promoted->pieceType, PieceType::Pawn);
  Settle();
  EXPECT_EQ(pm->GetPieceFromXY(1, 6), promoted);
  ASSERT_NE(pm->GetPieceFromXY(0, 7), nullptr);
  EXPECT_EQ(pm->GetPieceFromXY(0, 7)->pieceType, PieceType::Rook);  // the captured rook is back
  EXPECT_EQ(Board(*pm), positions[10]);
  pm->NextFromKifu();
  EXPECT_EQ(promoted->pieceType, PieceType::Pawn);
  Settle();
  EXPECT_EQ(promoted->pieceType, PieceType::Queen);
  EXPECT_EQ(Board(*pm), positions[11]);

  PlayLive(kGames[0]);
  OpenReplay(false);
  for (int i = 0; i < 10; ++i) pm->NextFromKifu();
  SaveData::SetChessAnime(true);
  pm->NextFromKifu();  // O-O
  EXPECT_EQ(pm->animationCount, 2);
  EXPECT_TRUE(pm->whiteTurn);
  Settle();
  EXPECT_FALSE(pm->whiteTurn);
  EXPECT_EQ(Board(*pm), positions[11]);
  pm->PrevFromKifu();
  Settle();
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_EQ(Board(*pm), positions[10]);
}

TEST_F(ReplayTest, TakeBackAgainstTheComputerKeepsTheEngineBoardInStep) {
  SaveData::SetChessAnime(true);
  Open(1, true);
  pm->replayHooks = replayHooks.get();
  const std::string start = Board(*pm);
  ASSERT_TRUE(Touch("e2e4"));
  ASSERT_TRUE(WaitForEngine());
  loop.Step();
  EXPECT_TRUE(pm->prevTwoButtonInteractable);
  const std::string afterOne = Board(*pm);
  ASSERT_TRUE(Touch("d2d4"));
  pm->OpenPrevTwoDialog();
  EXPECT_FALSE(pm->prevTwoDialogActive);  // not while the computer thinks
  ASSERT_TRUE(WaitForEngine());
  pm->c50 = pm->c50All = "0 1 9 10";
  pm->OpenPrevTwoDialog();
  ASSERT_TRUE(pm->prevTwoDialogActive);
  pm->PrevTwoFromKifu();
  EXPECT_FALSE(pm->prevTwoDialogActive);
  ASSERT_TRUE(loop.StepUntil([&] { return !pm->AnimationNow(); }, 2000));
  EXPECT_EQ(pm->nante, 2);
  EXPECT_EQ(pm->c50, "0 1");
  EXPECT_EQ(pm->count50, 1);
  EXPECT_EQ(Board(*pm), afterOne);
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_FALSE(pm->logSave);
  EXPECT_EQ(pm->abstractBoard->moves.size(), 2u);
  ExpectBoardsInStep();
  // The computer waits for the human's move.
  loop.Step(30);
  EXPECT_FALSE(pm->isAIThinking);
  EXPECT_EQ(pm->nante, 2);
  // Once more to the start, then the button is disabled.
  pm->OpenPrevTwoDialog();
  pm->PrevTwoFromKifu();
  ASSERT_TRUE(loop.StepUntil([&] { return !pm->AnimationNow(); }, 2000));
  loop.Step();
  EXPECT_EQ(Board(*pm), start);
  EXPECT_TRUE(pm->abstractBoard->moves.empty());
  EXPECT_FALSE(pm->prevTwoButtonInteractable);
  ASSERT_TRUE(Touch("g1f3"));
  ASSERT_TRUE(loop.StepUntil([&] { return pm->nante == 2 && !pm->AnimationNow(); }, 20000));
  ExpectBoardsInStep();
}

TEST_F(ReplayTest, TakeBackOverCastlingAndEnPassantGivesTheCountersBack) {
  Open(1, true, false);
  pm->replayHooks = replayHooks.get();
  ASSERT_TRUE(TouchAll("e2e4 a7a6 e4e5 d7d5 e5d6 a6a5 g1f3 a5a4 f1c4 a4a3 e1g1 h7h6"));
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 1);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Enpassant, true), 1);
  pm->OpenPrevTwoDialog();
  pm->PrevTwoFromKifu();
  loop.Step(2);
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Castling, true), 0);
  EXPECT_EQ(pm->GetPieceFromXY(4, 0)->pieceType, PieceType::King);
  EXPECT_EQ(pm->GetPieceFromXY(7, 0)->pieceType, PieceType::Rook);
  ExpectBoardsInStep();
  for (int i = 0; i < 3; ++i) {
    pm->OpenPrevTwoDialog();
    pm->PrevTwoFromKifu();
    loop.Step(2);
  }
  EXPECT_EQ(SaveData::GetSpecialMove(SpecialMove::Enpassant, true), 0);
  EXPECT_EQ(pm->GetPieceFromXY(3, 4)->pieceType, PieceType::Pawn);  // d5 back
  ASSERT_NE(pm->enpassantTargetPiece, nullptr);  // and takeable en passant again
  ExpectBoardsInStep();
  ASSERT_TRUE(Touch("e5d6"));
}

TEST_F(ReplayTest, ADamagedRecordRefusesTheStepAndKeepsTheBoard) {
  PlayLive("e2e4 e7e5");
  record = "Pe2_Pe4 Pe6_Pe5 Ng1_Nf3";  // nothing stands on e6
  OpenReplay(false);
  pm->NextFromKifu();
  pm->NextFromKifu();
  EXPECT_EQ(pm->nante, 1);
  EXPECT_EQ(pm->kifu, "Pe2_Pe4");
  EXPECT_FALSE(pm->whiteTurn);
}

// A log entry whose move count is far past the record (a damaged store) must not keep End going.
TEST_F(ReplayTest, EndStopsWhereTheRecordEndsWhateverTheLogClaims) {
  PlayLive("e2e4 e7e5 g1f3");
  const std::string full = record;
  for (const std::string& kifu : {full, std::string("Pe2_Pe4 Pe6_Pe5 Ng1_Nf3")}) {
    SCOPED_TRACE(kifu);
    const TaikyokuLogData entry({2024, 5, 1, 13, 45, 7}, PlayerType::Player, 0, std::numeric_limits<int>::max(),
                                TaikyokuLogData::WIN, 0, 0, "damaged");
    SaveData::UserKifuRecord(1, kifu, entry.GetToString());
    PieceManager::LoadKifuNo = 1;
    pm.reset();
    pm = std::make_unique<PieceManager>(&view);
    pm->replayHooks = replayHooks.get();
    pm->Start();
    pm->EndFromKifu();
    EXPECT_EQ(pm->nante, kifu == full ? 3 : 1);
    EXPECT_EQ(Board(*pm), kifu == full ? positions.back() : positions[1]);
  }
}

TEST_F(ReplayTest, CaptureToolReadsKifuTxtAndStopsAtABadLine) {
  platform_test::TempDir dir;
  platform_test::EnvGuard env;
  env.Set("TAVELON_DATA_DIR", dir.path().c_str());
  platform_test::WriteBytes(dir.File("Kifu.txt"),
                            "3&Pe2_Pe4 Pe7_Pe5 Qd1_Qh5\r\n2&Pd2_Pd4 Pd7_Pd5\nnot a line\n2&Pc2_Pc4 Pc7_Pc5\n");
  Open(1, true, false);
  const std::string start = Board(*pm);
  EXPECT_FALSE(pm->ConvertBarelyBoardInfoFromKifu());
  EXPECT_FALSE(pm->barelyLoad);
  const std::vector<std::string> boards = [&] {
    std::vector<std::string> out;
    std::istringstream in(pm->captureBoardInfo);
    for (std::string b; std::getline(in, b, '&');) out.push_back(b);
    return out;
  }();
  ASSERT_EQ(boards.size(), 2u);
  std::vector<int> first;
  std::istringstream in(boards[0]);
  for (std::string c; std::getline(in, c, '_');) first.push_back(std::stoi(c));
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(first[4 + 4 * 8], 1);   // e4
  EXPECT_EQ(first[4 + 3 * 8], -1);  // e5
  EXPECT_EQ(first[4 + 6 * 8], 0);   // e2
  EXPECT_EQ(first[3 + 7 * 8], 5);   // the queen has not moved yet
  EXPECT_EQ(boards[1].substr(0, boards[1].find('_')), "-2");
  EXPECT_NE(boards[1], boards[0]);
  // The tool left a fresh game: White to move from the start.
  EXPECT_EQ(Board(*pm), start);
  EXPECT_TRUE(pm->whiteTurn);
  EXPECT_EQ(pm->kifu, "");
  ExpectBoardsInStep();
}

}  // namespace
