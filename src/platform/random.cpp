#include "platform/random.h"

#include <cmath>
#include <limits>

#include "platform/service.h"

namespace platform {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::RangeFloat(float minInclusive, float maxInclusive) {
  if (!(maxInclusive > minInclusive)) return minInclusive;
  // The distribution is half-open; widen it by one step so the top value can come up.
  std::uniform_real_distribution<float> d(
      minInclusive, std::nextafter(maxInclusive, std::numeric_limits<float>::infinity()));
  float v = d(engine_);
  return v > maxInclusive ? maxInclusive : v;
}

Random& CurrentRandom() {
  if (Random* r = Service<Random>::TryGet()) return *r;
  static Random process;
  return process;
}

}  // namespace platform
