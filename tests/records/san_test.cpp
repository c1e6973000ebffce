// Standard algebraic notation over the game's rules: writing, lenient reading, and the two agreeing
// on every legal move of positions met in real games.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "game/game_notation.h"
#include "game/piece_manager.h"
#include "notation/san.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/play_uci.h"
#include "records/save_data.h"

namespace {

class SanTest : public testing::Test {
 protected:
  // Plays long-algebraic moves on the board; fails the test on one the rules refuse.
  static void PlayUci(NotationBoard& board, const std::string& moves) {
    std::istringstream in(moves);
    for (std::string m; in >> m;)
      ASSERT_TRUE(recordstest::PlayUciMove(board, m)) << "not legal here: " << m << " in " << board.Fen();
  }
  static std::optional<RuleMove> Find(NotationBoard& board, const std::string& uci) {
    for (const RuleMove& r : board.Legal())
      if (r.Uci() == uci) return r;
    return std::nullopt;
  }

  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeScope{store.get()};
};

// A white pawn promotes on a8 by capture, and three white knights come to stand on c3, c5 and g3:
// two share a file, two a rank (checked move for move with an independent PGN reader).
const char* const kKnights =
    "a2a4 b7b5 a4b5 h7h6 b5b6 h6h5 b6b7 g7g6 b7a8n g6g5 a8b6 h5h4 b6a4 g5g4 a4c5 f7f6 b1c3 f6f5 e2e3 e7e6";
const std::string kKnightsThree = std::string(kKnights) + " g1e2 e6e5 e2g3 d7d6";
const char* const kEnPassant = "e2e4 a7a6 e4e5 d7d5";
const char* const kKingSide = "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
const char* const kQueenSide = "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7";
const char* const kPromotion = "a2a4 b7b5 a4b5 h7h6 b5b6 h6h5 b6b7 g7g6";

struct WriteCase {
  std::string before, uci, san;
};

TEST_F(SanTest, WritesEveryKindOfMove) {
  const WriteCase cases[] = {
      {"", "e2e4", "e4"},
      {"", "g1f3", "Nf3"},
      {"e2e4 d7d5", "e4d5", "exd5"},
      {kEnPassant, "e5d6", "exd6"},
      {kKingSide, "e1g1", "O-O"},
      {kQueenSide, "e1c1", "O-O-O"},
      {"e2e4 f7f6", "d1h5", "Qh5+"},
      {"f2f3 e7e5 g2g4", "d8h4", "Qh4#"},
      {kPromotion, "b7a8q", "bxa8=Q"},
      {kPromotion, "b7a8n", "bxa8=N"},
      {kPromotion, "b7c8r", "bxc8=R"},
      {kKnights, "g1e2", "Nge2"},        // by file
      {kKnightsThree, "c3a4", "N3a4"},   // by rank
      {kKnightsThree, "c5a4", "N5a4"},
      {kKnightsThree, "c3e4", "Nc3e4"},  // by both
      {kKnightsThree, "c5e4", "N5e4"},
      {kKnightsThree, "g3e4", "Nge4"},
      {kKnightsThree, "a1a4", "Ra4"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.uci);
    NotationBoard board;
    PlayUci(board, c.before);
    const std::optional<RuleMove> m = Find(board, c.uci);
    ASSERT_TRUE(m);
    const std::string fen = board.Fen();
    EXPECT_EQ(board.San(*m), c.san);
    EXPECT_EQ(board.Fen(), fen) << "writing changed the position";
  }
}

struct ReadCase {
  std::string before, text, uci;
};

TEST_F(SanTest, ReadsWhatPlayersWriteLoosely) {
  const ReadCase cases[] = {
      {"", "e4", "e2e4"},
      {"", "Nf3!?", "g1f3"},
      {"", "Ng1-f3", "g1f3"},
      {"", "e2-e4", "e2e4"},
      {"e2e4 f7f6", "Qh5", "d1h5"},  // the check sign left out
      {"e2e4 f7f6", "Qh5+", "d1h5"},
      {kEnPassant, "exd6e.p.", "e5d6"},
      {kEnPassant, "exd6 e.p.", "e5d6"},
      {kEnPassant, "ed6", "e5d6"},
      {kKingSide, "0-0", "e1g1"},
      {kKingSide, "O-O+", "e1g1"},
      {kQueenSide, "0-0-0", "e1c1"},
      {kQueenSide, "O-O-O", "e1c1"},
      {kPromotion, "bxa8Q", "b7a8q"},
      {kPromotion, "bxa8=N", "b7a8n"},
      {kPromotion, "b7a8q", "b7a8q"},
      {kPromotion, "bxc8(R)", "b7c8r"},
      {kKnightsThree, "Nc3e4", "c3e4"},
      {kKnightsThree, "N3a4", "c3a4"},
      {kKnightsThree, "Nce4", ""},  // c3 and c5: still two
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.text);
    NotationBoard board;
    PlayUci(board, c.before);
    const SanRead r = board.Read(c.text);
    if (c.uci.empty()) {
      EXPECT_FALSE(r.move);
      continue;
    }
    ASSERT_TRUE(r.move) << static_cast<int>(r.error);
    EXPECT_EQ(r.move->Uci(), c.uci);
  }
}

