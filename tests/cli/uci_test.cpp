// tavelon-cli's UCI mode, run as the built program. The game's rules are checked against
// Stockfish's perft on positions reached by move sequences.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cg_ladder.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

using clitest::Cli;
using clitest::RunProgram;

constexpr const char* kStockfish = "/usr/games/stockfish";

// Reads the perft output of either program into root move and node count. The colon stands at 4
// for a line like "e2e4: 20" and at 5 with a promotion letter, and nothing but squares and q, r,
// b, n may come before it, which keeps other lines with a colon out. The total is written only
// when its line is found, so callers set it beforehand.
std::map<std::string, long> Divide(const std::string& output, long* total) {
  std::map<std::string, long> moves;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(": ");
    if (line.rfind("Nodes searched: ", 0) == 0) {
      *total = std::stol(line.substr(16));
    } else if (colon != std::string::npos && colon >= 4 && colon <= 5 &&
               line.find_first_not_of("abcdefgh12345678qrbn") == colon) {
      moves[line.substr(0, colon)] = std::stol(line.substr(colon + 2));
    }
  }
  return moves;
}

std::string Line(const std::string& output, const std::string& prefix) {
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  // A missing line gives this text and not an empty string, so it cannot pass for a line whose
  // value is empty.
  return "<no " + prefix + "line>";
}

// The record writes one word without spaces for each half-move, so comparing word counts of the
// record and the input shows whether every move was played.
size_t Tokens(const std::string& s) {
  std::istringstream in(s);
  size_t n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

struct PerftCase {
  const char* name;
  const char* moves;
  int depth;
};

class PerftAgainstStockfish : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftAgainstStockfish, SameMovesAndCounts) {
  if (!fs::exists(kStockfish)) GTEST_SKIP() << "Stockfish is not installed at " << kStockfish;
  const PerftCase& c = GetParam();
  const std::string position = std::string("position startpos moves ") + c.moves + "\n";
  const std::string perft = "go perft " + std::to_string(c.depth) + "\n";

  // Only tavelon-cli gets the d command, for its record. Cli adds quit itself; RunProgram does
  // not, so the Stockfish input carries its own.
  const std::string ours = Cli(position + "d\n" + perft);
  // Every move of the sequence was played (a refused one would leave the record short).
  ASSERT_EQ(Tokens(Line(ours, "Kifu: ")), Tokens(c.moves)) << ours;
  const std::string theirs = RunProgram(kStockfish, position + perft + "quit\n");

  // The two start values differ, so if neither output had a total line the comparison below would
  // still fail.
  long ourTotal = -1, theirTotal = -2;
  const auto ourMoves = Divide(ours, &ourTotal);
  const auto theirMoves = Divide(theirs, &theirTotal);
  // Two empty maps would compare equal, so an output that could not be parsed has to stop the test
  // here.
  ASSERT_FALSE(theirMoves.empty()) << theirs;
  // Comparing move by move names the root move that differs and catches errors that cancel out in
  // the total.
  EXPECT_EQ(ourMoves, theirMoves);
  EXPECT_EQ(ourTotal, theirTotal);
}

