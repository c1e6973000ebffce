// rules::Position against published perft counts, Stockfish's own perft, and the cases of the
// rules that are easy to get wrong (en passant pins, castling through check, promotions, the
// game setup's uneven starts, the draw rules).
#include "rules/position.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "engine/stockfish.h"

namespace {

using rules::Move;
using rules::Position;

Position Fen(const char* fen) {
  const std::optional<Position> p = Position::FromFen(fen);
  EXPECT_TRUE(p.has_value()) << fen;
  return p.value_or(Position::Start());
}

Position After(Position p, const std::string& uciMoves) {
  size_t i = 0;
  while (i < uciMoves.size()) {
    const size_t end = std::min(uciMoves.find(' ', i), uciMoves.size());
    const rules::ReadMove r = p.ReadUci(std::string_view(uciMoves).substr(i, end - i));
    EXPECT_TRUE(r.move) << uciMoves.substr(i, end - i) << " in " << p.Fen();
    if (!r.move) return p;
    p.PlayInPlace(*r.move);
    i = end + 1;
  }
  return p;
}

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Counts published with the positions (chessprogramming.org "Perft Results").
TEST(PositionTest, PerftMatchesThePublishedCounts) {
  const PerftCase cases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"rook endgame, en passant pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
      {"promotions and castling", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
      {"castling rights lost by capture", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
      {"symmetric middle game", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
  };
  for (const PerftCase& c : cases) EXPECT_EQ(Fen(c.fen).Perft(c.depth), c.nodes) << c.name;
}

// Per-move counts against Stockfish after move sequences that reach the tricky rules.
TEST(PositionTest, PerftAgreesWithStockfishMoveByMove) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << "no " << enginetest::kStockfish;
  const char* lines[] = {
      "",
      "e2e4 d7d5 e4e5 f7f5",                           // en passant on f6
      "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5",       // both sides may castle
      "d2d4 e7e5 d4e5 d8h4 g1f3 h4f2",                 // check, king without castling
      "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6",       // a promotion that takes or not
      "e2e4 d7d5 e4d5 e8d7 d1g4 d7d6 g4d4",           // a king walks into the open
  };
  for (const char* moves : lines) {
    const Position p = After(Position::Start(), moves);
    const auto stockfish = enginetest::StockfishPerft(moves, 3);
    std::map<std::string, long> ours;
    for (Move m : p.LegalMoves()) ours[p.Uci(m)] = static_cast<long>(p.Play(m).Perft(2));
    EXPECT_EQ(ours, stockfish) << moves;
  }
}

TEST(PositionTest, EnPassantPinsAndCastlingThroughCheck) {
  struct Case {
    const char* fen;
    const char* uci;
    bool legal;
  };
  const Case cases[] = {
      // The capture would open the rank to the rook.
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", false},
      {"8/8/8/K2pP3/8/8/8/7k w - d6 0 1", "e5d6", true},
      // A diagonal pin of the capturing pawn.
      {"7K/8/8/3pP3/8/8/8/b6k w - d6 0 1", "e5d6", false},
      // Taking the pawn that gave check.
      {"8/8/8/3pP3/4K3/8/8/7k w - d6 0 1", "e5d6", true},
      // Castling: not out of check, not through or onto an attacked square; b1 may be attacked.
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1g1", false},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", false},
      {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1g1", false},
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", "e1c1", true},
      {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", "e1c1", false},
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", false},
      {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "e1c1", false},
      // Promotion needs its letter.
      {"8/P7/8/8/8/8/8/K1k5 w - - 0 1", "a7a8n", true},
  };
  for (const Case& c : cases) {
    const Position p = Fen(c.fen);
    EXPECT_EQ(p.ReadUci(c.uci).move.has_value(), c.legal) << c.fen << " " << c.uci;
  }
  EXPECT_EQ(Fen("8/P7/8/8/8/8/8/K1k5 w - - 0 1").ReadUci("a7a8").error, rules::ReadError::NeedsPromotion);
}

TEST(PositionTest, FenRoundTripsAndRefusesWhatIsNoPosition) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
                          "8/8/8/8/8/8/8/K1k5 b - - 99 120"})
    EXPECT_EQ(Fen(fen).Fen(), fen);
  EXPECT_EQ(Position::FromFen("8/8/8/8/8/8/8/K1k5 w - -")->Fen(), "8/8/8/8/8/8/8/K1k5 w - - 0 1");
  for (const char* bad : {"", "8/8/8/8/8/8/8/8 w - - 0 1",            // no kings
                          "8/8/8/8/8/8/8/KKk5 w - - 0 1",             // two white kings
                          "QQQQQQQQ/QQ6/8/8/8/8/8/K1k5 w - - 0 1",    // more than promotions give
                          "8/8/8/8/8/8/8/K1k5 w - - 0 1 extra",
                          "P7/8/8/8/8/8/8/K1k5 w - - 0 1",            // a pawn on the last rank
                          "8/8/8/8/8/8/8/K1k4R w - - 0 1",            // the side not to move in check
                          "8/8/8/8/8/8/8/K1k5 w KQ - 0 1",            // rights without king and rooks
                          "8/8/8/8/8/8/8/K1k5 w - e6 0 1",            // en passant without a pawn
                          "8/8/8/8/8/8/8/K1k5 x - - 0 1", "9/8/8/8/8/8/8/K1k5 w - - 0 1",
                          "8/8/8/8/8/8/8/K1k5 w - - a 1"})
    EXPECT_FALSE(Position::FromFen(bad).has_value()) << bad;
}

