// tavelon-cli review: a PGN file judged move by move by the real Stockfish.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/run_program.h"
#include "platform/temp_dir.h"

namespace {

TEST(ReviewCli, PrintsEachHalfMoveWithItsMarkBetterMoveAndReasonThenTheAccuracies) {
  platform_test::TempDir dir;
  const std::string pgn = dir.File("game.pgn");
  std::ofstream(pgn) << "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n";
  int code = -1;
  const std::string out = clitest::RunCli("review '" + pgn + "' --nodes 30000", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("game 1\n1. e4 "), std::string::npos) << out;
  // Stockfish's own defence may vary between its versions; the mark and the reason do not.
  EXPECT_NE(out.find("\n3... Nf6 #1 ?? best "), std::string::npos) << out;
  EXPECT_NE(out.find(": This lets your opponent checkmate with Qxf7#.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n4. Qxf7# #\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\naccuracy White "), std::string::npos) << out;

  const std::string ja = clitest::RunCli("review '" + pgn + "' --nodes 30000 --language Japanese", &code);
  EXPECT_NE(ja.find("相手にQxf7#でチェックメイトされてしまいます。"), std::string::npos) << ja;

  // No engine: the review says so and fails.
  const std::string none = clitest::RunCli("review '" + pgn + "' --engine /nonexistent/stockfish", &code);
  EXPECT_EQ(code, 1);
  const std::string broken =
      clitest::RunCli("review '" + pgn + "' --engine '" + std::string(TAVELON_SOURCE_DIR) + "/tests/review/fake_engine.sh'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(broken.find("The analysis engine stopped answering"), std::string::npos) << broken;
}

}  // namespace
