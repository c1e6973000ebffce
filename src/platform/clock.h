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

// The machine's local time and its monotonic clock.
class SystemClock : public Clock {
 public:
  LocalDateTime Now() override;
  double SteadySeconds() override;
};

// A clock that moves only when told to (tests).
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime now = {2024, 1, 1, 12, 0, 0}, double steadySeconds = 0.0)
      : now_(now), steady_(steadySeconds) {}
  LocalDateTime Now() override { return now_; }
  double SteadySeconds() override { return steady_; }
  void SetNow(LocalDateTime now) { now_ = now; }
  void SetSteadySeconds(double s) { steady_ = s; }
  // Moves both the steady clock and the date and time forward (whole seconds carry into the date).
  void Advance(double seconds);

 private:
  LocalDateTime now_;
  double steady_;
  double fraction_ = 0.0;
};

// The current clock: the one installed with Service<Clock>, else the system clock.
Clock& CurrentClock();

}  // namespace platform