TEST(PositionTest, SanWritesAndReadsWhatPlayersWrite) {
  const Position p = After(Position::Start(), "e2e4 d7d5 e4e5 f7f5 g1f3 b8c6 b1c3 g8f6");
  struct Case {
    const char* uci;
    const char* san;
  };
  for (const Case& c : {Case{"e5f6", "exf6"}, Case{"c3d5", "Nxd5"}, Case{"d1e2", "Qe2"}}) {
    const rules::ReadMove m = p.ReadUci(c.uci);
    ASSERT_TRUE(m.move) << c.uci;
    EXPECT_EQ(p.San(*m.move), c.san);
    EXPECT_EQ(p.ReadSan(c.san).move, m.move) << c.san;
  }
  for (const char* lenient : {"exf6e.p.", "e5xf6", "Nc3-d5", "Nc3xd5!?", "ed6"})
    EXPECT_EQ(p.ReadSan(lenient).error == rules::ReadError::None, std::string(lenient) != "ed6") << lenient;
  // Three knights reach d4: the file, the rank, or both tell them apart.
  const Position knights = Fen("4k3/8/8/1N6/8/1N3N2/8/4K3 w - - 0 1");
  for (const Case& c : {Case{"b3d4", "Nb3d4"}, Case{"f3d4", "Nfd4"}, Case{"b5d4", "N5d4"}}) {
    const rules::ReadMove m = knights.ReadUci(c.uci);
    ASSERT_TRUE(m.move) << c.uci;
    EXPECT_EQ(knights.San(*m.move), c.san);
    EXPECT_EQ(knights.ReadSan(c.san).move, m.move) << c.san;
  }
  EXPECT_EQ(knights.ReadSan("Nd4").error, rules::ReadError::Ambiguous);
  EXPECT_EQ(knights.ReadSan("Nd4").candidates.size(), 3u);
  EXPECT_EQ(knights.ReadSan("Nbd4").error, rules::ReadError::Ambiguous);
  EXPECT_EQ(p.ReadSan("zz").error, rules::ReadError::Malformed);
  const Position mate = After(Position::Start(), "f2f3 e7e5 g2g4");
  EXPECT_EQ(mate.San(*mate.ReadUci("d8h4").move), "Qh4#");
  const Position castle = Fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(castle.San(*castle.ReadSan("0-0-0").move), "O-O-O");
  EXPECT_EQ(castle.ReadSan("Kg1").move, castle.ReadSan("O-O").move);
  const Position promote = Fen("1n6/P7/8/8/8/8/8/K1k5 w - - 0 1");
  EXPECT_EQ(promote.San(*promote.ReadSan("axb8N").move), "axb8=N");
  EXPECT_EQ(promote.ReadSan("a8").error, rules::ReadError::NeedsPromotion);
}

