#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cg_board.h"
#include "engine/cg_notation.h"
#include "play.h"
#include "stockfish.h"

namespace {
using enginetest::Play;
using enginetest::Sq;

bool Promotes(const cgBoard& b, const cgSimpleMove& m) {
  return (b.squares[m.from] == 1 && m.to < 8) || (b.squares[m.from] == -1 && m.to > 55);
}

// Perft over the strict list; a promotion counts once per piece the pawn may become.
long Perft(cgBoard& b, int depth) {
  if (depth == 0) return 1;
  const cgMoveList list = b.findStrictLegalMoves(b.whiteTurnToMove());
  long n = 0;
  for (const auto& m : list) {
    if (Promotes(b, m)) {
      for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
        b.move(m, t);
        n += Perft(b, depth - 1);
        b.revert();
      }
    } else {
      b.move(m);
      n += Perft(b, depth - 1);
      b.revert();
    }
  }
  return n;
}

std::map<std::string, long> EnginePerft(cgBoard& b, int depth) {
  std::map<std::string, long> out;
  const cgMoveList list = b.findStrictLegalMoves(b.whiteTurnToMove());
  for (const auto& m : list) {
    const bool promo = Promotes(b, m);
    for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
      const std::string name = cgNotation::ToLongAlgebraic(b, m, t);
      b.move(m, t);
      out[name] = Perft(b, depth - 1);
      b.revert();
      if (!promo) break;
    }
  }
  return out;
}

std::set<std::string> Names(const cgBoard& b, const cgMoveList& list) {
  std::set<std::string> out;
  for (const auto& m : list) out.insert(cgNotation::ToLongAlgebraic(b, m));
  return out;
}

struct PerftCase {
  const char* name;
  const char* moves;
  int depth;
};

// Positions reached by play, each aimed at a rule the generator must get right.
const std::vector<PerftCase> kPerftCases = {
    {"start", "", 3},
    {"short castling through an attacked f1", "e2e4 b7b6 f1c4 c8a6 c4b3 b8c6 g1f3 g8f6", 3},
    {"castling out of check", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 d2d3 c5b4", 3},
    {"long castling with b1 attacked", "d2d4 g8f6 c1f4 e7e6 b1c3 f8b4 d1d2 b4a3 e2e3 a3b2 a2a3 b2a1", 2},
    {"en passant that would open the king's rank", "e2e4 c7c6 e4e5 d8a5 e1e2 b7b6 e2f3 a7a6 f3g4 h7h6 g4h5 f7f5", 3},
    {"en passant evading a pawn check", "e2e4 d7d5 e4e5 d5d4 e1e2 d4d3 e2e3 f7f5", 3},
    {"promotion with and without capture", "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6", 3},
    {"knight pinned to its king", "e2e4 e7e5 g1f3 b8c6 f1b5 d7d6 d2d4", 3},
    {"rook pinned on the file", "e2e4 d7d5 e4d5 d8d5 b1c3 d5e5 g1e2 e5e2 d1e2 e8d8 e2e7", 3},
    {"kiwipete-like middlegame", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c2c3 d7d6 e1g1 e8g8 b1d2 a7a6", 3},
    {"queen check along a diagonal", "f2f3 e7e5 g2g4", 3},
    {"black castles both ways", "e2e4 e7e5 d2d4 d7d5 g1f3 b8c6 b1c3 c8e6 f1b5 d8d7 c1g5 f8d6 d1e2 g8e7", 3},
};

class StockfishPerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(StockfishPerft, StrictMovesMatchStockfish) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << "stockfish is not installed at " << enginetest::kStockfish;
  const auto& c = GetParam();
  cgBoard board;
  ASSERT_TRUE(Play(board, c.moves));
  const auto before = board.squares;
  const auto expected = enginetest::StockfishPerft(c.moves, c.depth);
  ASSERT_FALSE(expected.empty()) << "stockfish gave no moves";
  EXPECT_EQ(EnginePerft(board, c.depth), expected) << c.name;
  EXPECT_EQ(board.squares, before);
}

INSTANTIATE_TEST_SUITE_P(Positions, StockfishPerft, ::testing::ValuesIn(kPerftCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A board from the placement part of a FEN (its rows run a8..h1, the engine's square order).
cgBoard::Squares FromFen(std::string_view placement) {
  cgBoard::Squares squares{};
  size_t at = 0;
  for (char c : placement) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8') {
      at += static_cast<size_t>(c - '0');
      continue;
    }
    const size_t kind = std::string_view("PRNBQK").find(static_cast<char>(std::toupper(c)));
    squares[at++] = static_cast<int8_t>((kind + 1) * (std::isupper(c) ? 1 : -1));
  }
  return squares;
}

// One side's list holds at most what its pieces' move sets name; the widest sets of the most
// pieces a side can have (nine queens after eight promotions) and two castlings fit the capacity.
TEST(LegalMoves, NoListOutgrowsItsCapacity) {
  const cgMoveSetTable& table = cgBoard::allHypotheticalMoves();
  const auto widest = [&](int piece) {
    size_t most = 0;
    for (int sq = 0; sq < 64; ++sq) {
      const auto entries = table.For(piece, sq).Moves();
      most = std::max(most, static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](int8_t e) { return e >= 0; })));
    }
    return most;
  };
  const size_t most = 9 * widest(5) + 2 * widest(2) + 2 * widest(4) + 2 * widest(3) + widest(6) + 2;
  EXPECT_EQ(most, 323u);
  EXPECT_LE(most, cgMoveList::capacity);
  // The position with the most legal moves known: 218 for White, whose entries also fill
  // Black's enemy list.
  cgBoard board(FromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1"));
  EXPECT_EQ(board.findStrictLegalMoves(true).size(), 218u);
  EXPECT_FALSE(board.findLegalMoves(false).empty());
}

