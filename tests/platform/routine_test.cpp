/*
 * Checks when coroutines run as the frame loop is stepped by hand, and when they end. A
 * RoutineScope starts and owns the routines, HeadlessLoop moves the frames on, and the routines
 * write to a trace whose order is compared. FrameLoop::Main is one object shared by the tests, so
 * the fixture resets it before and after each of them.
 */
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using platform::FrameLoop;
using platform::HeadlessLoop;
using platform::Routine;
using platform::RoutineScope;

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { FrameLoop::Main().Reset(); }
  void TearDown() override { FrameLoop::Main().Reset(); }
  // Each step counts as 0.1 s, which is what the timed waits below are measured against.
  HeadlessLoop loop{0.1};
  std::vector<std::string> trace;
};

// Every step is followed by a wait for the next frame, so "end" comes one frame after the last
// step: with 3 steps, in the third frame after the start. The trace is held by reference across
// these waits and has to outlive the routine.
Routine Counter(std::vector<std::string>& trace, int steps) {
  for (int i = 0; i < steps; ++i) {
    trace.push_back("step" + std::to_string(i));
    co_await platform::NextFrame{};
  }
  trace.push_back("end");
}

Routine Parent(std::vector<std::string>& trace) {
  trace.push_back("parent-start");
  co_await Counter(trace, 2);
  trace.push_back("parent-after-child");
  co_await platform::WaitForSeconds{0.25};
  trace.push_back("parent-end");
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOncePerFrame) {
  RoutineScope scope;
  auto h = scope.Start(Counter(trace, 3));
  EXPECT_EQ(trace, (std::vector<std::string>{"step0"}));
  loop.Step();
  loop.Step();
  EXPECT_EQ(trace.back(), "step2");
  EXPECT_TRUE(h.IsRunning());
  loop.Step();
  EXPECT_EQ(trace.back(), "end");
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(FrameLoop::Main().RoutineCount(), 0);
}

TEST_F(RoutineTest, AwaitedRoutineStartsAtOnceAndReturnsInTheFrameItEnds) {
  RoutineScope scope;
  scope.Start(Parent(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "step0"}));
  loop.Step();  // step1
  loop.Step();  // child ends, parent goes on in the same frame
  EXPECT_EQ(trace.back(), "parent-after-child");
  loop.Step();  // 0.1 s of 0.25
  loop.Step();  // 0.2 s
  EXPECT_EQ(trace.back(), "parent-after-child");
  loop.Step();  // 0.3 s
  EXPECT_EQ(trace.back(), "parent-end");
}

TEST_F(RoutineTest, RoutinesEndWithTheirOwner) {
  auto scope = std::make_unique<RoutineScope>();
  auto h = scope->Start(Parent(trace));
  scope.reset();
  // The handle outlives the scope and must then report that the routine has ended.
  EXPECT_FALSE(h.IsRunning());
  loop.Step(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start", "step0"}));
}

// The owner is passed by reference, so the reset destroys the very scope that runs this routine.
// The current step must still be able to reach its next wait, which is why "after" is expected in
// the trace and "never" is not.
Routine DestroysOwner(std::unique_ptr<RoutineScope>& owner, std::vector<std::string>& trace) {
  co_await platform::NextFrame{};
  trace.push_back("before");
  owner.reset();  // the owner goes away while this routine runs
  trace.push_back("after");
  co_await platform::NextFrame{};
  trace.push_back("never");
}

TEST_F(RoutineTest, OwnerDestroyedFromInsideItsRoutine) {
  auto scope = std::make_unique<RoutineScope>();
  scope->Start(DestroysOwner(scope, trace));
  loop.Step(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(FrameLoop::Main().RoutineCount(), 0);
}

TEST_F(RoutineTest, UpdatesRunBeforeRoutinesAndCanRemoveThemselves) {
  RoutineScope scope;
  FrameLoop::UpdateId id = 0;
  int calls = 0;
  // The lambda holds id by reference and reads it only in its second call, long after AddUpdate
  // has returned and filled it in.
  id = FrameLoop::Main().AddUpdate([&] {
    trace.push_back("update");
    if (++calls == 2) FrameLoop::Main().RemoveUpdate(id);
  });
  scope.Start(Counter(trace, 2));
  loop.Step(3);
  // The first frame gives "update" and "step1", the second "update" and "end". In the third the
  // update has removed itself and the routine is over, so nothing is added.
  EXPECT_EQ(trace, (std::vector<std::string>{"step0", "update", "step1", "update", "end"}));
}

}  // namespace