TEST(PositionTest, GameEnds) {
  EXPECT_EQ(After(Position::Start(), "f2f3 e7e5 g2g4 d8h4").GetStatus(), rules::Status::Checkmate);
  EXPECT_EQ(Fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").GetStatus(), rules::Status::Stalemate);
  struct Material {
    const char* fen;
    bool insufficient;
  };
  for (const Material& m : {Material{"8/8/8/8/8/8/8/K1k5 w - - 0 1", true}, Material{"8/8/8/8/8/8/8/KNk5 w - - 0 1", true},
                            Material{"8/8/8/8/8/8/8/KBk5 w - - 0 1", true},
                            Material{"8/8/8/8/8/8/2b5/KBk5 w - - 0 1", true},   // bishops on one colour
                            Material{"8/8/8/8/8/8/1b6/KBk5 w - - 0 1", false},  // on both colours
                            Material{"8/8/8/8/8/8/2n5/KBk5 w - - 0 1", false},  // bishop against knight
                            Material{"8/8/8/8/8/8/8/KNNk4 w - - 0 1", false},   // two knights
                            Material{"8/8/8/8/8/8/P7/K1k5 w - - 0 1", false}})
    EXPECT_EQ(Fen(m.fen).InsufficientMaterial(), m.insufficient) << m.fen;
  EXPECT_EQ(Fen("8/8/8/8/8/8/R7/K6k w - - 99 80").GetStatus(), rules::Status::Ongoing);
  EXPECT_EQ(Fen("8/8/8/8/8/8/R7/K6k w - - 100 80").GetStatus(), rules::Status::FiftyMoves);

  // The knights out and back twice: the start stands for the third time.
  rules::History h;
  for (const char* uci : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) {
    ASSERT_TRUE(h.Play(*h.Current().ReadUci(uci).move));
    EXPECT_EQ(h.GetStatus(), rules::Status::Ongoing) << uci;
  }
  ASSERT_TRUE(h.Play(*h.Current().ReadUci("f6g8").move));
  EXPECT_EQ(h.Occurrences(), 3);
  EXPECT_EQ(h.GetStatus(), rules::Status::Repetition);
  EXPECT_TRUE(h.Undo());
  EXPECT_EQ(h.GetStatus(), rules::Status::Ongoing);
  EXPECT_FALSE(h.Play(Move(0, 63)));
  // A king that stepped out and back has lost its rights: not the same position.
  rules::History k(After(Position::Start(), "e2e4 e7e5"));
  for (const char* uci : {"e1e2", "e8e7", "e2e1", "e7e8", "e1e2", "e8e7", "e2e1", "e7e8"})
    ASSERT_TRUE(k.Play(*k.Current().ReadUci(uci).move));
  EXPECT_EQ(k.Occurrences(), 2);
}

TEST(PositionTest, OddsAndHandicapStarts) {
  EXPECT_EQ(Position::Odds(7).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/4K3 w kq - 0 1");
  EXPECT_EQ(Position::Odds(1).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R w KQkq - 0 1");
  EXPECT_EQ(Position::Odds(2).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBN1 w kq - 0 1");
  EXPECT_EQ(Position::Odds(5).Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NB1KBN1 w kq - 0 1");
  EXPECT_EQ(Position::Odds(0), Position::Start());
  EXPECT_EQ(Position::Setup(3, 2), Position::Odds(3));

  // White moves three times: Black's two skipped turns count in the move number, and nothing
  // is taken while White moves again.
  Position p = Position::Handicap(2);
  EXPECT_EQ(p.ExtraWhiteMoves(), 3);
  p = After(p, "e2e4");
  EXPECT_EQ(p.Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  EXPECT_EQ(p.San(*p.ReadUci("d1h5").move), "Qh5");
  p = After(p, "d1h5");
  EXPECT_FALSE(p.ReadUci("h5f7").move) << "a capture during the extra moves";
  EXPECT_FALSE(p.ReadUci("h5h7").move);
  p = After(p, "g1f3");
  EXPECT_FALSE(p.WhiteToMove());
  EXPECT_EQ(p.ExtraWhiteMoves(), 0);
  EXPECT_EQ(p.FullmoveNumber(), 3);
  EXPECT_FALSE(After(Position::Handicap(2), "g1f3 f3g5").ReadUci("g5f7").move);
  // The knight's check on the third move counts.
  const Position check = After(Position::Handicap(2), "b1c3 c3e4");
  EXPECT_EQ(check.San(*check.ReadUci("e4f6").move), "Nf6+");
  EXPECT_TRUE(After(check, "e4f6").InCheck());
  Position two = After(Position::Handicap(1), "e2e4 d2d4");
  EXPECT_FALSE(two.WhiteToMove());
  EXPECT_EQ(two.Fen(), "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2");
}

TEST(PositionTest, RandomGamesKeepTheKeyAndTheBoardsInStep) {
  std::mt19937 rng(20270103);
  for (int game = 0; game < 40; ++game) {
    Position p = Position::Setup(game % 8, game % 3);
    for (int ply = 0; ply < 300 && p.HasLegalMove(); ++ply) {
      const rules::MoveList moves = p.LegalMoves();
      const Move m = moves[std::uniform_int_distribution<int>(0, moves.Size() - 1)(rng)];
      EXPECT_EQ(p.ReadSan(p.San(m)).move, m) << p.Fen() << " " << p.San(m);
      EXPECT_EQ(p.ReadUci(p.Uci(m)).move, m);
      p.PlayInPlace(m);
      // The incremental key is the key built from scratch.
      if (p.ExtraWhiteMoves() == 0) {
        const std::optional<Position> again = Position::FromFen(p.Fen());
        ASSERT_TRUE(again) << p.Fen();
        EXPECT_EQ(again->Key(), p.Key()) << p.Fen();
        EXPECT_EQ(again->Fen(), p.Fen());
      }
    }
  }
}

}  // namespace
