#pragma once
// Local date and time, and a steady wall clock for time limits. Tests install a fixed clock.
#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
  // Seconds on a steady clock (only differences mean anything).
  virtual double SteadySeconds() = 0;
};

// The current clock: the one installed with Service<Clock>, else the system clock.
Clock& CurrentClock();

}  // namespace platform
