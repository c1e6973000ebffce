// Three rule sets that must agree: rules::Position (the rules of chess for everything but the game
// screen), the game controller's own move rules, and the engine's generation. Perft to depth 4 over
// positions where rules go wrong, checked against Stockfish too, and every move and every end of
// random games played on the controller.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "engine/cg_notation.h"
#include "engine/stockfish.h"
#include "game/game_notation.h"
#include "game/rule_moves.h"
#include "game_fixture.h"
#include "records/save_data.h"
#include "rules/position.h"

namespace {

bool Promotes(const cgBoard& b, const cgSimpleMove& m) {
  return (b.squares[m.from] == 1 && m.to < 8) || (b.squares[m.from] == -1 && m.to > 55);
}

// The engine's strict list; a promotion counts once per piece the pawn may become.
uint64_t EnginePerft(cgBoard& b, int depth) {
  if (depth == 0) return 1;
  uint64_t n = 0;
  for (const auto& m : b.findStrictLegalMoves(b.whiteTurnToMove())) {
    for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
      b.move(m, t);
      n += EnginePerft(b, depth - 1);
      b.revert();
      if (!Promotes(b, m)) break;
    }
  }
  return n;
}

std::set<std::string> EngineMoves(cgBoard& b) {
  std::set<std::string> out;
  for (const auto& m : b.findStrictLegalMoves(b.whiteTurnToMove())) {
    for (PieceType t : {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight}) {
      out.insert(cgNotation::ToLongAlgebraic(b, m, t));
      if (!Promotes(b, m)) break;
    }
  }
  return out;
}

std::set<std::string> PositionMoves(const rules::Position& p) {
  std::set<std::string> out;
  for (rules::Move m : p.LegalMoves()) out.insert(p.Uci(m));
  return out;
}

std::set<std::string> ControllerMoves(PieceManager& pm) {
  std::set<std::string> out;
  for (const RuleMove& m : LegalRuleMoves(pm)) out.insert(m.Uci());
  return out;
}

struct Tricky {
  const char* name;
  const char* fen;  // empty: the game's own start with `drop` / `handicap`
  int drop = 0, handicap = 0;
};

