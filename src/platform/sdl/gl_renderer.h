#pragma once
// OpenGL 3.3 core renderer (shaders kept to what GLES 3 also has). Needs a current context.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/scene/world.h"

namespace platform {

class GlRenderer : public Renderer {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders; false with the reason when the context cannot do what we need.
  bool Init(std::string* error);
  void Render(Scene& scene, int pixelWidth, int pixelHeight) override;
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
  FrameStats LastFrame() const override { return stats_; }

 private:
  struct GpuTexture {
    unsigned id = 0;
    uint64_t version = 0;
    std::weak_ptr<Texture> owner;
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    std::weak_ptr<Mesh> owner;
  };
  struct MeshUniforms {
    int uMvp = -1, uModel = -1, uNormalMat = -1, uColor = -1, uTex = -1, uLightDir = -1, uLightColor = -1,
        uAmbient = -1, uEye = -1, uSmooth = -1;
  };
  // The mesh programs: unlit (sprites, flat boards), lit with a texture, lit without one, lit at
  // the vertices (textured).
  enum Program { Unlit = 0, LitTextured = 1, LitPlain = 2, VertexLit = 3, ProgramCount = 4 };
  struct MeshProgram {
    unsigned id = 0;
    MeshUniforms u;
  };
  unsigned TextureFor(const std::shared_ptr<Texture>& t);
  GpuMesh* MeshFor(const std::shared_ptr<Mesh>& m);
  // One mesh or sprite to draw, gathered per camera.
  struct Draw {
    float depth;  // along the view
    int program;
    GpuMesh* mesh;
    Mesh::SubMesh sub;
    Mat4 model;
    std::shared_ptr<Material> mat;  // null: a sprite, with its texture below
    std::shared_ptr<Texture> texture;
    Color tint;
    bool cull;
  };
  // Each camera in turn: its viewport cleared, the opaque meshes near to far, then the see-through
  // meshes and the sprites far to near.
  void DrawWorld(Scene& scene, const std::vector<Camera*>& cams, const Letterbox& lb, int pixelWidth,
                 int pixelHeight, bool cleared);
  void SetLight(Scene& scene);
  // Sets the camera's viewport and clears it when `clear`; false when it covers no pixel.
  bool ClearView(const Camera& cam, const Letterbox& lb, int pixelWidth, int pixelHeight, bool clear);
  void CollectMeshes(const std::vector<MeshRenderer*>& renderers, const Mat4& view, std::vector<Draw>& opaque,
                     std::vector<Draw>& later);
  void CollectSprites(const std::vector<SpriteRenderer*>& sprites, const Mat4& view, std::vector<Draw>& later);
  void DrawPasses(const Mat4& vp, const std::vector<Draw>& opaque, const std::vector<Draw>& later);
  // `current`: the program in use, switched only when the draw needs another.
  void DrawOne(const Mat4& vp, const Draw& d, int& current);
  void DrawUi(Scene& scene, const Letterbox& lb, int pixelHeight);
  void Sweep();

  MeshProgram programs_[ProgramCount];
  unsigned uiProgram_ = 0;

  struct UiUniforms {
    int uProj = -1, uTex = -1;
  } uiU_;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
  std::shared_ptr<Texture> white_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  FrameStats stats_;
  int width_ = 0, height_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace platform
