/*
 * Runs a GameReview to its end without a frame loop, calling Step until its state is no longer
 * Running. The engine comes from a starter that launches a process on each Start call; the
 * Stockfish starter is shared and static, so reviews can hold its address.
 */
#pragma once
// Reviews run to their end as the frame loop would run them, bounded by steps and wall time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "review/game_review.h"

namespace reviewtest {

class ProgramStarter : public platform::EngineStarter {
 public:
  explicit ProgramStarter(std::string program, std::vector<std::string> args = {})
      : program_(std::move(program)), args_(std::move(args)) {}
  std::unique_ptr<platform::EngineChannel> Start() override { return platform::StartEngineProcess(program_, args_); }

 private:
  std::string program_;
  std::vector<std::string> args_;
};

inline ProgramStarter& Stockfish() {
  static ProgramStarter s(platform::FindEngineProgram(""));
  return s;
}

inline std::string FakeEngine() { return std::string(TAVELON_SOURCE_DIR) + "/tests/review/fake_engine.sh"; }

// True means only that the review ended, perhaps as Failed, so callers check the state next. False
// means a limit ran out.
inline bool RunToEnd(GameReview& r) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  for (int frame = 0; frame < 1000000 && std::chrono::steady_clock::now() < until; ++frame) {
    r.Step();
    if (r.GetState() != GameReview::State::Running) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

}  // namespace reviewtest
