#pragma once
// Ray against the triangles of a mesh: exact picking where a collider box is only a rough shape
// (a tall piece's box reaches over the short piece behind it; the drawn model does not).
#include <optional>

#include "platform/scene/math.h"
#include "platform/scene/world.h"

namespace platform {

// Distance along `ray` (world units) to the nearest triangle of `mesh` placed by `world`, both
// faces counted; nullopt when the ray misses or the hit lies beyond `maxDistance`.
std::optional<float> RaycastMesh(const Mesh& mesh, const Mat4& world, const Ray& ray, float maxDistance);

}  // namespace platform