TEST(LegalMoves, StartPositionListIsOrderedByPositionalValue) {
  cgBoard board;
  const cgMoveList list = board.findStrictLegalMoves(true);
  ASSERT_EQ(list.size(), 20u);
  const std::map<std::string, int> values = {
      {"e2e4", 22}, {"b1c3", 20}, {"g1f3", 20}, {"c2c3", 15}, {"c2c4", 15}, {"d2d3", 15}, {"d2d4", 15},
      {"e2e3", 15}, {"f2f3", 15}, {"f2f4", 12}, {"g2g4", 7},  {"a2a3", 5},  {"b2b3", 5},  {"g2g3", 5},
      {"h2h3", 5},  {"b1a3", 5},  {"g1h3", 5},  {"a2a4", 0},  {"b2b4", 0},  {"h2h4", 0},
  };
  EXPECT_EQ(cgNotation::ToLongAlgebraic(board, list.front()), "e2e4");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto name = cgNotation::ToLongAlgebraic(board, list[i]);
    ASSERT_TRUE(values.count(name)) << name;
    EXPECT_EQ(list[i].positionalVal, values.at(name)) << name;
    if (i > 0) {
      EXPECT_GE(list[i - 1].positionalVal, list[i].positionalVal);
    }
  }
}

TEST(LegalMoves, EnPassantFieldsAfterADoubleStep) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4"));
  const cgMoveList black = board.findLegalMoves(false);
  EXPECT_EQ(board._enPassantSquare, 44);
  EXPECT_EQ(board._enPassantCapturesOn, 36);
  for (const auto& m : black) EXPECT_FALSE(m.IsEnPassant());

  ASSERT_TRUE(Play(board, "a7a6 e4e5 d7d5"));
  const cgMoveList white = board.findLegalMoves(true);
  const auto ep = std::find_if(white.begin(), white.end(), [](const auto& m) { return m.IsEnPassant(); });
  ASSERT_NE(ep, white.end());
  EXPECT_EQ(ep->from, Sq("e5"));
  EXPECT_EQ(ep->to, Sq("d6"));
  EXPECT_EQ(ep->attackingSquare, 27);
  EXPECT_EQ(ep->positionalVal, 127);
}

TEST(LegalMoves, EnPassantOpeningTheKingsRankIsOnlyDroppedFromTheStrictList) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 c7c6 e4e5 d8a5 e1e2 b7b6 e2f3 a7a6 f3g4 h7h6 g4h5 f7f5"));
  EXPECT_EQ(Names(board, board.findLegalMoves(true)).count("e5f6"), 1u);
  EXPECT_EQ(Names(board, board.findStrictLegalMoves(true)).count("e5f6"), 0u);
  // The same capture with the queen gone is fine.
  board.squares[Sq("a5")] = 0;
  EXPECT_EQ(Names(board, board.findStrictLegalMoves(true)).count("e5f6"), 1u);
}

