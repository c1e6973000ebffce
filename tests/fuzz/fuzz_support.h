#pragma once
// What every fuzz target sets around the code it feeds: a memory store, a fixed clock, a seeded
// random source, no uploads and a fresh frame loop. Made once per process; Fresh() before each
// input, so that one input never sees what another left behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mg/server_calls.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"

namespace fuzzsupport {

class World {
 public:
  World() {
    platform::Service<platform::KeyValueStore>::Set(store_.get());
    platform::Service<platform::Clock>::Set(&clock_);
    platform::Service<platform::Random>::Set(&random_);
    platform::Service<MG::GameServerCalls>::Set(&server_);
  }
  platform::KeyValueStore& Store() { return *store_; }
  void Fresh() {
    platform::FrameLoop::Main().Reset();
    store_->DeleteAll();
    random_.Seed(1);
  }

 private:
  std::unique_ptr<platform::KeyValueStore> store_ = platform::MakeMemoryStore();
  platform::FixedClock clock_{{2024, 5, 1, 13, 45, 7}};
  platform::Random random_{1};
  MG::NoServerCalls server_;
};

inline World& Fresh() {
  static World world;
  world.Fresh();
  return world;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return size ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
}

// The input cut at every `sep` (empty parts kept).
inline std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// A broken promise of the parser: report it and abort, so the fuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzzsupport

#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) ::fuzzsupport::Broken(#cond, __FILE__, __LINE__); \
  } while (0)
