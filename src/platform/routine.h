#pragma once
// Routines: C++20 coroutines that the frame loop resumes once per frame.
//
//   platform::Routine Slide(...) { for (...) { ...; co_await platform::NextFrame{}; } }
//   scope.Start(Slide(...));          // first step runs at once
//
// A routine may wait a frame (NextFrame), several frames (WaitFrames), some seconds of loop time
// (WaitForSeconds) or for another routine (co_await Other(...)), which starts at once and hands
// control back to its caller in the frame it finishes. A routine belongs to a RoutineScope and dies
// with it; a scope destroyed while one of its routines is running (the routine destroyed its own
// owner) is handled: that routine is never resumed again and is freed as soon as it suspends.
#include "platform/coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct NextFrame {};
struct WaitFrames {
  int frames = 1;
};
struct WaitForSeconds {
  double seconds = 0.0;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // What the innermost running routine waits for before its next step.
    uint64_t resumeFrame = 0;  // resume on or after this frame number
    double resumeTime = 0.0;   // and on or after this loop time
    Handle child{};            // the routine this one awaits, if any
    Handle parent{};           // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        // Hand control straight back to the awaiting routine, in this same frame.
        if (h.promise().parent) return h.promise().parent;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept {}
      void await_resume() noexcept {}
    };
    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitFrames w);
    WaitAwaiter await_transform(WaitForSeconds w);

    // Owns the awaited routine's frame until the awaiting routine resumes past the co_await.
    struct ChildAwaiter {
      Handle child{};
      Handle self{};
      explicit ChildAwaiter(Handle c) : child(c) {}
      ChildAwaiter(ChildAwaiter&& o) noexcept : child(o.child), self(o.self) { o.child = {}; }
      ChildAwaiter(const ChildAwaiter&) = delete;
      ChildAwaiter& operator=(const ChildAwaiter&) = delete;
      ChildAwaiter& operator=(ChildAwaiter&&) = delete;
      ~ChildAwaiter() {
        if (child) child.destroy();
      }
      bool await_ready() noexcept;
      bool await_suspend(Handle h) noexcept;
      void await_resume() noexcept;
    };
    ChildAwaiter await_transform(Routine&& child);
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Runs the next step of this routine tree if its innermost routine's wait is over.
  // Returns true when the whole tree has finished.
  bool StepIfDue(uint64_t frame, double time);

 private:
  Handle handle_{};
};

class RoutineScope;

// A running routine as seen from outside: lets the owner ask whether it still runs, or stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  void Stop();

 private:
  friend class RoutineScope;
  friend class FrameLoop;
  struct Task;
  explicit RoutineHandle(std::weak_ptr<Task> t) : task_(std::move(t)) {}
  std::weak_ptr<Task> task_;
};

// Owns routines; destroying it ends them.
class RoutineScope {
 public:
  RoutineScope() = default;
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;
  ~RoutineScope() { StopAll(); }

  // Runs the first step of `r` at once and, unless it already finished, hands it to the frame loop.
  RoutineHandle Start(Routine r);
  void StopAll();
  // Number of routines of this scope that have not finished.
  int RunningCount() const;

 private:
  std::vector<std::shared_ptr<RoutineHandle::Task>> tasks_;
};

// The one frame loop of the program. The backend (window or headless) calls Tick once per frame:
// component updates first, then routines.
class FrameLoop {
 public:
  using UpdateId = uint64_t;

  static FrameLoop& Main();

  // One frame of `dt` seconds.
  void Tick(double dt);

  double Time() const { return time_; }
  double DeltaTime() const { return dt_; }
  uint64_t FrameCount() const { return frame_; }

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Per-frame callbacks run in the order they were added, before routines.
  UpdateId AddUpdate(std::function<void()> fn);
  void RemoveUpdate(UpdateId id);

  // Routines currently alive in the loop (for tests and the debug panel).
  int RoutineCount() const;

  // Drops every routine and callback and resets time (tests, and a clean shutdown).
  void Reset();

 private:
  friend class RoutineScope;
  friend class Routine;
  void Adopt(const std::shared_ptr<RoutineHandle::Task>& t);

  double time_ = 0.0;
  double dt_ = 0.0;
  uint64_t frame_ = 0;
  int targetFrameRate_ = 60;
  UpdateId nextUpdateId_ = 1;
  std::vector<std::pair<UpdateId, std::function<void()>>> updates_;
  std::vector<std::weak_ptr<RoutineHandle::Task>> tasks_;
};

// Steps the main loop headless with a fixed frame time (tests and the command line).
class HeadlessLoop {
 public:
  explicit HeadlessLoop(double frameSeconds = 1.0 / 60.0) : dt_(frameSeconds) {}
  void Step(int frames = 1);
  // Steps until `done` returns true or `maxFrames` pass; returns whether it became true.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  double FrameSeconds() const { return dt_; }

 private:
  double dt_;
};

}  // namespace platform
