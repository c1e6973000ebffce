#pragma once
// The built tavelon-server as its own process, on a database a test made: started on a free port
// (read from the line it prints when it listens), stopped with SIGTERM or killed with SIGKILL.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

inline std::filesystem::path BuiltProgram(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

class ServerProcess {
 public:
  // `where`: {"--data", DIR} or {"--database", URL}.
  explicit ServerProcess(std::vector<std::string> where) : where_(std::move(where)) {}
  ~ServerProcess() { Kill(SIGKILL); }

  // Runs a subcommand to its end with `input` on its standard input; its exit code.
  int RunCommand(const std::string& sub, const std::string& input) {
    std::string cmd = BuiltProgram("tavelon-server").string() + " " + sub;
    for (const std::string& w : where_) cmd += " '" + w + "'";
    cmd += " > /dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    if (!p) return -1;
    fputs(input.c_str(), p);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts serving; false (with `log` holding its output) when it did not say it listens.
  // `fixedPort` 0 takes any free port.
  bool Start(const std::vector<std::string>& extra = {}, int fixedPort = 0) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> args = {BuiltProgram("tavelon-server").string(), "--listen",
                                     "127.0.0.1:" + std::to_string(fixedPort),
                                     "--rate-limit", "0"};
    args.insert(args.end(), where_.begin(), where_.end());
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    // Generous: a sanitizer build on a busy machine starts slowly.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string text;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      const size_t at = text.find("listening on http://127.0.0.1:");
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        port = std::stoi(text.substr(at + 30));
        return true;
      }
    }
    log = text;
    return false;
  }

  // SIGTERM: finishes what is in flight; the exit code.
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return Wait();
  }
  void Kill(int sig) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    Wait();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
  int port = 0;
  std::string log;

 private:
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> where_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

}  // namespace servertest
