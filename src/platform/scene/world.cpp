/*
 * Builds pictures and meshes in memory, turns camera settings into matrices and rays, and finds
 * what a ray hits. Shape textures are painted pixel by pixel from a distance to the shape's edge,
 * and sprites wrap a texture with the part to show. Mesh makers fill plain vertex and index lists
 * that Combine can merge. A pick starts as a canvas point, becomes a world ray by undoing the
 * camera's matrices, and is then tested against the scene's enabled colliders. The main camera and
 * the colliders are looked up in Scene::Main() on each call, so nothing here caches them.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>

#include "platform/scene/scene.h"

namespace platform {

// Sizes below 1 become 1, so the buffer is never empty. The pixel count reads the clamped members,
// which relies on width_ and height_ being declared before pixels_.
Texture::Texture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

// Points outside are ignored, so shapes may be drawn over the edge. The version stays as it is:
// call Touch() after editing a texture that has already been uploaded.
void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  p[0] = to8(c.r);
  p[1] = to8(c.g);
  p[2] = to8(c.b);
  p[3] = to8(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return Color::Rgb(p[0], p[1], p[2], p[3]);
}

std::shared_ptr<Texture> Texture::Solid(Color c) {
  auto t = std::make_shared<Texture>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) t->SetPixel(x, y, c);
  return t;
}

namespace {
// Coverage of a pixel by a shape given its signed distance (negative inside), smooth over a pixel.
float Coverage(float sd) { return std::clamp(0.5f - sd, 0.0f, 1.0f); }

// Measures to the rectangle shrunk by r on each side, then takes r off again, which rounds the
// corners. For a 22 by 22 shape with r 10, the corner pixel at (0.5, 0.5) has qx = qy = 9.5, so
// its distance is about 13.4 - 10 = 3.4: outside, coverage 0.
float RoundedRectDistance(float px, float py, float w, float h, float r) {
  const float qx = std::abs(px - w / 2) - (w / 2 - r);
  const float qy = std::abs(py - h / 2) - (h / 2 - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
}  // namespace

std::shared_ptr<Texture> Texture::RoundedRect(int width, int height, int radius) {
  auto t = std::make_shared<Texture>(width, height);
  const float r = static_cast<float>(std::clamp(radius, 0, std::min(width, height) / 2));
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      const float sd = RoundedRectDistance(x + 0.5f, y + 0.5f, static_cast<float>(t->Width()),
                                           static_cast<float>(t->Height()), r);
      t->SetPixel(x, y, Color(1, 1, 1, Coverage(sd)));
    }
  return t;
}

std::shared_ptr<Texture> Texture::Circle(int d) {
  auto t = std::make_shared<Texture>(d, d);
  const float c = d / 2.0f;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float dist = std::hypot(x + 0.5f - c, y + 0.5f - c);
      // The half pixel added here makes coverage equal c - dist, so the edge fades to nothing
      // exactly at the texture's border instead of being cut off there.
      t->SetPixel(x, y, Color(1, 1, 1, Coverage(dist - c + 0.5f)));
    }
  return t;
}

std::shared_ptr<Texture> Texture::Ring(int d, int thickness) {
  auto t = std::make_shared<Texture>(d, d);
  const float c = d / 2.0f;
  // Middle of the band, set in by half a pixel so the outer fade fits in the texture. With d 20
  // and thickness 4, mid is 7.5 and the band runs from 5.5 to 9.5.
  const float mid = c - 0.5f - thickness / 2.0f;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float dist = std::hypot(x + 0.5f - c, y + 0.5f - c);
      t->SetPixel(x, y, Color(1, 1, 1, Coverage(std::abs(dist - mid) - thickness / 2.0f)));
    }
  return t;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t, std::string name, float ppu) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(t);
  s->name = std::move(name);
  s->pixelsPerUnit = ppu;
  return s;
}

std::shared_ptr<Sprite> Sprite::RoundedRect(int radius) {
  // Every panel and button asks for one: each radius is drawn once and its picture shared (one
  // upload, and neighbours of the same radius draw in one batch). Each caller gets its own sprite.
  static std::map<int, std::shared_ptr<Texture>> pictures;
  // Two corners plus a two-pixel middle that can stretch: radius 10 gives 22 pixels. Since the
  // texture is shared, editing its pixels changes the other sprites of that radius too.
  const int size = std::max(4, radius * 2 + 2);
  std::shared_ptr<Texture>& picture = pictures[radius];
  if (!picture) picture = Texture::RoundedRect(size, size, radius);
  auto s = FromTexture(picture, "RoundedRect");
  const float b = static_cast<float>(radius);
  s->border = {b, b, b, b};
  return s;
}

Vec2 Sprite::PixelSize() const {
  if (!texture) return {0, 0};
  return {uvRect.z * texture->Width(), uvRect.w * texture->Height()};
}

// An empty mesh answers zero rather than the huge starting value; BoundsMax does the same.
Vec3 Mesh::BoundsMin() const {
  Vec3 m(std::numeric_limits<float>::max());
  for (auto& p : positions) m = glm::min(m, p);
  return positions.empty() ? Vec3(0) : m;
}

Vec3 Mesh::BoundsMax() const {
  Vec3 m(std::numeric_limits<float>::lowest());
  for (auto& p : positions) m = glm::max(m, p);
  return positions.empty() ? Vec3(0) : m;
}

// Sums face normals at each vertex. The cross product is left unnormalised, so its length grows
// with the triangle's area and large faces weigh more. Vertices are smoothed only where triangles
// share an index, not merely a position.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<size_t>(k)]] += n;
  }
  // A vertex without triangles, or with only flat ones, has a zero sum that cannot be normalised;
  // it gets straight up.
  for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
  ++version;
}

// Each face has its own four vertices, 24 in all, so edges stay hard and each face has the full
// texture.
std::shared_ptr<Mesh> MakeBox(Vec3 size) {
  auto m = std::make_shared<Mesh>();
  const Vec3 h = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // This order makes u cross v equal n, so the corners run counter-clockwise seen from outside.
    // Swapping the operands would turn the faces inward.
    const Vec3 v = glm::cross(n, u);
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2& c : corners) {
      m->positions.push_back((n + u * c.x + v * c.y) * h);
      m->normals.push_back(n);
      m->uvs.push_back((c + Vec2(1)) * 0.5f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
  }
  return m;
}

// Each row has segments + 1 vertices: the last repeats the first position with u = 1 instead of 0,
// so the texture does not run backwards across the final strip.
std::shared_ptr<Mesh> MakeLathe(const std::vector<Vec2>& profile, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(3, segments);
  const size_t rows = profile.size();
  // One row makes no surface and would divide by zero in the v coordinate, so the mesh comes back
  // empty.
  if (rows < 2) return m;
  for (size_t i = 0; i < rows; ++i)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(s) / static_cast<float>(segments);
      m->positions.push_back({profile[i].x * std::cos(a), profile[i].y, profile[i].x * std::sin(a)});
      m->uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                        static_cast<float>(i) / static_cast<float>(rows - 1)});
    }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t i = 0; i + 1 < rows; ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // a and b are neighbours on this row, c and d the ones above them on the next. With 24
      // segments the stride is 25, so row 1 starts at index 25.
      const uint32_t a = i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  m->RecalculateNormals();
  // Seam vertices share a position: average their normals so the seam does not show.
  for (uint32_t i = 0; i < rows; ++i) {
    Vec3& n0 = m->normals[i * stride];
    Vec3& n1 = m->normals[i * stride + static_cast<uint32_t>(segments)];
    const Vec3 sum = n0 + n1;
    n0 = n1 = glm::length(sum) > 0 ? glm::normalize(sum) : Vec3(0, 1, 0);
  }
  return m;
}

std::shared_ptr<Mesh> MakeQuad(Vec2 size) {
  auto m = std::make_shared<Mesh>();
  const Vec2 h = size * 0.5f;
  // Wound clockwise seen from +Z, which matches the -Z normal. The lower corners have v = 1
  // because texture rows start at the top.
  m->positions = {{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}};
  m->normals.assign(4, Vec3(0, 0, -1));
  m->uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// Indices are shifted by the vertices already written, and ranges are rebuilt for the output.
// Joining two boxes, the second one's index 0 becomes 24 and its range starts at 36. Null meshes
// are skipped and add no sub-mesh, which moves later material slots down.
std::shared_ptr<Mesh> Combine(const std::vector<std::pair<std::shared_ptr<Mesh>, Mat4>>& parts) {
  auto out = std::make_shared<Mesh>();
  for (auto& [mesh, xf] : parts) {
    if (!mesh) continue;
    const uint32_t base = static_cast<uint32_t>(out->positions.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale, where
    // the plain matrix would tilt them.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
      out->positions.push_back(Vec3(xf * Vec4(mesh->positions[i], 1)));
      out->normals.push_back(i < mesh->normals.size() ? glm::normalize(nm * mesh->normals[i]) : Vec3(0, 1, 0));
      out->uvs.push_back(i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0));
    }
    std::vector<Mesh::SubMesh> subs = mesh->subMeshes;
    if (subs.empty()) subs.push_back({0, static_cast<uint32_t>(mesh->indices.size())});
    for (auto& sm : subs) {
      const uint32_t first = static_cast<uint32_t>(out->indices.size());
      for (uint32_t k = 0; k < sm.indexCount; ++k) out->indices.push_back(base + mesh->indices[sm.firstIndex + k]);
      out->subMeshes.push_back({first, sm.indexCount});
    }
  }
  return out;
}

Vec2 SpriteRenderer::WorldSize() const {
  if (!sprite) return {0, 0};
  return sprite->PixelSize() / std::max(1e-6f, sprite->pixelsPerUnit);
}

float Camera::Aspect() const {
  return (CanvasWidth * rect.z) / std::max(1e-6f, CanvasHeight * rect.w);
}

// Uses position and rotation only, so the node's own scale does not stretch the view.
Mat4 Camera::ViewMatrix() const {
  const Node& n = GetNode();
  Mat4 world = glm::translate(Mat4(1.0f), n.Position()) * glm::mat4_cast(n.Rotation());
  return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  Mat4 p;
  if (orthographic) {
    const float h = orthographicSize, w = h * Aspect();
    p = glm::ortho(-w, w, -h, h, nearClip, farClip);
  } else {
    p = glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
  }
  // Applied after projection, the shift is multiplied by w and divided out again, so it moves near
  // and far points by the same amount on screen.
  if (lensShift != Vec2(0, 0)) p = glm::translate(Mat4(1.0f), Vec3(lensShift, 0)) * p;
  // Our +Z forward is GL's -Z.
  return p * glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
}

// Maps the point to -1..1 within the viewport, then unprojects it on the near and far planes to
// get a direction. With a full viewport, x = 180 of 720 gives nx = -0.5.
Ray Camera::ScreenPointToRay(Vec2 cp) const {
  const float nx = ((cp.x / CanvasWidth) - rect.x) / rect.z * 2.0f - 1.0f;
  const float ny = ((cp.y / CanvasHeight) - rect.y) / rect.w * 2.0f - 1.0f;
  const Mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  Vec4 a = inv * Vec4(nx, ny, -1, 1);
  Vec4 b = inv * Vec4(nx, ny, 1, 1);
  const Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  Ray r;
  r.direction = glm::normalize(pb - pa);
  // Perspective rays start at the camera, as players expect distances from the eye.
  r.origin = orthographic ? pa : GetNode().Position();
  return r;
}

// Check z before using x and y: behind a perspective camera z is negative and the point comes out
// mirrored.
Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  const Vec4 v = ViewMatrix() * Vec4(w, 1);
  const Vec4 c = ProjectionMatrix() * v;
  const Vec3 ndc = Vec3(c) / (std::abs(c.w) < 1e-9f ? 1e-9f : c.w);
  return {((ndc.x + 1) * 0.5f * rect.z + rect.x) * CanvasWidth,
          ((ndc.y + 1) * 0.5f * rect.w + rect.y) * CanvasHeight, v.z};
}

Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : Scene::Main().FindAll<Camera>())
    if (c->Enabled() && (!best || c->depth < best->depth)) best = c;
  return best;
}

namespace {
// Ray against an axis-aligned box in local space; returns the entering parameter.
std::optional<float> Slab(Vec3 o, Vec3 d, Vec3 mn, Vec3 mx) {
  // The ray is inside the box where its spans on the three axes overlap. From z = -3 along +Z, a
  // unit box at the origin spans 2.5 to 3.5, so the answer is 2.5.
  float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: dividing would blow up, so the ray either starts between
    // them or misses.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < mn[i] || o[i] > mx[i]) return std::nullopt;
      continue;
    }
    float a = (mn[i] - o[i]) / d[i], b = (mx[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return std::nullopt;
  }
  if (t1 < 0) return std::nullopt;
  // A ray starting inside the box hits at distance 0.
  return std::max(t0, 0.0f);
}
}  // namespace

std::optional<float> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Mat4 inv = glm::inverse(GetNode().WorldMatrix());
  const Vec3 o = Vec3(inv * Vec4(ray.origin, 1));
  // w = 0 keeps translation out of the direction. It must not be normalised: at node scale 2 its
  // length is 0.5, which lets a parameter of 5 still mean 5 world units.
  const Vec3 d = Vec3(inv * Vec4(ray.direction, 0));
  auto t = Slab(o, d, center - size * 0.5f, center + size * 0.5f);
  if (!t) return std::nullopt;
  // The local parameter is the world one too (d is the mapped world direction).
  const float dist = *t;
  if (dist > maxDistance) return std::nullopt;
  return dist;
}

// Solves the quadratic with its leading factor taken as 1, so the ray's direction must have unit
// length.
std::optional<float> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Mat4 w = GetNode().WorldMatrix();
  const Vec3 c = Vec3(w * Vec4(center, 1));
  // Uneven scale does not make an ellipsoid; the sphere grows by the largest axis scale.
  const float scale = std::max({glm::length(Vec3(w[0])), glm::length(Vec3(w[1])), glm::length(Vec3(w[2]))});
  const float r = radius * scale;
  const Vec3 oc = ray.origin - c;
  const float b = glm::dot(oc, ray.direction);
  const float disc = b * b - (glm::dot(oc, oc) - r * r);
  if (disc < 0) return std::nullopt;
  const float s = std::sqrt(disc);
  float t = -b - s;
  // Starting inside, the near crossing lies behind, so the far one is returned. This differs from
  // the box, which answers 0.
  if (t < 0) t = -b + s;
  if (t < 0 || t > maxDistance) return std::nullopt;
  return t;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t mask) {
  std::vector<RaycastHit> hits;
  for (Collider* c : Scene::Main().FindAll<Collider>()) {
    if (!c->Enabled()) continue;
    const int layer = c->GetNode().Layer();
    // Shifting by a layer outside 0..31 would be undefined, so such nodes are skipped even with
    // AllLayers.
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
    if (auto t = c->Intersect(ray, maxDistance)) hits.push_back({c, c->NodePtr(), ray.At(*t), *t});
  }
  // Stable, so hits at equal distance keep the order in which the scene listed them.
  std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  return hits;
}

// Gathers and sorts all hits before taking the first, so it costs as much as RaycastAll.
std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t mask) {
  auto all = RaycastAll(ray, maxDistance, mask);
  if (all.empty()) return std::nullopt;
  return all.front();
}

}  // namespace platform
