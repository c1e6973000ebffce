#pragma once
// A seedable source of uniform random integers. The game uses one instance; tests seed it.
#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float RangeFloat(float minInclusive, float maxInclusive);

 private:
  std::mt19937_64 engine_;
};

// The program's random source (Service<Random> if installed, else a process-wide one).
Random& CurrentRandom();

}  // namespace platform
