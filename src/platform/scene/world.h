#pragma once
// The 3D world: textures, sprites, materials, meshes, cameras, the light, colliders, ray casts.
//
//   auto* cam = scene.CreateNode("Main Camera")->AddComponent<Camera>();
//   cam->fieldOfView = 40;                      // or cam->orthographic = true; cam->orthographicSize
//   auto* light = scene.CreateNode("Light")->AddComponent<Light>();   // shines along its node's +Z
//   Node* model = scene.CreateNode("Pawn", piece);
//   model->AddComponent<MeshFilter>()->mesh = MakeLathe(profile, 24);
//   model->AddComponent<MeshRenderer>()->materials = {white, whiteNone};  // one per sub-mesh
//   piece->AddComponent<BoxCollider>()->size = {0.4f, 0.6f, 0.4f};
//   piece->SetLayer(8);
//   if (auto hit = Physics::Raycast(cam->ScreenPointToRay(Input::MousePosition()), 10, 1 << 8))
//     hit->node ...
//
// Textures keep their pixels on the CPU; the renderer uploads them and re-uploads when `version`
// changes. Everything here works headless; only drawing needs the window.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/node.h"

namespace platform {

class Texture {
 public:
  Texture(int width, int height);  // transparent black
  int Width() const { return width_; }
  int Height() const { return height_; }
  // RGBA8, rows from the top.
  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  // Call after changing pixels so the renderer uploads them again.
  void Touch() { ++version_; }
  uint64_t Version() const { return version_; }
  // Smooth sampling (false: nearest, for crisp pixel pictures).
  bool smooth = true;

  static std::shared_ptr<Texture> Solid(Color c = Color::White());
  // A white shape with smooth edges: tint it with the image colour.
  static std::shared_ptr<Texture> RoundedRect(int width, int height, int radius);
  static std::shared_ptr<Texture> Circle(int diameter);
  static std::shared_ptr<Texture> Ring(int diameter, int thickness);

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

// A picture: a texture and the part of it to show, with optional nine-slice borders (pixels).
struct Sprite {
  std::shared_ptr<Texture> texture;
  Vec4 uvRect{0, 0, 1, 1};     // x, y, w, h in 0..1 of the texture, y from the top
  Vec4 border{0, 0, 0, 0};     // left, bottom, right, top in texture pixels (sliced images)
  float pixelsPerUnit = 100.0f;  // world size of a sprite renderer = pixels / pixelsPerUnit
  std::string name;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t, std::string name = {},
                                             float pixelsPerUnit = 100.0f);
  // A rounded rectangle sliced so it keeps its corners at any size.
  static std::shared_ptr<Sprite> RoundedRect(int radius);
  Vec2 PixelSize() const;
};

struct Material {
  std::string name;
  Color color = Color::White();
  std::shared_ptr<Texture> texture;  // optional
  float smoothness = 0.3f;           // strength of the specular highlight, 0..1
  bool unlit = false;
  bool transparent = false;
  // Lit at the vertices and blended across each triangle: for flat faces tiled finely enough for
  // the light to change little over one; much cheaper for a software rasteriser.
  bool vertexLit = false;
  static std::shared_ptr<Material> Make(std::string name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = c;
    return m;
  }
};

// Triangles; each sub-mesh is a range of indices drawn with its own material slot.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  struct SubMesh {
    uint32_t firstIndex = 0, indexCount = 0;
  };
  std::vector<SubMesh> subMeshes;  // empty: one sub-mesh of all indices
  uint64_t version = 1;            // bump after editing
  // A closed surface whose triangles turn counter-clockwise seen from outside (right-hand
  // normals pointing out): its inner faces never show, so opaque draws skip them.
  bool closed = false;
  // Bounds for ray casts against the mesh's own box.
  Vec3 BoundsMin() const;
  Vec3 BoundsMax() const;
  int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  void RecalculateNormals();
};

// A box of `size` (unit cube scaled), centred; a surface of revolution of a profile (x = radius,
// y = height) around Y, with smooth normals; a flat quad in X-Y facing -Z. Boxes and lathes turn
// counter-clockwise seen from outside (a lathe's outside is to the right of its profile's way).
std::shared_ptr<Mesh> MakeBox(Vec3 size = {1, 1, 1});
std::shared_ptr<Mesh> MakeLathe(const std::vector<Vec2>& profile, int segments = 24);
std::shared_ptr<Mesh> MakeQuad(Vec2 size = {1, 1});
// Sub-meshes appended into one mesh, keeping each input's sub-meshes in order.
std::shared_ptr<Mesh> Combine(const std::vector<std::pair<std::shared_ptr<Mesh>, Mat4>>& parts);

class MeshFilter : public ComponentOf<MeshFilter> {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  // One per sub-mesh (slot). A missing slot draws with the last material.
  std::vector<std::shared_ptr<Material>> materials;
  Color tint = Color::White();  // multiplies the material colour (fades)
};

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  int sortingOrder = 0;  // among transparent things at the same depth, higher draws later
  // The sprite lies in the node's X-Y plane, centred, facing -Z.
  Vec2 WorldSize() const;
};

class Light : public ComponentOf<Light> {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  Color ambient{0.35f, 0.35f, 0.38f, 1};
  // Directional: light travels along the node's forward (+Z).
};

class Camera : public ComponentOf<Camera> {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;  // vertical, degrees
  float orthographicSize = 5.0f;  // half the vertical view, scene units
  float nearClip = 0.3f, farClip = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool clearColor = true;
  float depth = 0;  // cameras draw in rising depth
  // Normalised viewport inside the canvas area (left, bottom, width, height).
  Vec4 rect{0, 0, 1, 1};
  // Moves the picture inside the viewport, in normalised device units (2 is the viewport's width
  // or height): the point looked at appears at (lensShift.x, lensShift.y) instead of the centre.
  Vec2 lensShift{0, 0};

  float Aspect() const;  // of its viewport on the 720x1280 canvas
  Mat4 ViewMatrix() const;        // world to camera, left-handed (+Z forward)
  Mat4 ProjectionMatrix() const;  // camera to GL clip space (includes the handedness flip)
  // A ray from the camera through a point of the canvas (canvas units, y up).
  Ray ScreenPointToRay(Vec2 canvasPoint) const;
  // The canvas point where a world point appears (z: distance along the view).
  Vec3 WorldToScreenPoint(Vec3 world) const;

  static Camera* Main();  // the shown camera of lowest depth, or null
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  // Distance along the ray, when hit within maxDistance.
  virtual std::optional<float> Intersect(const Ray& worldRay, float maxDistance) const = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0};
  Vec3 size{1};
  std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0};
  float radius = 0.5f;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<SphereCollider>(*this); }
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Node* node = nullptr;
  Vec3 point{0};
  float distance = 0;
};

class Physics {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
  // The nearest shown, enabled collider on a layer in `layerMask` within maxDistance.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = 1e6f,
                                           uint32_t layerMask = AllLayers);
  // All such colliders, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e6f,
                                            uint32_t layerMask = AllLayers);
};

}  // namespace platform
