/*
 * Sorts links by scheme and hands the accepted ones to an external opener program, or just records
 * them when no handler is installed as a service. Both handlers put a link through ClassifyLink
 * first, so one set of rules decides what is refused. On the desktop a store link also needs a
 * registered handler, which is asked for once through a helper process and then remembered. Opener
 * processes are not waited for: their pids are kept in children_ and collected by later calls.
 */
#include "platform/links.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/log.h"
#include "platform/service.h"

extern char** environ;

namespace platform {
namespace {

// Limits the whole query, not each wait: a first piece of output after 1000 ms leaves 2000 ms for
// the rest.
constexpr int kQueryTimeoutMs = 3000;

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The link as it may appear in a log line: control characters masked, long ones cut.
std::string ForLog(std::string_view url) {
  // The cut comes before the masking: a link of 130 bytes logs as its first 120 plus "...", and a
  // newline in it shows as "?", so one link stays on one log line.
  std::string s;
  for (unsigned char c : url.substr(0, 120)) s += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  if (url.size() > 120) s += "...";
  return s;
}

const char* KindName(LinkKind k) {
  switch (k) {
    case LinkKind::Web: return "web";
    case LinkKind::Mail: return "mail";
    case LinkKind::Market: return "store";
    case LinkKind::Refused: break;
  }
  return "refused";
}

void LogRefused(std::string_view url, const char* why) {
  Log("link refused ({}): \"{}\"", why, ForLog(url));
}

// Starts `argv[0]` found on PATH (or by its path) with standard input from /dev/null and, when
// `stdoutFd` is given, standard output to it. Returns the child's pid, or -1 with errno in `err`.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd, int* err) {
  // These pointers borrow from `args`, which must stay alive and unchanged until the spawn call
  // returns.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Only a child whose output is captured has its error output dropped; the opener keeps the
  // streams of this process.
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A child inherits blocked and ignored signals. It starts with none blocked and default actions,
  // whatever this process has set up.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    *err = rc;
    return -1;
  }
  return pid;
}

}  // namespace

LinkKind ClassifyLink(std::string_view url) {
  // The opener gets the link as a C string, which a NUL byte would cut short after the whole had
  // been checked.
  if (url.empty() || url.find('\0') != std::string_view::npos) return LinkKind::Refused;
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return LinkKind::Refused;
  std::string_view scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return LinkKind::Refused;
  for (unsigned char c : scheme)
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return LinkKind::Refused;
  std::string_view rest = url.substr(colon + 1);
  std::string s = Lower(scheme);
  if (s == "http" || s == "https") {
    // An address needs "//" and a host.
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return LinkKind::Refused;
    return LinkKind::Web;
  }
  if (s == "mailto") return rest.empty() ? LinkKind::Refused : LinkKind::Mail;
  if (s == "market") return rest.empty() ? LinkKind::Refused : LinkKind::Market;
  return LinkKind::Refused;
}

DesktopLinkHandler::~DesktopLinkHandler() { ReapFinished(); }

// Never blocks: WNOHANG gives 0 for a child still running, which stays listed for the next call.
void DesktopLinkHandler::ReapFinished() {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    pid_t r = waitpid(*it, &status, WNOHANG);
    if (r == 0) {
      ++it;
      continue;
    }
    if (r == *it && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      Log("link opener {} ended with status {}", programs_.opener,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Also reached when waitpid fails, so a pid that can no longer be waited for does not stay in
    // the list.
    it = children_.erase(it);
  }
}

// Blocks until the listed openers have exited; their exit statuses are not logged.
void DesktopLinkHandler::WaitForStarted() {
  for (pid_t pid : children_) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
}

bool DesktopLinkHandler::HasMarketHandler() {
  if (marketHandler_) return *marketHandler_;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy that becomes its
  // standard output stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    Log("link: cannot ask for a store-link handler: {}", std::strerror(errno));
    return false;  // not remembered: the next store link asks again
  }
  int err = 0;
  // This process must give up its own write end after the spawn, or the read below would never see
  // the end of the output.
  pid_t pid = Spawn({programs_.mimeQuery, "query", "default", "x-scheme-handler/market"}, fds[1], &err);
  ::close(fds[1]);
  std::string out;
  bool finished = false;
  if (pid < 0) {
    Log("link: {} cannot be started: {}", programs_.mimeQuery, std::strerror(err));
  } else {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      int n = poll(&p, 1, static_cast<int>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      char buf[256];
      ssize_t got = ::read(fds[0], buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        finished = true;
        break;
      }
      // Output past the limit is still read but dropped, so a talkative child does not stall on a
      // full pipe.
      if (out.size() < 4096) out.append(buf, static_cast<size_t>(got));
    }
    if (!finished) {
      // Without the kill, the wait below could last as long as the stuck child.
      kill(pid, SIGKILL);
      Log("link: {} did not answer in time", programs_.mimeQuery);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    finished = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ::close(fds[0]);
  bool any = std::any_of(out.begin(), out.end(), [](unsigned char c) { return !std::isspace(c); });
  // A failed start, a timeout, a non-zero exit and blank output are all remembered as "no", so a
  // handler installed later is not noticed by this object.
  marketHandler_ = finished && any;
  return *marketHandler_;
}

bool DesktopLinkHandler::CanOpen(LinkKind kind) {
  return kind == LinkKind::Market ? HasMarketHandler() : LinkHandler::CanOpen(kind);
}

// True means the opener was started, not that it showed the link; a failure of the opener itself
// is logged when a later call reaps it. The link travels as a single argument with no shell in
// between, so its characters need no quoting.
bool DesktopLinkHandler::OpenLink(std::string_view url) {
  ReapFinished();
  LinkKind kind = ClassifyLink(url);
  if (kind == LinkKind::Refused) {
    LogRefused(url, "not a web, mail or store link");
    return false;
  }
  if (kind == LinkKind::Market && !HasMarketHandler()) {
    LogRefused(url, "no handler for store links on this desktop");
    return false;
  }
  int err = 0;
  pid_t pid = Spawn({programs_.opener, std::string(url)}, -1, &err);
  if (pid < 0) {
    Log("link not opened: {} cannot be started: {}", programs_.opener, std::strerror(err));
    return false;
  }
  children_.push_back(pid);
  Log("link opened ({} link)", KindName(kind));
  return true;
}

bool RecordingLinkHandler::OpenLink(std::string_view url) {
  LinkKind kind = ClassifyLink(url);
  if (kind == LinkKind::Refused || (kind == LinkKind::Market && !acceptMarket)) {
    LogRefused(url, kind == LinkKind::Refused ? "not a web, mail or store link"
                                              : "no handler for store links");
    refused.emplace_back(url);
    return false;
  }
  opened.emplace_back(url);
  return true;
}

// The fallback is built on first use and shared by later callers, so its lists of opened and
// refused links keep growing across calls.
LinkHandler& CurrentLinkHandler() {
  if (LinkHandler* h = Service<LinkHandler>::TryGet()) return *h;
  static RecordingLinkHandler headless;
  return headless;
}

}  // namespace platform
