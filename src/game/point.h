/*
 * Carries a pair of 32-bit coordinates and lets it serve as a key in hashed containers. The
 * std::hash specialization forwards to GetHashCode, and the defaulted equality compares both
 * fields, so equal points hash alike.
 */
#pragma once
// The in-house integer point: the ray walker's squares.
#include <cstdint>
#include <functional>
#include <string>

namespace MG {

struct Point {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Point() = default;
  constexpr Point(int32_t px, int32_t py) : x(px), y(py) {}

  Point Clone() const { return *this; }
  void Set(const Point& p) { x = p.x, y = p.y; }
  void Set(int px, int py) { x = px, y = py; }
  // Float coordinates truncate toward zero.
  void Set(float px, float py) { x = static_cast<int32_t>(px), y = static_cast<int32_t>(py); }
  template <class Vec2>
    requires requires(const Vec2& v) { v.x; v.y; }
  // A Point argument takes the non-template overload and stays exact; other vector types pass
  // through float and are truncated.
  void Set(const Vec2& v) {
    Set(static_cast<float>(v.x), static_cast<float>(v.y));
  }
  std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
  bool Equals(const Point& o) const { return *this == o; }
  // The hash of a 32-bit integer is the integer itself.
  int32_t GetHashCode() const {
    const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    // Unsigned arithmetic wraps where signed overflow would be undefined: (1, 2) gives 3 ^
    // 0xFFFFFFFF, which is -4.
    return static_cast<int32_t>((ux + uy) ^ (ux - uy));
  }
  constexpr bool operator==(const Point&) const = default;

  static const Point One;
  static const Point Zero;
};

// Defined out here because Point is still incomplete inside its own body.
inline constexpr Point Point::One{1, 1};
inline constexpr Point Point::Zero{0, 0};

}  // namespace MG

template <>
struct std::hash<MG::Point> {
  size_t operator()(const MG::Point& p) const noexcept { return static_cast<size_t>(p.GetHashCode()); }
};
