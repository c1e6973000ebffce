/*
 * Reads the date and the steady time from the system, moves a hand-driven clock forward through
 * UTC calendar arithmetic, and picks the clock that the rest of the program asks.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/service.h"

namespace platform {

LocalDateTime SystemClock::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double SystemClock::SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FixedClock::Advance(double seconds) {
  steady_ += seconds;
  fraction_ += seconds;
  // Adding 0.5 to a fraction of 0.75 gives 1.25: one second goes to the date and 0.25 stays for
  // the next call, so small steps still add up to whole seconds.
  double whole = std::floor(fraction_);
  fraction_ -= whole;
  if (whole == 0.0) return;
  // Normalise through the calendar of UTC so that no time zone shift creeps in.
  std::tm tm{};
  tm.tm_year = now_.year - 1900;
  tm.tm_mon = now_.month - 1;
  tm.tm_mday = now_.day;
  tm.tm_hour = now_.hour;
  tm.tm_min = now_.minute;
  tm.tm_sec = now_.second;
  std::time_t t = timegm(&tm) + static_cast<std::time_t>(whole);
  std::tm out{};
  gmtime_r(&t, &out);
  now_ = {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

Clock& CurrentClock() {
  if (Clock* c = Service<Clock>::TryGet()) return *c;
  static SystemClock system;
  return system;
}

}  // namespace platform
