#pragma once
// A clean frame loop, scene and input for one test.
//
//   TEST(MyScreen, Opens) {
//     platform::ScopedHeadlessScene world;
//     platform::Scene& s = world.scene();
//     ... build nodes ...
//     world.Tap({360, 640});   // press this frame, release the next
//     world.Step(3);
//   }
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"

namespace platform {

class ScopedHeadlessScene {
 public:
  explicit ScopedHeadlessScene(double frameSeconds = 1.0 / 60.0) : loop_(frameSeconds) { Clean(); }
  ~ScopedHeadlessScene() { Clean(); }
  ScopedHeadlessScene(const ScopedHeadlessScene&) = delete;
  ScopedHeadlessScene& operator=(const ScopedHeadlessScene&) = delete;

  Scene& scene() { return Scene::Main(); }
  HeadlessLoop& loop() { return loop_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      loop_.Step(1);
      Scene::Main().SafePoint();
    }
  }
  // A press at p in the next frame and its release in the one after; steps both.
  void Tap(Vec2 p) {
    Input::QueuePointerMove(p);
    Input::QueuePointerDown(p);
    Step(1);
    Input::QueuePointerUp(p);
    Step(1);
  }
  // Press at a, move to b over `frames` frames, release at b.
  void Drag(Vec2 a, Vec2 b, int frames) {
    Input::QueuePointerMove(a);
    Input::QueuePointerDown(a);
    Step(1);
    for (int i = 1; i <= frames; ++i) {
      Input::QueuePointerMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
      Step(1);
    }
    Input::QueuePointerUp(b);
    Step(1);
  }
  void Key(platform::Key k) {
    Input::QueueKey(k);
    Step(1);
  }

 private:
  void Clean() {
    FrameLoop::Main().Reset();
    Input::Reset();
    Scene::Main().Reset();
  }
  HeadlessLoop loop_;
};

}  // namespace platform
