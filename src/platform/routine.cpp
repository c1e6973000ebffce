/*
 * Runs coroutines step by step from a single frame loop. Start runs the first step and registers
 * the task; afterwards Tick advances time, calls the update callbacks and lets StepIfDue resume
 * the innermost routine of each task whose wait is over. The scope owns tasks, while the loop and
 * the handles hold weak pointers. A routine's frame must not be destroyed while it executes, so
 * stopping a running task only marks it, and Start or Tick frees it once the step returns.
 */
#include "platform/routine.h"

#include <algorithm>
#include <exception>

namespace platform {

struct RoutineHandle::Task {
  Routine root;
  bool running = false;
  bool stopped = false;
};

namespace {
// Summed frame times can fall just short of the exact target; this slack avoids waiting one frame
// more.
constexpr double kTimeEpsilon = 1e-9;
}

void Routine::promise_type::unhandled_exception() { std::terminate(); }

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  resumeFrame = FrameLoop::Main().FrameCount() + 1;
  resumeTime = 0.0;
  return {};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitFrames w) {
  // Zero and negative counts wait one frame. At frame 10, WaitFrames{3} resumes at frame 13;
  // clearing resumeTime removes any earlier time wait.
  resumeFrame = FrameLoop::Main().FrameCount() + static_cast<uint64_t>(std::max(1, w.frames));
  resumeTime = 0.0;
  return {};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  const FrameLoop& loop = FrameLoop::Main();
  resumeFrame = loop.FrameCount() + 1;
  // At time 2.0 a wait of 0.5 ends on the first later frame whose time reaches 2.5.
  resumeTime = loop.Time() + std::max(0.0, w.seconds);
  return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return ChildAwaiter(child.Release());
}

// A child that finishes in this first step never suspends its caller. Its parent is not yet set,
// so its final suspend returns control here.
bool Routine::promise_type::ChildAwaiter::await_ready() noexcept {
  if (!child) return true;
  child.resume();  // the awaited routine starts at once
  return child.done();
}

// Links both ways: StepIfDue follows child down to the routine to resume, and the child's end
// follows parent back up.
bool Routine::promise_type::ChildAwaiter::await_suspend(Handle h) noexcept {
  self = h;
  child.promise().parent = h;
  h.promise().child = child;
  return true;
}

void Routine::promise_type::ChildAwaiter::await_resume() noexcept {
  // The link must go before the awaiter destroys the child's frame, or StepIfDue would follow a
  // dead handle.
  if (self) self.promise().child = {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::StepIfDue(uint64_t frame, double time) {
  if (Done()) return true;
  Handle leaf = handle_;
  while (leaf.promise().child) leaf = leaf.promise().child;
  const promise_type& p = leaf.promise();
  if (frame < p.resumeFrame || time + kTimeEpsilon < p.resumeTime) return false;
  leaf.resume();
  // Asks the root, not the leaf: the resume may have finished the leaf and destroyed its frame.
  return Done();
}

bool RoutineHandle::IsRunning() const {
  auto t = task_.lock();
  return t && !t->stopped && !t->root.Done();
}

void RoutineHandle::Stop() {
  auto t = task_.lock();
  if (!t) return;
  t->stopped = true;
  if (!t->running) t->root = Routine{};
}

RoutineHandle RoutineScope::Start(Routine r) {
  auto task = std::make_shared<RoutineHandle::Task>();
  task->root = std::move(r);
  // Finished tasks are removed only here, so tasks_ may hold ended ones between starts.
  std::erase_if(tasks_, [](const auto& t) { return t->stopped || t->root.Done(); });
  tasks_.push_back(task);
  FrameLoop::Main().Adopt(task);
  RoutineHandle handle(task);
  if (!task->root.Valid()) return handle;
  // The first step may destroy this scope (its owner); touch only the task from here on.
  task->running = true;
  task->root.handle().resume();
  task->running = false;
  if (task->stopped || task->root.Done()) task->root = Routine{};
  return handle;
}

void RoutineScope::StopAll() {
  for (auto& t : tasks_) {
    t->stopped = true;
    if (!t->running) t->root = Routine{};
  }
  tasks_.clear();
}

int RoutineScope::RunningCount() const {
  return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
    return !t->stopped && !t->root.Done();
  }));
}

FrameLoop& FrameLoop::Main() {
  static FrameLoop loop;
  return loop;
}

void FrameLoop::Adopt(const std::shared_ptr<RoutineHandle::Task>& t) { tasks_.push_back(t); }

void FrameLoop::Tick(double dt) {
  dt_ = dt;
  time_ += dt;
  ++frame_;

  // Callbacks added during this frame start next frame; removed ones are skipped at once.
  const size_t updateCount = updates_.size();
  // The second bound covers a callback that shrinks the list, as Reset does.
  for (size_t i = 0; i < updateCount && i < updates_.size(); ++i) {
    if (updates_[i].second) {
      auto fn = updates_[i].second;  // the callback may remove itself
      fn();
    }
  }
  std::erase_if(updates_, [](const auto& u) { return !u.second; });

  // Routines started during this loop have already run their first step, so they wait for the next
  // frame.
  const size_t taskCount = tasks_.size();
  for (size_t i = 0; i < taskCount; ++i) {
    // The lock keeps the task alive through the step even if its scope is destroyed.
    auto t = tasks_[i].lock();
    if (!t || t->stopped || t->root.Done()) continue;
    t->running = true;
    const bool done = t->root.StepIfDue(frame_, time_);
    t->running = false;
    if (done || t->stopped) t->root = Routine{};
  }
  std::erase_if(tasks_, [](const auto& w) {
    auto t = w.lock();
    return !t || t->stopped || t->root.Done();
  });
}

FrameLoop::UpdateId FrameLoop::AddUpdate(std::function<void()> fn) {
  const UpdateId id = nextUpdateId_++;
  updates_.emplace_back(id, std::move(fn));
  return id;
}

void FrameLoop::RemoveUpdate(UpdateId id) {
  // The entry is emptied, not erased, so the indexes Tick is using stay valid.
  for (auto& u : updates_)
    if (u.first == id) u.second = nullptr;
}

int FrameLoop::RoutineCount() const {
  int n = 0;
  for (const auto& w : tasks_) {
    auto t = w.lock();
    if (t && !t->stopped && !t->root.Done()) ++n;
  }
  return n;
}

// nextUpdateId_ is kept, so an id from before the reset cannot remove a newer callback.
void FrameLoop::Reset() {
  for (auto& w : tasks_) {
    if (auto t = w.lock()) {
      t->stopped = true;
      if (!t->running) t->root = Routine{};
    }
  }
  tasks_.clear();
  updates_.clear();
  time_ = 0.0;
  dt_ = 0.0;
  frame_ = 0;
}

void HeadlessLoop::Step(int frames) {
  for (int i = 0; i < frames; ++i) FrameLoop::Main().Tick(dt_);
}

// The condition is tested before each tick and once after the last: maxFrames 2 allows two ticks
// and three tests.
bool HeadlessLoop::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    FrameLoop::Main().Tick(dt_);
  }
  return done();
}

}  // namespace platform
