/*
 * Checks the recorded opening lines and the converter that turns their tokens into engine moves.
 * The first test replays each line of the resource on a fresh board: a token is converted for the
 * side to move, looked up among the strict legal moves, rebuilt from the board as text and only
 * then played. The other two feed hand-written text to the parser and single tokens to the
 * converter, so the notation's edge cases don't depend on the resource.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cg_board.h"
#include "engine/cg_notation.h"
#include "engine/cg_trace.h"
#include "platform/log.h"
#include "play.h"

namespace {
using enginetest::Sq;

// The environment variable wins over the compiled-in directory. A file that can't be opened fails
// the test without stopping it, and the text comes back empty.
std::string ReadResource() {
  const char* dir = std::getenv("TAVELON_SOURCE_DIR");
  const std::string path = std::string(dir ? dir : TAVELON_SOURCE_DIR) + "/resources/" + cgTrace::ResourceName;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The sign is dropped, so both colours share a letter: -3 and 3 give N. An empty square gives '?',
// and codes must stay within -6 to 6.
char Letter(int8_t code) { return "?PRNBQK"[code < 0 ? -code : code]; }

// Reads the board as it stands, so the expected text must be built before the move is played.
std::string Field(const cgBoard& b, uint8_t sq) {
  return std::string(1, Letter(b.squares[sq])) + cgNotation::SquareName(sq);
}

TEST(OpeningLines, EveryLineReplaysWithLegalMovesOnly) {
  const std::string text = ReadResource();
  const std::regex token("O-O|O-O-O|[PRNBQK][a-h][1-8]_[PRNBQK][a-h][1-8](_[PRNBQK][a-h][1-8])?(=[QRBN])?");
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.empty()) continue;
    ++count;
    std::istringstream tokens(line);
    std::vector<std::string> list;
    for (std::string t; tokens >> t;) list.push_back(t);
    EXPECT_GE(list.size(), 6u) << "line " << lineNo;
    cgBoard board;
    for (size_t k = 0; k < list.size(); ++k) {
      const std::string& t = list[k];
      const std::string where = "line " + std::to_string(lineNo) + " token " + std::to_string(k + 1) + " " + t;
      ASSERT_TRUE(std::regex_match(t, token)) << "malformed, " << where;
      // White has the even indexes because every line starts from the initial position.
      const bool white = k % 2 == 0;
      ASSERT_EQ(board.whiteTurnToMove(), white);
      const auto move = cgTrace::ConvertToken(t, white);
      ASSERT_TRUE(move) << where;
      // The game's own rules would write the same token for the move played.
      const cgMoveList legal = board.findStrictLegalMoves(white);
      const cgSimpleMove* found = nullptr;
      for (const auto& m : legal)
        if (m.SameMove(*move)) found = &m;
      ASSERT_NE(found, nullptr) << "illegal, " << where;
      if (!move->IsCastling()) {
        std::string expected = Field(board, move->from) + "_" + std::string(1, Letter(board.squares[move->from])) +
                               cgNotation::SquareName(move->to);
        // An en passant victim isn't on the destination: for e5 to f6 the pawn is taken from f5,
        // giving "Pe5_Pf6_Pf5".
        const uint8_t victim = move->IsEnPassant() ? move->attackingSquare : move->to;
        if (board.squares[victim] != 0) expected += "_" + Field(board, victim);
        EXPECT_EQ(t.substr(0, expected.size()), expected) << where;
        // Text may be left over after the expected part exactly when the token has a promotion
        // suffix.
        EXPECT_EQ(t.size() == expected.size(), t.find('=') == std::string::npos) << where;
      }
      board.move(*found);
    }
  }
  // Without this floor an empty resource would pass, as the loop would check nothing.
  EXPECT_GE(count, 100);
  // Parsing the whole resource gives one move list per line, nothing lost.
  EXPECT_EQ(static_cast<int>(cgTrace::Parse(text).size()), count);
}

TEST(OpeningLines, ParseFollowsTheRecordNotation) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  const std::string text =
      "Pe2_Pe4 Pe7_Pe5\n"                                   // fewer than three pieces: ignored
      "Pe2_Pe4  Pe7_Pe5 Ng1_Nf3\r\n"                         // double space: no half-move; CRLF
      "Pe2_Pe4 Pd7_Pd5 Pe4_Pe5 Pf7_Pf5 Pe5_Pf6_Pf5 Ke8_Kf7\n"  // en passant
      "Pe2_Pe4 Pe7_Pe5 Pz9_Pz9 Ng1_Nf3 O-O O-O-O\n"           // unreadable rank: skipped, colours go on
      "\n";
  const auto lines = cgTrace::Parse(text);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][1].from, Sq("e7"));
  EXPECT_EQ(lines[0][2].to, Sq("f3"));
  const cgSimpleMove& ep = lines[1][4];
  EXPECT_TRUE(ep.IsEnPassant());
  EXPECT_EQ(ep.from, Sq("e5"));
  EXPECT_EQ(ep.to, Sq("f6"));
  EXPECT_EQ(ep.attackingSquare, Sq("f5"));
  EXPECT_FALSE(lines[1][2].IsEnPassant());
  // Six tokens less the unreadable one. It takes no turn, so Ng1_Nf3 is still White's and O-O
  // falls to Black.
  ASSERT_EQ(lines[2].size(), 5u);
  EXPECT_EQ(lines[2][2].to, Sq("f3"));
  // The fourth half-move is Black's: Black's short castling; the fifth White's long one.
  EXPECT_TRUE(lines[2][3].SameMove(cgCastlingMove::BlackShort()));
  EXPECT_TRUE(lines[2][4].SameMove(cgCastlingMove::WhiteLong()));
  EXPECT_TRUE(log.Contains("Pz9_Pz9"));
}

TEST(OpeningLines, TokensConvertToTheEngineMoveOfTheSide) {
  EXPECT_TRUE(cgTrace::ConvertToken("O-O", true)->SameMove(cgCastlingMove::WhiteShort()));
  EXPECT_TRUE(cgTrace::ConvertToken("O-O-O", false)->SameMove(cgCastlingMove::BlackLong()));
  EXPECT_TRUE(cgTrace::ConvertToken("OO", true)->SameMove(cgCastlingMove::WhiteLong()));  // any other single part
  const auto promo = cgTrace::ConvertToken("Pb7_Pa8_Ra8=N", true);
  ASSERT_TRUE(promo);
  // The third field names the destination itself, a8, so this is an ordinary capture and not en
  // passant.
  EXPECT_EQ(promo->kind, cgMoveKind::Simple);
  EXPECT_EQ(promo->from, Sq("b7"));
  EXPECT_EQ(promo->to, Sq("a8"));
  EXPECT_EQ(promo->positionalVal, 0);
  EXPECT_FALSE(cgTrace::ConvertToken("", true));
  EXPECT_FALSE(cgTrace::ConvertToken("Pe0_Pe4", true));
}

}  // namespace
