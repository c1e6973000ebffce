// Hypothetical play: a snapshot taken between two moves, any moves played after it, and Restore
// bring the whole game back, also the engine board; the game then goes on as if nothing had been
// tried.
#include <algorithm>
#include <sstream>
#include <tuple>

#include "game/rule_moves.h"
#include "game_fixture.h"
#include "records/save_data.h"

// PieceManager keeps its fields in its two bases and nowhere else, so none can escape the snapshot
// unseen. A field that playing a move changes belongs in PieceManagerState (the snapshot copies
// it); any other in PieceManagerParts.
static_assert(sizeof(PieceManager) == sizeof(PieceManagerState) + sizeof(PieceManagerParts),
              "a field was added to PieceManager itself: put it in PieceManagerState or PieceManagerParts");

namespace {

struct SnapshotCase {
  const char* name;
  int handicap;      // SaveData::Handicap
  const char* before;  // played for real before the snapshot
  const char* tried;   // played after it and taken back by Restore
};

void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

// What the engine board's stack, position and castling counters say (the en passant fields are
// scratch of the move generator).
auto EngineState(const cgBoard& b) {
  return std::make_tuple(b.squares, b.moves, b.whiteHasCastled, b.blackHasCastled, b._whiteTurnToMove,
                         b._whiteARookMoves, b._whiteHRookMoves, b._blackARookMoves, b._blackHRookMoves,
                         b._whiteKingMoves, b._blackKingMoves);
}

std::vector<PieceState> PieceStates(const PieceManager& pm) {
  std::vector<PieceState> out;
  for (const Piece* p : pm.pieceList) out.push_back(*p);
  return out;
}

class SnapshotTest : public GameTest, public testing::WithParamInterface<SnapshotCase> {
 protected:
  // Plays long-algebraic moves straight through the move cycle, as perft does.
  static bool PlayRules(PieceManager& pm, const std::string& moves) {
    std::istringstream in(moves);
    for (std::string text; in >> text;) {
      bool found = false;
      for (const RuleMove& m : LegalRuleMoves(pm))
        if (m.Uci() == text) {
          PlayRuleMove(pm, m);
          found = true;
          break;
        }
      if (!found) return false;
    }
    return true;
  }
};

TEST_P(SnapshotTest, RestoreBringsBackTheGameAndItGoesOnTheSame) {
  const SnapshotCase& c = GetParam();
  SaveData::SetHandicap(c.handicap);
  // The same game without the excursion, to compare with.
  PieceManager& straight = Open();
  ASSERT_TRUE(PlayRules(straight, std::string(c.before) + " " + c.tried));
  const std::vector<PieceState> straightPieces = PieceStates(straight);
  const PieceManagerState straightState = straight;
  const size_t straightUploads = server.games.size();
  const auto straightEngine = EngineState(*straight.abstractBoard);

  server.games.clear();
  PieceManager& pm = Open();
  ASSERT_TRUE(PlayRules(pm, c.before));
  const PieceManager::Snapshot before = pm.TakeSnapshot();
  const auto engineBefore = EngineState(*pm.abstractBoard);

  pm.hypothetical = true;
  ASSERT_TRUE(PlayRules(pm, c.tried));
  pm.hypothetical = false;
  ASSERT_NE(pm.TakeSnapshot(), before) << "the tried moves changed nothing";
  pm.Restore(before);

  EXPECT_EQ(pm.TakeSnapshot(), before);
  EXPECT_TRUE(EngineState(*pm.abstractBoard) == engineBefore);
  EXPECT_TRUE(server.games.empty()) << "hypothetical play uploaded a game";

  // Played for real now, the tried moves end where the straight game ended.
  ASSERT_TRUE(PlayRules(pm, c.tried));
  EXPECT_EQ(PieceStates(pm), straightPieces);
  EXPECT_TRUE(EngineState(*pm.abstractBoard) == straightEngine);
  EXPECT_EQ(pm.kifuAll, straightState.kifuAll);
  EXPECT_EQ(pm.c50All, straightState.c50All);
  EXPECT_EQ(pm.count50, straightState.count50);
  EXPECT_EQ(pm.nante, straightState.nante);
  EXPECT_EQ(pm.whiteTurn, straightState.whiteTurn);
  EXPECT_EQ(pm.isCheck, straightState.isCheck);
  EXPECT_EQ(pm.gameSet, straightState.gameSet);
  EXPECT_EQ(pm.isCheckmate, straightState.isCheckmate);
  EXPECT_EQ(pm.isThreefoldRepetition, straightState.isThreefoldRepetition);
  EXPECT_EQ(pm.pieceCount, straightState.pieceCount);
  EXPECT_EQ(pm.log, straightState.log);
  EXPECT_EQ(server.games.size(), straightUploads);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SnapshotTest,
    testing::Values(
        SnapshotCase{"Captures", 0, "e2e4 d7d5", "e4d5 d8d5 b1c3 d5a5"},
        SnapshotCase{"EnPassant", 0, "e2e4 a7a6 e4e5 d7d5", "e5d6 c7d6"},
        SnapshotCase{"CastlingBothWays", 0, "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e2e3 e7e6 f1e2 f8e7 g1f3",
                     "g8f6 e1c1 e8g8"},
        SnapshotCase{"PromotionToAKnightWithCapture", 0, "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7", "a6b7 b8c6 b7a8n"},
        SnapshotCase{"MateEndsTheGame", 0, "f2f3", "e7e5 g2g4 d8h4"},
        SnapshotCase{"RepetitionDraws", 0, "e2e4 e7e5", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"},
        SnapshotCase{"HandicapKeepsWhitesTurn", 2, "e2e4", "d2d4 g1f3 e7e5"}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

// The command line's bad-move guard restores a position the view shows: the pieces go back to
// their squares and a promoted pawn gets its pawn model again.
TEST_F(GameTest, ARestoreTheViewSeesPutsThePiecesBack) {
  PieceManager& pm = Open();
  ASSERT_TRUE(Play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7"));
  const PieceManager::Snapshot before = pm.TakeSnapshot();
  Piece* pawn = pm.GetPieceFromXY(0, 5);
  ASSERT_TRUE(pawn);
  ASSERT_TRUE(Play("a6b7 b8c6 b7a8q"));
  ASSERT_EQ(pawn->pieceType, PieceType::Queen);
  view.calls.clear();
  pm.Restore(before);
  EXPECT_EQ(pawn->pieceType, PieceType::Pawn);
  EXPECT_TRUE(view.Has("model Player_Pawn_X0_Y5")) << testing::PrintToString(view.calls);
  EXPECT_TRUE(view.Has(fmt::format("place {} 0 5", pawn->id)));
  EXPECT_TRUE(view.Has(fmt::format("alive {} true", pm.GetPieceFromXY(1, 6)->id)));
  EXPECT_FALSE(view.promotionShown);
  EXPECT_EQ(pm.TakeSnapshot(), before);
}

}  // namespace

namespace {

// A move tried on the side is seen played, quietly, and is gone afterwards: the game, the engine
// board and the quiet flag are as they were, and the mate it gave was neither logged nor uploaded.
TEST_F(GameTest, ATriedMoveIsSeenPlayedAndThenTakenBack) {
  PieceManager& pm = Open();
  ASSERT_TRUE(Play("f2f3 e7e5 g2g4"));
  const std::vector<RuleMove> moves = LegalRuleMoves(pm);
  const auto mate = std::find_if(moves.begin(), moves.end(), [](const RuleMove& m) { return m.Uci() == "d8h4"; });
  ASSERT_NE(mate, moves.end());
  const PieceManager::Snapshot before = pm.TakeSnapshot();
  const auto engineBefore = EngineState(*pm.abstractBoard);

  const auto seen = TryRuleMove(pm, *mate, [](const PieceManager& after) {
    return std::make_tuple(after.isCheckmate, after.gameSet, after.hypothetical, after.nante);
  });
  EXPECT_EQ(seen, std::make_tuple(true, true, true, before.state.nante + 1));
  EXPECT_FALSE(pm.hypothetical);
  EXPECT_EQ(pm.TakeSnapshot(), before);
  EXPECT_TRUE(EngineState(*pm.abstractBoard) == engineBefore);
  EXPECT_TRUE(server.games.empty());
}

}  // namespace
