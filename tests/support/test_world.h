#pragma once
// One test's world: the services the game reaches for (the settings store, the clock, the random
// source, the upload sender) installed for the test's lifetime, and the frame loop and the
// hand-off between screens as a fresh run has them, before the test and again after it. A
// fixture derives from it, so the services are in place before its own members and are torn
// down after them.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/game_handoff.h"
#include "mg/server_calls.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"

namespace testsupport {

inline constexpr platform::LocalDateTime kTestNow{2024, 5, 1, 13, 45, 7};

// Records the uploads the game makes instead of sending them.
class ServerCallRecorder : public MG::GameServerCalls {
 public:
  std::vector<int> tutorials;
  std::vector<MG::FinishedGame> games;
  void UpdateTutorial(int tutorial) override { tutorials.push_back(tutorial); }
  void InsertKifu(const MG::FinishedGame& game) override { games.push_back(game); }
};

// The frame loop and the hand-off as the program starts with them.
inline void FreshRun() {
  platform::FrameLoop::Main().Reset();
  GameHandoff::Reset();
}

// What differs between worlds: the clock's time (none: the system clock runs, as the computer's
// timing needs) and the seed of the random source.
struct WorldOptions {
  std::optional<platform::LocalDateTime> now = kTestNow;
  uint64_t seed = 1;
};

class TestWorld {
 public:
  explicit TestWorld(WorldOptions o = {}) : clock(o.now.value_or(kTestNow)), fixedClock_(o.now.has_value()), random(o.seed) {
    FreshRun();
  }
  ~TestWorld() { FreshRun(); }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeScope{store.get()};
  platform::FixedClock clock;

 private:
  bool fixedClock_;

 public:
  platform::ScopedService<platform::Clock> clockScope{fixedClock_ ? &clock : nullptr};
  platform::Random random;
  platform::ScopedService<platform::Random> randomScope{&random};
  ServerCallRecorder server;
  platform::ScopedService<MG::GameServerCalls> serverScope{&server};
};

}  // namespace testsupport
