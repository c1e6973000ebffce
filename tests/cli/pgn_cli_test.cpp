// The command line's PGN: the UCI game as PGN, and import and export against a data folder's
// real store, export reading it without a change.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "platform/data_lock.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using clitest::Cli;
using clitest::CliPath;
using clitest::RunCli;

// Every file of the folder with a digest of its bytes.
std::string Snapshot(const fs::path& dir) {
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
  EXPECT_NE(mate.find("\n1. f3 e5 2. g4 Qh4# 0-1\n"), std::string::npos) << mate;
  const std::string going = Cli("position startpos moves e2e4 c7c5\npgn");
  EXPECT_NE(going.find("[Result \"*\"]"), std::string::npos);
  EXPECT_NE(going.find("\n1. e4 c5 *\n"), std::string::npos) << going;
  const std::string odds = Cli("setoption name Drop value 4\nposition startpos moves e2e4\npgn");
  EXPECT_NE(odds.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1\"]"), std::string::npos) << odds;
}

TEST(CliPgn, ImportsIntoTheFolderAndExportsWithoutChangingIt) {
  platform_test::TempDir dir;
  const std::string file = dir.File("in.pgn");
  std::ofstream(file) << "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                         "[White \"C\"]\n[Black \"D\"]\n\n1. e4 e5 2. Ke3 0-1\n\n"
                         "[White \"You\"]\n[Black \"Computer Lv.2\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";
  const fs::path data = dir.path() / "data";
  int code = 0;
  const std::string out = RunCli("pgn-import --data-dir '" + data.string() + "' '" + file + "'", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "Game 2: move 2. Ke3 cannot be played\nimported 2\n");

  const std::string before = Snapshot(data);
  const std::string pgn = RunCli("pgn-export --data-dir '" + data.string() + "'", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Snapshot(data), before) << "export changed the data folder";
  // The players of the file go back out, not "You" against "Player 2"; an unknown date stays unknown.
  EXPECT_NE(pgn.find("[Date \"????.??.??\"]\n[Round \"-\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("\n1. e4 e5 2. Nf3 Nc6 1-0\n"), std::string::npos);
  EXPECT_NE(pgn.find("[Black \"Computer Lv.2\"]\n[Result \"0-1\"]\n[Termination \"checkmate\"]"), std::string::npos);

  // Exporting what was imported and importing it again gives the same text.
  const std::string again = dir.File("again.pgn");
  std::ofstream(again) << pgn;
  const fs::path data2 = dir.path() / "data2";
  EXPECT_EQ(RunCli("pgn-import --data-dir '" + data2.string() + "' '" + again + "'", &code), "imported 2\n");
  EXPECT_EQ(RunCli("pgn-export --data-dir '" + data2.string() + "'", &code), pgn);

  // No store there: nothing is made.
  const fs::path none = dir.path() / "none";
  RunCli("pgn-export --data-dir '" + none.string() + "'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(fs::exists(none));
  // A file that is not PGN.
  const std::string junk = dir.File("junk.pgn");
  std::ofstream(junk, std::ios::binary) << std::string("\x00\x01\x02\xff", 4);
  EXPECT_EQ(RunCli("pgn-import --data-dir '" + data.string() + "' '" + junk + "'", &code), "This is not PGN text\nimported 0\n");
  EXPECT_EQ(code, 1);
}

// tavelon-cli with its files limited to `bytes`: the disk is full for it past that.
std::string RunCliOnFullDisk(const std::vector<std::string>& args, rlim_t bytes, int* code) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const std::string cli = CliPath();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    const rlimit r{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &r);
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// On a full disk the import says so and counts only the games that are stored; the folder holds
// exactly those.
TEST(CliPgn, AFullDiskIsSaidAndOnlyStoredGamesAreCounted) {
  platform_test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const std::string first = dir.File("first.pgn");
  std::ofstream(first) << "[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 1-0\n";
  int code = 0;
  ASSERT_EQ(RunCli("pgn-import --data-dir '" + data.string() + "' '" + first + "'", &code), "imported 1\n");

  // Forty different games, more than the nine free slots: the disk fills before they do.
  const char* moves[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "f3", "f4"};
  const char* replies[] = {"a6", "a5", "b6", "b5"};
  std::string text;
  for (const char* m : moves)
    for (const char* r : replies) text += std::string("[White \"W\"]\n[Black \"K\"]\n\n1. ") + m + " " + r + " 1/2-1/2\n\n";
  const std::string many = dir.File("many.pgn");
  std::ofstream(many) << text;
  // The store's shared-memory index (32 KiB) still fits; its journal soon does not.
  const std::string out = RunCliOnFullDisk({"pgn-import", "--data-dir", data.string(), many}, 32768, &code);
  EXPECT_EQ(code, 1) << out;
  ASSERT_NE(out.find("Could not save: the disk is full ("), std::string::npos) << out;
  EXPECT_EQ(out.find("all save slots are full"), std::string::npos) << out;
  const size_t at = out.rfind("imported ");
  ASSERT_NE(at, std::string::npos) << out;
  const int imported = std::stoi(out.substr(at + 9));
  EXPECT_LT(imported, 9) << out;

  const std::string pgn = RunCli("pgn-export --data-dir '" + data.string() + "'", &code);
  EXPECT_EQ(Count(pgn, "[Event "), static_cast<size_t>(1 + imported)) << out << pgn;
}

// The game's window holds its data folder: an import beside it would write a store the window
// reads from a stale copy.
TEST(CliPgn, ImportWaitsWhileTheGameHoldsTheFolder) {
  platform_test::TempDir dir;
  const std::string file = dir.File("in.pgn");
  std::ofstream(file) << "1. e4 e5 2. Nf3 Nc6 1-0\n";
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  int code = 0;
  {
    const auto window = platform::DataDirLock::Take(data.string());
    ASSERT_TRUE(window->Held());
    EXPECT_EQ(RunCli("pgn-import --data-dir '" + data.string() + "' '" + file + "'", &code), "");
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite3")) << "nothing was written";
  }
  EXPECT_EQ(RunCli("pgn-import --data-dir '" + data.string() + "' '" + file + "'", &code), "imported 1\n");
  EXPECT_EQ(code, 0);
}

}  // namespace
