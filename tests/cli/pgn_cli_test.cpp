// The command line's PGN: the UCI game as PGN, and import and export against a data folder's
// real store, export reading it without a change.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cli/run_program.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using clitest::Cli;
using clitest::CliPath;
using clitest::RunCli;

// Every file of the folder with a digest of its bytes.
std::string Snapshot(const fs::path& dir) {
  // The digest is only good for comparing folders within one run of the test: std::hash need not
  // give the same value in another process. Name, size and digest together make an added, renamed
  // or rewritten file show up as a different string.
  std::string s;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string bytes = platform_test::ReadBytes(e.path().string());
    s += e.path().filename().string() + " " + std::to_string(bytes.size()) + " " +
         std::to_string(std::hash<std::string>{}(bytes)) + "\n";
  }
  return s;
}

TEST(UciPgn, PrintsTheGameWithItsResultOrAStar) {
  const std::string mate = Cli("position startpos moves f2f3 e7e5 g2g4 d8h4\npgn");
  EXPECT_NE(mate.find("[Result \"0-1\"]"), std::string::npos) << mate;
  EXPECT_NE(mate.find("[Termination \"checkmate\"]"), std::string::npos);
  // The newlines on both sides pin the whole movetext line, so anything extra before 1. or after
  // the result fails the test.
  EXPECT_NE(mate.find("\n1. f3 e5 2. g4 Qh4# 0-1\n"), std::string::npos) << mate;
  const std::string going = Cli("position startpos moves e2e4 c7c5\npgn");
  EXPECT_NE(going.find("[Result \"*\"]"), std::string::npos);
  EXPECT_NE(going.find("\n1. e4 c5 *\n"), std::string::npos) << going;
  // Drop 4 takes White's queen off d1, hence RNB1KBNR. The FEN is the start before e2e4: the pawn
  // is still on e2 and White is to move.
  const std::string odds = Cli("setoption name Drop value 4\nposition startpos moves e2e4\npgn");
  EXPECT_NE(odds.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1\"]"), std::string::npos) << odds;
}

TEST(CliPgn, ImportsIntoTheFolderAndExportsWithoutChangingIt) {
  platform_test::TempDir dir;
  const std::string file = dir.File("in.pgn");
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program reads it. Game 1 has its result only after the moves; game 2 breaks off at 2. Ke3, two
  // squares from e1.
  std::ofstream(file) << "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                         "[White \"C\"]\n[Black \"D\"]\n\n1. e4 e5 2. Ke3 0-1\n\n"
                         "[White \"You\"]\n[Black \"Computer Lv.2\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";
  const fs::path data = dir.path() / "data";
  int code = 0;
  const std::string out = RunCli("pgn-import --data-dir '" + data.string() + "' '" + file + "'", &code);
  // One refused game does not fail the import: games 1 and 3 go in and the exit code stays 0.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "Game 2: move 2. Ke3 cannot be played\nimported 2\n");

  const std::string before = Snapshot(data);
  const std::string pgn = RunCli("pgn-export --data-dir '" + data.string() + "'", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Snapshot(data), before) << "export changed the data folder";
  // A and B are not kept: game 1 comes back under the names You and Player 2, while Computer Lv.2
  // survives.
  EXPECT_NE(pgn.find("[White \"You\"]\n[Black \"Player 2\"]\n[Result \"1-0\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("\n1. e4 e5 2. Nf3 Nc6 1-0\n"), std::string::npos);
  EXPECT_NE(pgn.find("[Black \"Computer Lv.2\"]\n[Result \"0-1\"]\n[Termination \"checkmate\"]"), std::string::npos);

  // Exporting what was imported and importing it again gives the same text.
  const std::string again = dir.File("again.pgn");
  std::ofstream(again) << pgn;
  const fs::path data2 = dir.path() / "data2";
  EXPECT_EQ(RunCli("pgn-import --data-dir '" + data2.string() + "' '" + again + "'", &code), "imported 2\n");
  // The comparison starts from the first export, not in.pgn, whose names and missing tags would
  // differ. A fresh folder keeps the earlier games out.
  EXPECT_EQ(RunCli("pgn-export --data-dir '" + data2.string() + "'", &code), pgn);

  // No store there: nothing is made.
  const fs::path none = dir.path() / "none";
  RunCli("pgn-export --data-dir '" + none.string() + "'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(fs::exists(none));
  // A file that is not PGN.
  const std::string junk = dir.File("junk.pgn");
  // The length is given because the text starts with a zero byte, which would otherwise end the
  // string at once.
  std::ofstream(junk, std::ios::binary) << std::string("\x00\x01\x02\xff", 4);
  EXPECT_EQ(RunCli("pgn-import --data-dir '" + data.string() + "' '" + junk + "'", &code), "This is not PGN text\nimported 0\n");
  EXPECT_EQ(code, 1);
}

}  // namespace
