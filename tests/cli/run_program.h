#pragma once
// Runs a program with a given standard input and collects its standard output (standard error is
// dropped): the built tavelon-cli, or Stockfish as the rules reference.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace clitest {

inline std::string RunProgram(const std::string& program, const std::string& input) {
  char inPath[] = "/tmp/tavelon-cli-in-XXXXXX";
  const int inFd = mkstemp(inPath);
  EXPECT_GE(inFd, 0);
  EXPECT_EQ(write(inFd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  lseek(inFd, 0, SEEK_SET);
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inFd, 0);
    dup2(out[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(out[0]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(inFd);
  unlink(inPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " failed";
  return result;
}

// The test programs are built next to tavelon-cli.
inline std::string CliPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavelon-cli").string();
}

// tavelon-cli on `input`, then quit.
inline std::string Cli(const std::string& input) {
  const std::string cli = CliPath();
  if (!std::filesystem::exists(cli)) ADD_FAILURE() << "tavelon-cli is not built at " << cli;
  return RunProgram(cli, input + "\nquit\n");
}

// Runs tavelon-cli with arguments (quoted by the caller); standard output and the exit code.
inline std::string RunCli(const std::string& args, int* code) {
  const std::string cmd = "'" + CliPath() + "' " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  *code = WEXITSTATUS(status);
  return out;
}

}  // namespace clitest
