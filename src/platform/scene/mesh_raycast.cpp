/*
 * Finds the nearest hit by testing the ray against each triangle in world space, so a scaled mesh
 * still gives world distances as long as the ray's direction has unit length.
 */
#include "platform/scene/mesh_raycast.h"

#include <cmath>

namespace platform {

std::optional<float> RaycastMesh(const Mesh& mesh, const Mat4& world, const Ray& ray, float maxDistance) {
  constexpr float kEpsilon = 1e-7f;
  std::optional<float> best;
  const auto at = [&](uint32_t i) { return Vec3(world * Vec4(mesh.positions[i], 1.0f)); };
  // Leftover indices that form no full triangle are ignored: 8 indices give 2 triangles.
  const size_t count = mesh.indices.size() - mesh.indices.size() % 3;
  for (size_t k = 0; k < count; k += 3) {
    const uint32_t i0 = mesh.indices[k], i1 = mesh.indices[k + 1], i2 = mesh.indices[k + 2];
    if (i0 >= mesh.positions.size() || i1 >= mesh.positions.size() || i2 >= mesh.positions.size()) continue;
    // Möller–Trumbore.
    const Vec3 a = at(i0), e1 = at(i1) - a, e2 = at(i2) - a;
    const Vec3 p = glm::cross(ray.direction, e2);
    const float det = glm::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area; dividing by it would be meaningless. Testing the magnitude keeps both faces.
    if (std::fabs(det) < kEpsilon) continue;
    const float inv = 1.0f / det;
    const Vec3 s = ray.origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) continue;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = glm::dot(e2, q) * inv;
    if (t < 0.0f || t > maxDistance) continue;
    if (!best || t < *best) best = t;
  }
  return best;
}

}  // namespace platform
