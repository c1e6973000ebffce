// The desktop engine: a child process whose standard input and output are one end of a socket
// pair. A socket rather than two pipes: a write to an engine that died fails with EPIPE
// (MSG_NOSIGNAL) instead of a SIGPIPE that would end the game.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/engine_channel.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/split.h"

extern char** environ;

namespace platform {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// `name` on PATH (a name with a slash is taken as a path).
std::string OnPath(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return IsExecutableFile(std::string(name)) ? std::string(name) : "";
  const char* path = std::getenv("PATH");
  if (!path) return "";
  for (std::string_view dir : Split(path, ':')) {
    if (dir.empty()) continue;
    std::string full = std::string(dir) + "/" + std::string(name);
    if (IsExecutableFile(full)) return full;
  }
  return "";
}

class ProcessChannel : public EngineChannel {
 public:
  ProcessChannel(const std::string& program, const std::vector<std::string>& args) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      End(fmt::format("the engine could not be started: {}", std::strerror(errno)));
      return;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all_signals;
    sigemptyset(&none);
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all_signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The program is a path or a plain name found by the caller; never a shell line.
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    fd_ = sv[0];
    if (rc != 0) {
      pid_ = -1;
      End(fmt::format("the engine {} could not be started: {}", program, std::strerror(rc)));
      return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }

  ~ProcessChannel() override {
    if (fd_ >= 0 && problem_.empty()) {
      // A polite word first; the kill below does not wait for it.
      static constexpr char kQuit[] = "quit\n";
      ::send(fd_, kQuit, sizeof kQuit - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    CloseAndReap();
  }

  void Send(std::string_view line) override {
    if (!problem_.empty()) return;
    out_.append(line);
    out_ += '\n';
  }

  bool Poll(std::vector<std::string>& lines) override {
    if (!problem_.empty()) return false;
    while (!out_.empty()) {
      const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        out_.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      return Ended();  // EPIPE and the like: it is gone; its exit status says more
    }
    char buf[8192];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        if (!Take(std::string_view(buf, static_cast<size_t>(n)), lines)) return false;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      return Ended();  // end of file: it closed its output or exited
    }
    return true;
  }

  const std::string& Problem() const override { return problem_; }

 private:
  // Splits what arrived into lines; false (and ended) on bytes no UCI engine writes.
  bool Take(std::string_view data, std::vector<std::string>& lines) {
    for (char c : data) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (c == '\n') {
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        lines.push_back(std::move(partial_));
        partial_.clear();
        continue;
      }
      if ((u < 0x20 && c != '\t' && c != '\r') || u == 0x7f) {
        End(fmt::format("the engine wrote something that is not text (byte 0x{:02x})", u));
        CloseAndReap();
        return false;
      }
      partial_ += c;
      if (partial_.size() > MaxEngineLineBytes) {
        End(fmt::format("the engine wrote a line longer than {} bytes", MaxEngineLineBytes));
        CloseAndReap();
        return false;
      }
    }
    return true;
  }

  bool Ended() {
    int status = 0;
    std::string how = "it closed its output";
    if (pid_ > 0) {
      // Its exit status, when it has already exited; else the kill below ends it.
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) how = fmt::format("it exited with status {}", WEXITSTATUS(status));
        else if (WIFSIGNALED(status)) how = fmt::format("it was killed by signal {}", WTERMSIG(status));
      }
    }
    End("the engine stopped: " + how);
    CloseAndReap();
    return false;
  }

  void End(std::string why) {
    if (problem_.empty()) {
      problem_ = std::move(why);
      Log("engine: {}", problem_);
    }
  }

  void CloseAndReap() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
      // Killed, the child is gone at once; the wait only collects it.
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  std::string partial_;
  std::string problem_;
};

class ProgramStarter : public EngineStarter {
 public:
  explicit ProgramStarter(std::string program) : program_(std::move(program)) {}
  std::unique_ptr<EngineChannel> Start() override { return StartEngineProcess(program_); }

 private:
  std::string program_;
};

}  // namespace

std::string FindEngineProgram(std::string_view setting) {
  if (!setting.empty()) return OnPath(setting);
  if (std::string p = OnPath("stockfish"); !p.empty()) return p;
  if (IsExecutableFile("/usr/games/stockfish")) return "/usr/games/stockfish";
  return "";
}

std::unique_ptr<EngineChannel> StartEngineProcess(const std::string& program, const std::vector<std::string>& args) {
  return std::make_unique<ProcessChannel>(program, args);
}

EngineStarter* CurrentEngineStarter() {
  if (EngineStarter* s = Service<EngineStarter>::TryGet()) return s;
  static std::unique_ptr<ProgramStarter> desktop;
  static bool looked = false;
  if (!looked) {
    looked = true;
    const char* setting = std::getenv("TAVELON_STOCKFISH");
    const std::string program = FindEngineProgram(setting ? setting : "");
    if (!program.empty()) desktop = std::make_unique<ProgramStarter>(program);
    else Log("engine: no Stockfish found (TAVELON_STOCKFISH, PATH, /usr/games/stockfish)");
  }
  return desktop.get();
}

bool EngineRunsInBrowser() { return false; }

}  // namespace platform