TEST(LegalMoves, KingNeverStepsIntoAnAttackThatTheGeneratorFilters) {
  // The knight on g7 is pinned to its king by the bishop, yet it still guards f5 and h5.
  cgBoard::Squares pos{};
  pos[Sq("f4")] = 6;
  pos[Sq("a1")] = 4;
  pos[Sq("g7")] = -3;
  pos[Sq("h8")] = -6;
  cgBoard pinned(pos);
  const auto pinnedMoves = Names(pinned, pinned.findStrictLegalMoves(true));
  EXPECT_EQ(pinnedMoves.count("f4f5"), 0u);
  EXPECT_EQ(pinnedMoves.count("f4e5"), 1u);

  // A rook checking along the rank: stepping back along that rank stays in check, even when the
  // rook is pinned against its own king by the queen.
  cgBoard::Squares line{};
  line[Sq("d4")] = 6;
  line[Sq("a4")] = -2;
  line[Sq("a8")] = -6;
  line[Sq("a1")] = 5;
  cgBoard rank(line);
  const auto rankMoves = Names(rank, rank.findStrictLegalMoves(true));
  EXPECT_EQ(rankMoves.count("d4e4"), 0u);
  EXPECT_EQ(rankMoves.count("d4c4"), 0u);
  EXPECT_EQ(rankMoves.count("d4d5"), 1u);
}

TEST(LegalMoves, MatedAndStalematedSidesHaveOnlyTheNullMove) {
  // Fool's mate: the king's step along the queen's line is left to verifyLegality.
  cgBoard mated;
  ASSERT_TRUE(Play(mated, "f2f3 e7e5 g2g4 d8h4"));
  const cgMoveList loose = mated.findLegalMoves(true);
  EXPECT_TRUE(mated.isChecked(true));
  EXPECT_FALSE(mated.isChecked(false));
  EXPECT_TRUE(mated.findStrictLegalMoves(true).empty());
  for (const auto& m : loose)
    if (!m.IsNull()) {
      EXPECT_FALSE(mated.verifyLegality(m)) << cgNotation::ToLongAlgebraic(mated, m);
    }

  // The shortest known stalemate (Sam Loyd): Black to move, no legal move, not in check.
  cgBoard stale;
  ASSERT_TRUE(Play(stale, "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6"));
  const cgMoveList none = stale.findLegalMoves(false);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none.front().IsNull());
  EXPECT_TRUE(stale.findStrictLegalMoves(false).empty());
  EXPECT_FALSE(stale.isChecked(false));
  EXPECT_FALSE(stale.verifyLegality(none.front()));
}

TEST(LegalMoves, PinnedKnightHasNoMovesPinnedRookKeepsItsFile) {
  cgBoard::Squares pos{};
  pos[Sq("e1")] = 6;
  pos[Sq("e3")] = 3;
  pos[Sq("e8")] = -2;
  pos[Sq("a8")] = -6;
  cgBoard board(pos);
  for (const auto& m : board.findLegalMoves(true)) EXPECT_NE(m.from, Sq("e3"));
  board.squares[Sq("e3")] = 2;
  std::set<uint8_t> rookTargets;
  for (const auto& m : board.findLegalMoves(true))
    if (m.from == Sq("e3")) rookTargets.insert(m.to);
  EXPECT_EQ(rookTargets, (std::set<uint8_t>{Sq("e2"), Sq("e4"), Sq("e5"), Sq("e6"), Sq("e7"), Sq("e8")}));
  // Another piece between the attacker and the pinned piece: no pin.
  board.squares[Sq("e6")] = -1;
  int sideways = 0;
  for (const auto& m : board.findLegalMoves(true))
    if (m.from == Sq("e3") && cgGlobal::FileOf(m.to) != 4) ++sideways;
  EXPECT_EQ(sideways, 7);
}