const Tricky kTricky[] = {
    // Castling: through an attacked square, into one, out of check, with b1/b8 attacked.
    {"CastlingThroughCheck", "4k3/8/8/8/8/8/6b1/R3K2R w KQ - 0 1"},
    {"CastlingWithARookAttacked", "r3k2r/8/8/8/8/8/1B6/4K3 b kq - 0 1"},
    {"CastlingOutOfCheck", "r3k2r/8/8/8/4Q3/8/8/4K3 b kq - 0 1"},
    // En passant: the rank pin, the capture that answers a check, a diagonal pin.
    {"EnPassantRankPin", "8/8/8/KPp4r/8/8/8/7k w - c6 0 2"},
    {"EnPassantTakesTheChecker", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"},
    {"EnPassantDiagonalPin", "7K/8/8/3pP3/8/8/8/b6k w - d6 0 1"},
    {"EnPassantEndgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    // Promotions, by push and by capture, for both sides.
    {"Promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"},
    // Checks by every piece, pins on both lines.
    {"PinsAndChecks", "4k3/8/2n5/1B6/8/4r3/2N1P3/1q2K2R w K - 0 1"},
    // The game's uneven starts.
    {"OddsQueenRooks", "", 5, 0},
    {"OddsAllButPawns", "", 7, 0},
    {"HandicapTwo", "", 0, 1},
};

void PrintTo(const Tricky& c, std::ostream* out) { *out << c.name; }

class RulesAgreementTest : public GameTest, public testing::WithParamInterface<Tricky> {
 protected:
  // The controller on the case's position; the Position of it.
  rules::Position Setup(const Tricky& c) {
    SaveData::SetDrop(c.drop);
    SaveData::SetHandicap(c.handicap);
    Open();
    if (!*c.fen) return rules::Position::Setup(c.drop, c.handicap);
    const std::optional<rules::Position> p = rules::Position::FromFen(c.fen);
    EXPECT_TRUE(p) << c.fen;
    EXPECT_TRUE(SetUpPosition(*pm, *p)) << c.fen;
    return *p;
  }
};

TEST_P(RulesAgreementTest, PerftToDepthFour) {
  const Tricky& c = GetParam();
  const rules::Position p = Setup(c);
  ASSERT_EQ(ControllerMoves(*pm), PositionMoves(p));
  ASSERT_EQ(EngineMoves(*pm->abstractBoard), PositionMoves(p));
  // The controller's position as the rules read it (its move number starts at 1: no record yet).
  const std::string fen = p.Fen();
  EXPECT_EQ(PositionOf(*pm).Fen().substr(0, fen.rfind(' ')), fen.substr(0, fen.rfind(' ')));
  const int depth = c.handicap ? 3 : 4;  // White's three moves in a row and Black's first
  const uint64_t expected = p.Perft(depth);
  EXPECT_EQ(Perft(*pm, depth), expected) << "the controller's rules";
  EXPECT_EQ(EnginePerft(*pm->abstractBoard, depth), expected) << "the engine's generation";
}

INSTANTIATE_TEST_SUITE_P(Positions, RulesAgreementTest, testing::ValuesIn(kTricky),
                         [](const testing::TestParamInfo<Tricky>& i) { return std::string(i.param.name); });

// The positions of standard chess among them (not the handicap start), move by move against a
// program nobody here wrote.
TEST(RulesAgreementStockfish, PerftMoveByMove) {
  if (!enginetest::HaveStockfish()) GTEST_SKIP() << "no " << enginetest::kStockfish;
  for (const Tricky& c : kTricky) {
    if (c.handicap) continue;
    const rules::Position p = c.fen[0] ? *rules::Position::FromFen(c.fen) : rules::Position::Odds(c.drop);
    std::map<std::string, long> ours;
    for (rules::Move m : p.LegalMoves()) ours[p.Uci(m)] = static_cast<long>(p.Play(m).Perft(3));
    EXPECT_EQ(ours, enginetest::StockfishPerft("", 4, p.Fen())) << c.name;
  }
}

// Random games on the controller, its moves touched in: at every ply the three agree on the legal
// moves, and at every end the game's reason is what the position shows. Four runs of 60 games,
// each from its own seed, so that a test run can take them side by side.
class RandomGamesAgreementTest : public GameTest, public testing::WithParamInterface<int> {};

TEST_P(RandomGamesAgreementTest, EveryMoveAndEveryEnd) {
  std::mt19937 rng(20270103 + GetParam());
  std::map<int, int> ends;
  constexpr int kGames = 60;
  for (int game = GetParam() * kGames; game < (GetParam() + 1) * kGames; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    const int drop = game % 5 == 1 ? game % 8 : 0, handicap = game % 7 == 3 ? 1 + game % 2 : 0;
    SaveData::SetDrop(drop);
    SaveData::SetHandicap(drop ? 0 : handicap);
    Open();
    rules::History line(rules::Position::Setup(drop, drop ? 0 : handicap));
    while (!pm->gameSet && pm->nante < 400) {
      const rules::Position& p = line.Current();
      const std::set<std::string> moves = PositionMoves(p);
      ASSERT_EQ(ControllerMoves(*pm), moves) << p.Fen();
      ASSERT_EQ(EngineMoves(*pm->abstractBoard), moves) << p.Fen();
      ASSERT_EQ(PositionOf(*pm).Key(), p.Key()) << p.Fen() << " / " << PositionOf(*pm).Fen();
      ASSERT_FALSE(moves.empty()) << "the position has no move, the game went on: " << p.Fen();
      auto it = moves.begin();
      std::advance(it, std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng));
      ASSERT_TRUE(testsupport::TouchMove(*pm, *it)) << *it;
      ASSERT_TRUE(line.Play(*p.ReadUci(*it).move));
    }
    const rules::Position& end = line.Current();
    // Mate and stalemate are the same for every rule set; the game's own draws are its thresholds
    // on the same counters.
    EXPECT_EQ(pm->gameSet && pm->isCheckmate, end.IsCheckmate()) << end.Fen();
    EXPECT_EQ(pm->gameSet && pm->isStalemate, end.IsStalemate()) << end.Fen();
    EXPECT_EQ(pm->count50, end.HalfmoveClock());
    if (pm->gameSet) {
      ++ends[pm->ResultTypeIndex()];
      if (pm->ResultTypeIndex() == static_cast<int>(ResultType::Count50)) {
        EXPECT_EQ(end.HalfmoveClock(), 50);
      }
      // The laws' insufficient material is a game end by the game's wider rule too, except for
      // bishops of one colour on one side only (two of them can still mate by the game's rule).
      if (end.InsufficientMaterial() && !end.IsCheckmate() && !end.IsStalemate() &&
          pm->ResultTypeIndex() != static_cast<int>(ResultType::PowerLack)) {
        int bishops[2] = {0, 0};
        for (int s = 0; s < 64; ++s) bishops[end.At(s) < 0] += end.At(s) == W_BISHOP || end.At(s) == B_BISHOP;
        EXPECT_TRUE(bishops[0] >= 2 || bishops[1] >= 2) << end.Fen();
      }
    }
    pm.reset();
  }
  // The games met the ends worth comparing.
  EXPECT_GT(ends[static_cast<int>(ResultType::Checkmate)] + ends[static_cast<int>(ResultType::Stalemate)], 0);
  EXPECT_GT(ends[static_cast<int>(ResultType::PowerLack)], 0);
  EXPECT_GT(ends[static_cast<int>(ResultType::Count50)], 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomGamesAgreementTest, testing::Range(0, 4));

}  // namespace
