#pragma once
// Vectors, colours and rotations of the scene.
//
// Space is left-handed with Y up; Euler angles are degrees applied in the order Z, X, Y, so
// EulerToQuat({90, 0, 0}) turns +Z (forward) to -Y (straight down) and +Y (up) to +Z.
// The matrices are the usual ones; only the renderer converts to GL's right-handed clip space.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color Rgb(int r, int g, int b, int a = 255) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  bool operator==(const Color&) const = default;
  Vec4 ToVec4() const { return {r, g, b, a}; }
};

Quat EulerToQuat(const Vec3& degrees);
// Angles as the scene reports them, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
float NormalizeAngle(float degrees);  // to [0, 360)

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 At(float d) const { return origin + direction * d; }
};

}  // namespace platform
