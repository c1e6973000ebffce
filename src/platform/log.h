#pragma once
// The app's log wrapper: every developer log line goes through here. It writes only in a debug
// build (compile-time default, or --debug at start-up); players never see these lines.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsDebugBuild();
void SetDebugBuild(bool on);

void LogLine(std::string_view line);

template <class... Args>
void Log(fmt::format_string<Args...> f, Args&&... args) {
  if (!IsDebugBuild()) return;
  LogLine(fmt::format(f, std::forward<Args>(args)...));
}

// Collects the lines written while it lives (tests); lines still reach the usual sink too.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  friend void LogLine(std::string_view line);
  std::vector<std::string> lines_;
  LogCapture* previous_;
};

// Sets the debug flag for a scope (tests).
class ScopedDebugBuild {
 public:
  explicit ScopedDebugBuild(bool on) : previous_(IsDebugBuild()) { SetDebugBuild(on); }
  ~ScopedDebugBuild() { SetDebugBuild(previous_); }

 private:
  bool previous_;
};

}  // namespace platform