// The lambda at the end makes each case's name part of the test's name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Positions, PerftAgainstStockfish,
    testing::Values(
        PerftCase{"OpenGame", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", 3},
        // Both sides ready to castle either way; then White gives check.
        PerftCase{"CastlingBothWays", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 d2d3 d7d6 c1g5 c8g4 b1c3 b8c6 d1d2 d8d7", 3},
        PerftCase{"CastlingOutOfCheck",
                  "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 d2d3 d7d6 c1g5 c8g4 b1c3 b8c6 d1d2 d8d7 c4f7", 3},
        // f1 is covered by the bishop on a6: no short castling through it.
        PerftCase{"CastlingThroughCheck", "e2e4 b7b6 g2g3 c8a6 g1f3 e7e6 f1h3 d7d6", 3},
        // d7-d5 lands beside e5, but taking en passant would open the fifth rank to the king.
        PerftCase{"EnPassantExposesKing", "e2e4 c7c6 e4e5 d8a5 e1e2 b8a6 e2e3 a6b8 e3f4 b8a6 f4g5 a6b8 g5h5 d7d5",
                  3},
        PerftCase{"EnPassantOffered", "e2e4 a7a6 e4e5 d7d5", 3},
        PerftCase{"PromotionWithAndWithoutCapture", "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6", 3},
        PerftCase{"PinnedKnight", "d2d4 e7e6 c2c4 f8b4 b1c3 g8f6", 3},
        PerftCase{"CheckEvasions", "e2e4 e7e5 d2d4 f8b4", 3}),
    [](const testing::TestParamInfo<PerftCase>& info) { return std::string(info.param.name); });

// A position given by FEN is played by the game's own rules: castling rights, an en passant chance
// and the side to move come along, the moves after it are played as touches, and perft agrees
// with Stockfish's on the same FEN. What the game cannot hold is refused with the reason.
TEST(UciPosition, FenIsHonouredWhereTheGameCanHoldIt) {
  const std::string fen = "r3k2r/p6p/8/8/1pP5/8/P6P/R3K2R b KQkq c3 0 1";  // move 1, Black
  const std::string ours = Cli("position fen " + fen + "\nd\ngo perft 3\n");
  EXPECT_EQ(Line(ours, "Fen: ").substr(0, 40), fen.substr(0, 40)) << ours;
  EXPECT_EQ(Line(ours, "State: "), "ongoing");
  long total = -1;
  const auto moves = Divide(ours, &total);
  EXPECT_TRUE(moves.count("b4c3")) << "the en passant capture";
  EXPECT_TRUE(moves.count("e8c8")) << "long castling";
  if (fs::exists(kStockfish)) {
    long theirTotal = -2;
    EXPECT_EQ(moves, Divide(RunProgram(kStockfish, "position fen " + fen + "\ngo perft 3\nquit\n"), &theirTotal));
    EXPECT_EQ(total, theirTotal);
  }

  const std::string played = Cli("position fen " + fen + " moves b4c3 e1g1 e8c8\nd");
  EXPECT_EQ(Line(played, "Kifu: "), "Pb4_Pc3_Pc4 O-O O-O-O");
  EXPECT_EQ(Line(played, "Fen: "), "2kr3r/p6p/8/8/8/2p5/P6P/R4RK1 w - - 2 3");
  EXPECT_EQ(Line(Cli("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nd"), "State: "), "stalemate");
  EXPECT_EQ(Line(Cli("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nd"), "State: "), "checkmate");
  EXPECT_NE(Cli("position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\npgn").find("info string PGN is written for games from the "
                                                                     "game's own starts only"),
            std::string::npos);
  // Not positions of chess: two white kings, more pieces than pawns' promotions give.
  EXPECT_NE(Cli("position fen 4k3/8/8/8/8/8/8/4K2K w - - 0 1").find("the FEN of a position of chess"), std::string::npos);
  EXPECT_NE(Cli("position fen qqqqkqqq/qqqqqqqq/qqqqqqqq/8/8/QQQQQQQQ/QQQQQQQQ/QQQQKQQQ w - - 0 1")
                .find("the FEN of a position of chess"),
            std::string::npos);
}

// Needs no Stockfish, since the counts are fixed. Divide lists root moves only, so there are 20 at
// every depth (16 pawn moves and 4 knight moves) while the nodes behind them grow.
TEST(UciPerft, StartPositionCounts) {
  for (const auto& [depth, nodes] : std::vector<std::pair<int, long>>{{1, 20}, {2, 400}, {3, 8902}}) {
    long total = -1;
    const auto moves = Divide(Cli("position startpos\ngo perft " + std::to_string(depth)), &total);
    EXPECT_EQ(total, nodes) << "depth " << depth;
    EXPECT_EQ(moves.size(), 20u);
  }
}

// A knight shuffle that never repeats the same four half-moves twice in a row: only the fifty-move
// counter can end it.
std::string Shuffle(int halfMoves, bool whiteFirst) {
  // Each side's four moves bring both of its knights home again, so the cycle can run for any
  // length and every move stays legal.
  static const char* white[] = {"b1c3", "c3b1", "g1h3", "h3g1"};
  static const char* black[] = {"b8c6", "c6b8", "b8a6", "a6b8"};
  std::string s;
  int w = 0, b = 0;
  bool whiteToMove = whiteFirst;
  // Each side has its own counter, so both walk their list from the start. Shuffle(5, true) gives
  // b1c3 b8c6 c3b1 c6b8 g1h3. Every move has a space before it, so the result can be appended
  // straight to other moves.
  for (int i = 0; i < halfMoves; ++i, whiteToMove = !whiteToMove) {
    s += ' ';
    s += whiteToMove ? white[w++ % 4] : black[b++ % 4];
  }
  return s;
}

struct EndCase {
  const char* name;
  // A std::string and not a pointer, because some cases are put together with Shuffle at run time.
  std::string moves;
  const char* state;
  const char* check;
};

TEST(UciDisplay, ReportsHowTheGameStands) {
  // The draw cases sit on both sides of their limits. Repetition comes when the last four
  // half-moves equal the four before them: the ninth knight move does that, the eighth does not.
  // In the capture case the last eight half-moves begin with the capture on d5, and the game goes
  // on. The count50 limit is in half-moves: 49 go on, 50 end it. In the last case White makes the
  // first and the 49th quiet move, which leaves the fiftieth to Black's queen.
  const std::vector<EndCase> cases = {
      {"start", "", "ongoing", "no"},
      {"check", "e2e4 e7e5 d2d4 f8b4", "ongoing", "yes"},
      {"fool's mate", "f2f3 e7e5 g2g4 d8h4", "checkmate", "yes"},
      {"stalemate", "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6",
       "stalemate", "no"},
      {"eight knight moves", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "ongoing", "no"},
      {"ninth knight move repeats", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3", "repetition", "no"},
      {"capture among the last eight",
       "e2e4 d7d5 e4d5 d8d5 g1f3 d5d8 f3g1 d8d5 g1f3 d5d8 f3g1", "ongoing", "no"},
      {"49 quiet half-moves", Shuffle(49, true), "ongoing", "no"},
      {"50 quiet half-moves", Shuffle(50, true), "count50", "no"},
      // The fiftieth quiet half-move mates: a mate, not a draw.
      {"mate on the fiftieth", "f2f3 e7e5 g2g4 h7h6" + Shuffle(49, true) + " d8h4", "checkmate", "yes"},
  };
  for (const EndCase& c : cases) {
    const std::string out = Cli("position startpos moves " + c.moves + "\nd");
    EXPECT_EQ(Line(out, "State: "), c.state) << c.name << "\n" << out;
    EXPECT_EQ(Line(out, "Check: "), c.check) << c.name;
    // Guards the cases themselves: a half-move refused along the way would leave the record short
    // even if the state happened to match.
    EXPECT_EQ(Tokens(Line(out, "Kifu: ")), Tokens(c.moves)) << c.name;
  }
}

TEST(UciDisplay, ResignAndRecord) {
  const std::string out = Cli("position startpos moves e2e4 e7e5 g1f3\nresign\nd");
  EXPECT_EQ(Line(out, "State: "), "resign");
  // Each word is piece and square before, then piece and square after, with P written for pawns.
  // Resigning adds no word and leaves the position as it was, with Black to move.
  EXPECT_EQ(Line(out, "Kifu: "), "Pe2_Pe4 Pe7_Pe5 Ng1_Nf3");
  EXPECT_EQ(Line(out, "Fen: "), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

TEST(UciErrors, BadLinesSayWhatWasWrongAndKeepThePosition) {
  struct Bad {
    std::string line;
    std::string says;
  };
  // Malformed is for text that names no squares, illegal for a readable move that cannot be
  // played. A promotion letter on an ordinary move and a promotion without its letter both count
  // as illegal.
  const std::vector<Bad> cases = {
      {"position startpos moves e2e4 e7e6 e4e6", "info string illegal move e4e6"},
      {"position startpos moves e2e4 e7e6 e2e5", "info string illegal move e2e5"},
      {"position startpos moves e2e4 e7e6 z9z9", "info string malformed move z9z9"},
      {"position startpos moves e2e4 e7e6 e7e5", "info string illegal move e7e5"},
      {"position startpos moves e2e4 e7e6 d2d4q", "info string illegal move d2d4q"},
      {"position startpos moves a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 e2e3 e7e6 b7a8",
       "info string illegal move b7a8"},
  };
  for (const Bad& c : cases) {
    const std::string out = Cli(c.line + "\nd");
    EXPECT_NE(out.find(c.says), std::string::npos) << c.line << "\n" << out;
  }
  // The position stays where the last good move left it, and the game goes on from there.
  const std::string out = Cli("position startpos moves e2e4 e7e6 e4e6\nd");
  EXPECT_EQ(Line(out, "Kifu: "), "Pe2_Pe4 Pe7_Pe6");
  // The first game stops before b7a8 because the letter is missing; the second position line
  // starts over and promotes to a knight. The line break at the end of the first search text
  // proves that nothing was recorded after Pe7_Pe6.
  const std::string promo = Cli(
      "position startpos moves a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 e2e3 e7e6 b7a8\nd\n"
      "position startpos moves a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 e2e3 e7e6 b7a8n\nd");
  EXPECT_NE(promo.find("Kifu: Pa2_Pa4 Pb7_Pb5 Pa4_Pb5_Pb5 Pa7_Pa6 Pb5_Pa6_Pa6 Bc8_Bb7 Pa6_Pb7_Bb7 Nb8_Nc6 "
                       "Pe2_Pe3 Pe7_Pe6\n"),
            std::string::npos)
      << promo;
  // A capture adds the taken piece and its square as a third part, here the rook on a8, and the
  // promotion follows it.
  EXPECT_NE(promo.find("Pb7_Pa8_Ra8=N\n"), std::string::npos) << promo;

  // After mate a further move gets its own message naming the reason, not the one for illegal
  // moves.
  const std::string after = Cli("position startpos moves f2f3 e7e5 g2g4 d8h4 e2e3\nd");
  EXPECT_NE(after.find("info string the game is over (checkmate), move e2e3 not played"), std::string::npos);
  EXPECT_EQ(Line(after, "State: "), "checkmate");

  // All the bad lines go to one run, and isready comes last: readyok shows that the program still
  // reads and answers after them.
  const std::string misc = Cli("bogus\nsetoption name Drop value 9\nsetoption name Colour value 1\ngo perft x\ngo\n"
                               "position fen 8/8/8/8/8/8/8/8 w - - 0 1\nisready");
  for (const char* says : {"info string unknown command bogus", "info string Drop takes a number from 0 to 7",
                           "info string unknown option Colour", "info string usage: go perft N",
                           "bestmove ", "info string only 'position startpos"})
    EXPECT_NE(misc.find(says), std::string::npos) << says << "\n" << misc;
  EXPECT_NE(misc.find("readyok"), std::string::npos);
}

TEST(UciOptions, OddsAndHandicapShapeTheStart) {
  // Queen, rooks, knights and bishops off: White keeps its king and eight pawns.
  const std::string odds = Cli("setoption name Drop value 7\nposition startpos\nd\ngo perft 1");
  EXPECT_EQ(Line(odds, "Fen: "), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/4K3 w kq - 0 1");
  long total = -1;
  Divide(odds, &total);
  EXPECT_EQ(total, 16 + 2);  // pawn moves, king d1 and f1

  // Three moves in a row for White; the third one gives check with the knight on f6.
  const std::string hand =
      Cli("setoption name Handicap value 2\nposition startpos moves b1c3 c3d5 d5f6\nd");
  EXPECT_EQ(Line(hand, "Fen: ").rfind("rnbqkbnr/pppppppp/5N2/8/8/8/PPPPPPPP/R1BQKBNR b ", 0), 0u) << hand;
  EXPECT_EQ(Line(hand, "Check: "), "yes");
  // The move number counts Black's two skipped turns, as the PGN's "3... " does.
  EXPECT_EQ(Line(hand, "Fen: ").substr(Line(hand, "Fen: ").rfind(' ') + 1), "3") << hand;
}

TEST(UciProtocol, Handshake) {
  const std::string out = Cli("uci\nisready\nucinewgame\nsetoption name Level value 2");
  EXPECT_NE(out.find("id name Tavelon Chess"), std::string::npos);
  // Above 4 the levels played by Stockfish; the ladder's range for UCI_Elo.
  const std::string max = std::to_string(access("/usr/games/stockfish", X_OK) == 0 ? cgLadder::Levels().back().id : 4);
  EXPECT_NE(out.find("option name Level type spin default 1 min 1 max " + max + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("option name UCI_LimitStrength type check default false"), std::string::npos);
  EXPECT_NE(out.find("option name UCI_Elo type spin default " + std::to_string(cgLadder::Levels().front().rating) + " min "),
            std::string::npos);
  EXPECT_NE(out.find("uciok"), std::string::npos);
  EXPECT_NE(out.find("readyok"), std::string::npos);
  EXPECT_EQ(out.find("info string"), std::string::npos) << out;
}

}  // namespace
