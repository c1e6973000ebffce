/*
 * Reads the system clock and gives it as UTC text or as whole seconds. Both text functions format
 * UtcNow, so the server's time zone doesn't change them.
 */
#include "server/clock.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace server {
namespace {
// Uses gmtime_r, which fills the caller's own struct; gmtime would share one static struct between
// the threads that answer requests.
std::tm UtcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}
}  // namespace

std::string NowText() { return fmt::format("{:%Y-%m-%d %H:%M:%S}", UtcNow()); }
std::string TodayText() { return fmt::format("{:%Y-%m-%d}", UtcNow()); }
int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace server