TEST(LegalMoves, ChecksLeaveOnlyTheirAnswers) {
  // Knight check: besides king moves only captures of the knight.
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 b8c6 d2d4 c6b4 g1f3 b4c2"));
  for (const auto& m : board.findStrictLegalMoves(true))
    if (board.squares[m.from] != 6) {
      EXPECT_EQ(m.to, Sq("c2")) << cgNotation::ToLongAlgebraic(board, m);
    }
  // Double check (the knight's step uncovers the rook): king moves only, Bxf6 is no answer.
  cgBoard::Squares pos{};
  pos[Sq("a1")] = 6;
  pos[Sq("e1")] = 2;
  pos[Sq("e4")] = 3;
  pos[Sq("e8")] = -6;
  pos[Sq("g7")] = -4;
  cgBoard dbl(pos);
  dbl.move(cgSimpleMove(Sq("e4"), Sq("f6")));
  const cgMoveList answers = dbl.findLegalMoves(false);
  ASSERT_FALSE(answers.empty());
  for (const auto& m : answers) EXPECT_TRUE(m.IsNull() || dbl.squares[m.from] == -6);
  dbl.squares[Sq("e1")] = 0;  // single check by the knight: now the bishop may take it
  EXPECT_EQ(Names(dbl, dbl.findLegalMoves(false)).count("g7f6"), 1u);
}

TEST(LegalMoves, NoCaptureDuringTheHandicapOpening) {
  cgBoard board;
  board.handiTurn = 2;
  board.squares[Sq("d3")] = -3;  // a knight en prise to two pawns
  board.move(cgSimpleMove(Sq("g1"), Sq("f3")));
  for (bool white : {true, false})
    for (const auto& m : board.findLegalMoves(white))
      if (!m.IsNull()) {
        EXPECT_EQ(board.squares[m.to], 0) << cgNotation::ToLongAlgebraic(board, m);
      }
  board.move(cgSimpleMove(Sq("b1"), Sq("c3")));
  bool capture = false;
  for (const auto& m : board.findLegalMoves(false)) capture |= board.squares[m.to] != 0;
  EXPECT_TRUE(capture);
}

TEST(LegalMoves, RayOperations) {
  const cgMoveSet& rook = cgBoard::_findMoveSetFor(2, Sq("a1"));
  EXPECT_EQ(cgBoard::_getFullRayFor(rook, Sq("a5")), (std::vector<uint8_t>{48, 40, 32, 24, 16, 8, 0}));
  EXPECT_EQ(cgBoard::_getRayIn(rook, Sq("d1")), (std::vector<uint8_t>{57, 58}));
  EXPECT_TRUE(cgBoard::_getRayIn(rook, Sq("b2")).empty());
  EXPECT_TRUE(cgBoard::_getFullRayFor(cgBoard::_findMoveSetFor(3, 36), 19).empty());
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 f7f6 d2d4 g7g5 d1h5"));
  EXPECT_EQ(board._getBlockAttackSquares(cgSimpleMove(Sq("h5"), Sq("e8"))),
            (std::vector<uint8_t>{Sq("h5"), Sq("g6"), Sq("f7")}));
  EXPECT_EQ(board._getBlockAttackSquares(cgSimpleMove(Sq("g1"), Sq("f3"))), (std::vector<uint8_t>{Sq("g1")}));
}

TEST(LegalMoves, GenerationLeavesTheBoardAsItWas) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"));
  const auto squares = board.squares;
  const auto stack = board.moves.size();
  board.findStrictLegalMoves(true);
  board.isChecked(false);
  EXPECT_EQ(board.squares, squares);
  EXPECT_EQ(board.moves.size(), stack);
  EXPECT_TRUE(board.whiteTurnToMove());
  EXPECT_EQ(board._whiteKingMoves, 0);
}

TEST(LegalMoves, CastlingNeedsTheRookOnItsCorner) {
  cgBoard board;
  ASSERT_TRUE(Play(board, "g1f3 g8f6 g2g3 g7g6 f1g2 f8g7"));
  EXPECT_EQ(Names(board, board.findLegalMoves(true)).count("e1g1"), 1u);
  board.squares[Sq("h1")] = 0;  // taken on its corner without moving
  EXPECT_EQ(Names(board, board.findLegalMoves(true)).count("e1g1"), 0u);
  EXPECT_TRUE(board.shortCastlingRights(true));
}

}  // namespace
