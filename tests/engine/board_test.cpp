/*
 * Checks the board from its precomputed move table up to played and reverted moves. Squares are
 * numbered 0 for a8 to 63 for h1, and pieces are signed codes: 1 pawn, 2 rook, 3 knight, 4 bishop,
 * 5 queen, 6 king, negative for Black. The first tests read the shared table of move sets. The
 * later ones set up a position, call move, look at squares, counters and flags, then call revert
 * and expect the earlier state back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/cg_board.h"
#include "engine/cg_move_set.h"
#include "engine/cg_value_modifiers.h"
#include "play.h"

namespace {
using enginetest::Play;
using enginetest::Sq;

// Copies the entries of a set, with the -1 and -2 markers left in, so that a failing comparison
// prints the whole list.
std::vector<int> Entries(const cgMoveSet& set) { return {set.Moves().begin(), set.Moves().end()}; }

// The key is the piece code times 100 plus the square, so 357 is a knight on 57 (b1). Black pawns
// negate the whole sum: -112 is a Black pawn on 12 (e7).
struct SetCase {
  int key;
  std::vector<int> entries;
};

TEST(MoveSetTable, LayoutsOfKnownSquares) {
  // A -1 closes a ray and stays even when the ray is empty, so the bishop on a8 starts with three
  // of them. In pawn sets -2 separates pushes from captures: from e2 come 44 and 36, then the
  // markers, then 45 and 43. A pawn with a single push, as on a7, has no -1. Order matters, since
  // the lists are compared entry by entry.
  const std::vector<SetCase> cases = {
      {300 + 0, {17, 10}},
      {300 + 63, {46, 53}},
      {300 + 36, {19, 21, 26, 42, 53, 51, 30, 46}},
      {600 + 60, {51, 52, 53, 59, 61}},
      {600 + 0, {1, 8, 9}},
      {400 + 0, {-1, -1, -1, 9, 18, 27, 36, 45, 54, 63, -1}},
      {200 + 56, {48, 40, 32, 24, 16, 8, 0, -1, -1, 57, 58, 59, 60, 61, 62, 63, -1, -1}},
      {100 + 52, {44, 36, -1, -2, 45, 43}},
      {100 + 8, {0, -2, 1}},
      {-100 - 12, {20, 28, -1, -2, 19, 21}},
      {-100 - 48, {56, -2, 57}},
  };
  const cgMoveSetTable& table = cgBoard::allHypotheticalMoves();
  for (const auto& c : cases) {
    const cgMoveSet* set = table.Find(c.key);
    ASSERT_NE(set, nullptr) << c.key;
    EXPECT_EQ(Entries(*set), c.entries) << "key " << c.key;
  }
  // Piece codes end at 6, and 164 would be a pawn on square 64, one past h1. Both lookups must
  // give null instead of a neighbouring set.
  EXPECT_EQ(table.Find(700), nullptr);
  EXPECT_EQ(table.Find(164), nullptr);
  // Black pieces other than pawns share the White sets.
  EXPECT_EQ(&cgBoard::_findMoveSetFor(-3, 36), table.Find(336));
  // Pawns need sets of their own because the two colours move in opposite directions. Comparing
  // addresses shows that the table's own set is returned, not an equal copy.
  EXPECT_EQ(&cgBoard::_findMoveSetFor(-1, 12), table.Find(-112));
}

TEST(MoveSetTable, PositionalValuesAreTableDifferencesAndZeroForMarkers) {
  // Values run parallel to the moves, so the two markers hold places in the list too and count 0.
  // Only the first count slots are compared.
  const cgMoveSet& pawn = *cgBoard::allHypotheticalMoves().Find(152);  // e2: e3, e4, -1, -2, f3, d3
  EXPECT_EQ(std::vector<int>(pawn.positionalValues.begin(), pawn.positionalValues.begin() + pawn.count),
            (std::vector<int>{15, 22, 0, 0, 15, 15}));
  const cgMoveSet& knight = *cgBoard::allHypotheticalMoves().Find(357);  // b1
  for (uint8_t i = 0; i < knight.count; ++i)
    EXPECT_EQ(knight.positionalValues[i],
              cgValueModifiers::Positions_Knight[knight.moves[i]] - cgValueModifiers::Positions_Knight[57]);
  const cgMoveSet& king = *cgBoard::allHypotheticalMoves().Find(660);
  for (uint8_t i = 0; i < king.count; ++i) EXPECT_EQ(king.positionalValues[i], 0);
}

TEST(MoveSetTable, EveryRayStaysOnItsLine) {
  // A slider's ray must never wrap around an edge: consecutive squares differ by one step.
  for (int key : {200, 400, 500})
    for (int sq = 0; sq < 64; ++sq) {
      const auto entries = Entries(*cgBoard::allHypotheticalMoves().Find(key + sq));
      // Each ray starts again from the slider's own square, hence the reset after -1. A wrap from
      // h8 (7) to a7 (8) would show up as a file difference of 7.
      int prev = sq;
      for (int e : entries) {
        if (e == -1) {
          prev = sq;
          continue;
        }
        EXPECT_LE(std::abs(cgGlobal::FileOf(e) - cgGlobal::FileOf(prev)), 1) << key + sq;
        EXPECT_LE(std::abs(cgGlobal::RankOf(e) - cgGlobal::RankOf(prev)), 1) << key + sq;
        prev = e;
      }
    }
}

TEST(Board, NewBoardIsTheStartPositionWithWhiteToMove) {
  cgBoard board;
  EXPECT_EQ(board.squares, cgBoard::defaultStartPosition);
  EXPECT_TRUE(board.whiteTurnToMove());
  EXPECT_TRUE(board.moves.empty());
  for (bool white : {true, false}) {
    EXPECT_TRUE(board.longCastlingRights(white));
    EXPECT_TRUE(board.shortCastlingRights(white));
  }
  cgBoard::Squares custom{};
  custom[4] = -6;
  custom[60] = 6;
  cgBoard odd(custom);
  EXPECT_EQ(odd.squares, custom);
}

// A null move still takes a stack entry, so that one revert undoes one move, but it doesn't hand
// the turn to Black.
TEST(Board, NullMoveChangesNothingButTheStack) {
  cgBoard board;
  board.move(cgSimpleMove::Null());
  EXPECT_EQ(board.moves.size(), 1u);
  EXPECT_EQ(board.squares, cgBoard::defaultStartPosition);
  EXPECT_TRUE(board.whiteTurnToMove());
  board.revert();
  EXPECT_TRUE(board.moves.empty());
  EXPECT_TRUE(board.whiteTurnToMove());
  board.revert();  // empty stack: nothing
  EXPECT_EQ(board.squares, cgBoard::defaultStartPosition);
}

// With handiTurn at 2, White is to move at stack sizes 0 and 1, and Black's turn comes at size 2.
// Reverting goes back through the same sizes, so the turn follows from the stack and needs no
// separate undo.
TEST(Board, HandicapKeepsWhiteToMoveUntilTheStackReachesIt) {
  cgBoard board;
  board.handiTurn = 2;
  board.move(cgSimpleMove(Sq("e2"), Sq("e4")));
  EXPECT_TRUE(board.whiteTurnToMove());
  board.move(cgSimpleMove(Sq("d2"), Sq("d4")));
  EXPECT_FALSE(board.whiteTurnToMove());
  board.revert();
  EXPECT_TRUE(board.whiteTurnToMove());
  board.revert();
  EXPECT_TRUE(board.whiteTurnToMove());
  EXPECT_EQ(board.squares, cgBoard::defaultStartPosition);
}

// The expected code is White's; the test negates it for Black. No choice, or a pawn as the choice,
// ends up as a queen.
struct PromotionCase {
  std::optional<PieceType> type;
  int8_t expected;
};

TEST(Board, PromotionTakesTheChosenPieceAndRevertGivesThePawnBack) {
  const std::vector<PromotionCase> cases = {
      {PieceType::Knight, 3}, {PieceType::Rook, 2}, {PieceType::Bishop, 4},
      {std::nullopt, 5},      {PieceType::Queen, 5}, {PieceType::Pawn, 5},
  };
  for (const auto& c : cases) {
    cgBoard::Squares pos{};
    pos[Sq("b7")] = 1;
    pos[Sq("a8")] = -2;
    pos[Sq("e1")] = 6;
    pos[Sq("h8")] = -6;
    pos[Sq("h2")] = -1;
    cgBoard board(pos);
    // The returned reference is read before revert, which takes that move off the stack.
    const cgSimpleMove& played = board.move(cgSimpleMove(Sq("b7"), Sq("a8")), c.type);
    EXPECT_TRUE(played.queened);
    EXPECT_EQ(played.capturedType, -2);
    EXPECT_EQ(board.squares[Sq("a8")], c.expected);
    EXPECT_EQ(board.squares[Sq("b7")], 0);
    board.revert();
    EXPECT_EQ(board.squares, pos);
    // A Black pawn promotes to the negative code.
    board.move(cgSimpleMove(Sq("e1"), Sq("d1")));
    // The king move before this one only hands the turn to Black. The revert here undoes the
    // promotion alone and leaves the king on d1.
    board.move(cgSimpleMove(Sq("h2"), Sq("h1")), c.type);
    EXPECT_EQ(board.squares[Sq("h1")], -c.expected);
    board.revert();
    EXPECT_EQ(board.squares[Sq("h2")], -1);
    EXPECT_EQ(board.squares[Sq("h1")], 0);
  }
}

TEST(Board, ReusedMoveObjectDoesNotCarryAnOldPromotion) {
  cgBoard::Squares pos{};
  pos[Sq("a7")] = 1;
  pos[Sq("e1")] = 6;
  pos[Sq("e8")] = -6;
  cgBoard board(pos);
  const cgSimpleMove up(Sq("a7"), Sq("a8"));
  cgSimpleMove copy = board.move(up);
  EXPECT_TRUE(copy.queened);
  board.revert();
  board.squares[Sq("a7")] = 2;  // a rook now: same squares, no promotion
  // The copy still says queened from the first play. If move trusted that flag, revert would put a
  // pawn on a7 where the rook stood.
  board.move(copy);
  board.revert();
  EXPECT_EQ(board.squares[Sq("a7")], 2);
}

TEST(Board, EnPassantRevertPutsThePawnBackOnItsSquare) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 a7a6 e4e5 d7d5"));
  const auto before = board.squares;
  // The last argument names the square of the captured pawn, which is not the target square.
  // Revert has to refill d5 and leave d6 empty; treating it as a plain capture would put the pawn
  // on d6.
  const cgSimpleMove& played = board.move(cgEnPassantMove(Sq("e5"), Sq("d6"), 127, Sq("d5")));
  EXPECT_EQ(played.capturedType, -1);
  EXPECT_EQ(board.squares[Sq("d5")], 0);
  EXPECT_EQ(board.squares[Sq("d6")], 1);
  board.revert();
  EXPECT_EQ(board.squares, before);
  EXPECT_EQ(board.squares[Sq("d6")], 0);
}

TEST(Board, CastlingMovesBothPiecesAndCountsOnlyTheKing) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"));
  // Kept from before castling, so the difference shows only what the castling changed, and the
  // revert can be checked against the same number.
  const int before = board.Evaluate();
  board.move(cgCastlingMove::WhiteShort());
  EXPECT_EQ(board.squares[Sq("g1")], 6);
  EXPECT_EQ(board.squares[Sq("f1")], 2);
  EXPECT_EQ(board.squares[Sq("h1")], 0);
  EXPECT_EQ(board.squares[Sq("e1")], 0);
  EXPECT_TRUE(board.whiteHasCastled);
  EXPECT_EQ(board._whiteKingMoves, 1);
  // The rook's jump to f1 is not counted as a rook move. Both rights are gone through the king's
  // counter alone, so revert has just that one counter to take back.
  EXPECT_EQ(board._whiteHRookMoves, 0);
  EXPECT_FALSE(board.shortCastlingRights(true));
  EXPECT_FALSE(board.longCastlingRights(true));
  // +85 castled, -15 -22 rights, rook h1 (0) to f1 (7).
  EXPECT_EQ(board.Evaluate() - before, 85 - 15 - 22 + 7);
  board.revert();
  EXPECT_FALSE(board.whiteHasCastled);
  EXPECT_EQ(board._whiteKingMoves, 0);
  EXPECT_EQ(board.squares[Sq("e1")], 6);
  EXPECT_EQ(board.squares[Sq("h1")], 2);
  EXPECT_EQ(board.Evaluate(), before);
}

TEST(Board, BlackCastlingLongSetsTheBlackFlag) {
  cgBoard board;
  // The line clears b8, c8 and d8 and ends on a White move, which leaves Black to castle.
  ASSERT_TRUE(Play(board, "d2d4 d7d5 c2c4 b8c6 b1c3 c8f5 g1f3 d8d7 e2e3"));
  board.move(cgCastlingMove::BlackLong());
  EXPECT_EQ(board.squares[Sq("c8")], -6);
  EXPECT_EQ(board.squares[Sq("d8")], -2);
  EXPECT_TRUE(board.blackHasCastled);
  EXPECT_FALSE(board.whiteHasCastled);
  EXPECT_EQ(board._blackKingMoves, 1);
  board.revert();
  EXPECT_FALSE(board.blackHasCastled);
  EXPECT_EQ(board.squares[Sq("e8")], -6);
  EXPECT_EQ(board.squares[Sq("a8")], -2);
}

TEST(Board, RookLeavingItsCornerAndComingBackLosesTheRight) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "a2a4 a7a5 a1a3 b8c6 a3a1 c6b8"));
  // Only the departure from a1 counts. The way back starts on a3, so the counter is 1 although the
  // rook moved twice, and the right stays lost with the rook at home.
  EXPECT_EQ(board._whiteARookMoves, 1);
  EXPECT_FALSE(board.longCastlingRights(true));
  EXPECT_TRUE(board.shortCastlingRights(true));
  // Four of the six half-moves go back, as far as the one that took the rook off a1.
  for (int i = 0; i < 4; ++i) board.revert();
  EXPECT_EQ(board._whiteARookMoves, 0);
  EXPECT_TRUE(board.longCastlingRights(true));
}

TEST(Board, KingCounterDoesNotWrapInALongGame) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 e7e5"));
  // Even rounds step off the home square and odd rounds step back, so after 300 rounds both kings
  // are at home and only the counters can deny castling. An 8-bit counter would show 44 here.
  for (int i = 0; i < 300; ++i) {
    board.move(cgSimpleMove(i % 2 ? Sq("e2") : Sq("e1"), i % 2 ? Sq("e1") : Sq("e2")));
    board.move(cgSimpleMove(i % 2 ? Sq("e7") : Sq("e8"), i % 2 ? Sq("e8") : Sq("e7")));
  }
  EXPECT_EQ(board._whiteKingMoves, 300);
  EXPECT_FALSE(board.shortCastlingRights(true));
  EXPECT_FALSE(board.longCastlingRights(false));
}

// Game coordinates count files from a and ranks from White's side, both from 0, while board
// indexes start at a8. So e2 is (4, 1), and (7 - 1) * 8 + 4 gives 52.
TEST(Board, GameCoordinatesOfAMove) {
  cgSimpleMove m(Sq("b1"), Sq("c3"));
  int x = -1, y = -1;
  m.GetFromIndex(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  m.GetToIndex(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(cgGlobal::IndexOf(4, 1), 52);
  EXPECT_EQ(cgGlobal::MoveToString(m), "b1->c3");
  EXPECT_EQ(cgGlobal::MoveToString(cgSimpleMove::Null()), "");
  EXPECT_EQ(cgGlobal::SquareNames[0], "a8");
  EXPECT_EQ(cgGlobal::SquareNames[63], "h1");
  // The name table has one entry past the board; the text is compared letter by letter, spelling
  // included.
  EXPECT_EQ(cgGlobal::SquareNames[64], "Out ouf bounds");
}

}  // namespace
