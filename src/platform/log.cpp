/*
 * Writes log lines to stderr while the debug flag is on and copies each one into every live
 * capture.
 */
#include "platform/log.h"

#include <cstdio>

namespace platform {
namespace {
#ifdef TAVELON_DEBUG_BUILD
bool debugBuild = true;
#else
bool debugBuild = false;
#endif
LogCapture* capture = nullptr;
}  // namespace

bool IsDebugBuild() { return debugBuild; }
void SetDebugBuild(bool on) { debugBuild = on; }

void LogLine(std::string_view line) {
  if (!debugBuild) return;
  for (LogCapture* c = capture; c; c = c->previous_) c->lines_.emplace_back(line);
  std::fprintf(stderr, "[tavelon] %.*s\n", static_cast<int>(line.size()), line.data());
}

// Captures form a stack through previous_, so they must be destroyed in reverse order of creation.
LogCapture::LogCapture() : previous_(capture) { capture = this; }
LogCapture::~LogCapture() { capture = previous_; }

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace platform
