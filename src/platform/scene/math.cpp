/*
 * Converts between Euler degrees and quaternions; both directions must assume the same axis order,
 * or a round trip yields a different rotation.
 */
#include "platform/scene/math.h"

#include <algorithm>
#include <cmath>

namespace platform {

Quat EulerToQuat(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;  // Z first, then X, then Y
}

float NormalizeAngle(float deg) {
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0.0f;  // keep 360 - epsilon from reading as 360
  return a;
}

Vec3 QuatToEuler(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. R = Ry * Rx * Rz.
  const float r12 = m[2][1], r02 = m[2][0], r22 = m[2][2], r10 = m[0][1], r11 = m[1][1];
  // Rounding can push the value just past 1, where asin would give NaN.
  const float sx = std::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(r02, r22);
    z = std::atan2(r10, r11);
  } else {
    // Near 90 degrees of X, Y and Z turn about the same axis, so Y takes the whole turn.
    const float r20 = m[0][2], r00 = m[0][0];
    y = std::atan2(-r20, r00);
    z = 0.0f;
  }
  return {NormalizeAngle(glm::degrees(x)), NormalizeAngle(glm::degrees(y)),
          NormalizeAngle(glm::degrees(z))};
}

}  // namespace platform