TEST_F(SanTest, SaysWhyATextIsNoMove) {
  struct Case {
    std::string before, text;
    SanRead::Error error;
  };
  const Case cases[] = {
      {"", "", SanRead::Error::Malformed},
      {"", "Z9", SanRead::Error::Malformed},
      {"", "N5", SanRead::Error::Malformed},
      {"", "Nf6", SanRead::Error::NoSuchMove},  // Black's square, White to move
      {"", "O-O", SanRead::Error::NoSuchMove},
      {"", "e5", SanRead::Error::NoSuchMove},
      {kPromotion, "bxa8", SanRead::Error::NeedsPromotion},
      {kKnightsThree, "Na4", SanRead::Error::Ambiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.text);
    NotationBoard board;
    PlayUci(board, c.before);
    const SanRead r = board.Read(c.text);
    EXPECT_FALSE(r.move);
    EXPECT_EQ(r.error, c.error);
  }
  NotationBoard board;
  PlayUci(board, kKnightsThree);
  EXPECT_EQ(board.Read("Na4").candidates, (std::vector<std::string>{"N3a4", "N5a4"}));
}

// Every legal move of positions along real openings, a promotion race and a handicap start: its
// SAN is unique in the position and reads back as the same move.
TEST_F(SanTest, EveryLegalMoveReadsBackFromItsSan) {
  struct Line {
    int drop, handicap;
    std::string moves;
  };
  const Line lines[] = {
      {0, 0, kKnightsThree + " c3e4 f5e4"},
      {0, 0, std::string(kEnPassant) + " e5d6 c7d6"},
      {0, 0, std::string(kQueenSide) + " e1c1 e8c8"},
      {7, 0, "e2e4 e7e5 e1e2"},
      {0, 2, "b1c3 c3d5 d5f6"},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.moves);
    NotationBoard board(line.drop, line.handicap);
    std::istringstream in(line.moves);
    for (std::string next;;) {
      std::set<std::string> seen;
      for (const RuleMove& m : board.Legal()) {
        const std::string san = board.San(m);
        EXPECT_TRUE(seen.insert(san).second) << "two moves read " << san << " in " << board.Fen();
        const SanRead r = board.Read(san);
        ASSERT_TRUE(r.move) << san << " in " << board.Fen();
        EXPECT_EQ(r.move->Uci(), m.Uci()) << san;
      }
      if (!(in >> next)) break;
      PlayUci(board, next);
    }
  }
}

TEST_F(SanTest, HandicapMovesKeepTheTurnAndTellNoCheck) {
  NotationBoard board(0, 2);  // White moves three times
  PlayUci(board, "b1c3");
  EXPECT_TRUE(board.WhiteToMove());
  EXPECT_TRUE(board.NextBlackTurnSkipped());
  PlayUci(board, "c3d5");
  EXPECT_FALSE(board.NextBlackTurnSkipped());
  EXPECT_EQ(board.SkippedTurns(), 2);
  // The third move checks: now the turn passes and the check is told.
  const std::optional<RuleMove> m = Find(board, "d5f6");
  ASSERT_TRUE(m);
  EXPECT_EQ(board.San(*m), "Nf6+");
  board.Play(*m);
  EXPECT_FALSE(board.WhiteToMove());
  EXPECT_EQ(board.Fen(), "rnbqkbnr/pppppppp/5N2/8/8/8/PPPPPPPP/R1BQKBNR b KQkq - 3 3");
}

TEST_F(SanTest, FenOfOddsStartAndEnPassantSquare) {
  EXPECT_EQ(NotationBoard(7, 0).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/4K3 w kq - 0 1");
  EXPECT_EQ(NotationBoard(1, 0).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R w KQkq - 0 1");
  NotationBoard board;
  PlayUci(board, "e2e4");
  EXPECT_EQ(board.Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  PlayUci(board, "g8f6");
  EXPECT_EQ(board.Fen(), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2");
}

TEST_F(SanTest, ALiveGameIsReadAndWrittenWithoutMovingIt) {
  PieceManager::LoadKifuNo = 0;
  SaveData::SetCPU(false);
  PieceManager pm;
  pm.Start();
  const SanRead r = ReadSan(pm, "Nf3");
  ASSERT_TRUE(r.move);
  EXPECT_EQ(WriteSan(pm, *r.move), "Nf3");
  EXPECT_EQ(pm.nante, 0);
  EXPECT_TRUE(pm.whiteTurn);
  EXPECT_EQ(FenOf(pm), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

}  // namespace
