/*
 * Draws a scene's cameras, meshes, sprites and UI through OpenGL, and reads the finished picture
 * back. Init must succeed first, since it builds the programs and the UI vertex layout that the
 * drawing relies on. Render then clears the window, gathers a list of draws per camera, sorts it,
 * issues it, and lays the UI on top. Textures and meshes reach the GPU on first use through two
 * caches keyed by address; a version number tells when to upload again and a weak pointer tells
 * when the source has died. The GL calls share one context's state, so steps that switch on
 * blending, scissoring or culling switch it off again.
 */
#include "platform/sdl/gl_renderer.h"

#include "platform/sdl/gl_api.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace platform {

namespace {

// Written for GL 3.3 core with nothing GLES 3.0 lacks, so the version line is the only change.
// One source, compiled as four programs: an unlit picture (sprites, the flat board), lit per
// pixel with or without a texture, and lit per vertex. A software rasteriser runs every line of a
// shader for every pixel, whichever way a branch on a uniform goes, so each program carries only
// what it uses.
const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
// Shared with the fragment shader, so of its precision (GLES wants the two to agree).
uniform mediump vec3 uLightDir;
uniform mediump vec3 uLightColor;
uniform mediump vec3 uAmbient;
uniform mediump vec3 uEye;
uniform mediump float uSmooth;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec3 vLight;
out vec3 vSpecular;
void main() {
  vWorld = (uModel * vec4(aPos, 1.0)).xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
#if VERTEX_LIT
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uEye - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  vec3 l = -uLightDir;
  vLight = uAmbient + uLightColor * max(dot(n, l), 0.0);
  vSpecular = uLightColor * pow(max(dot(n, normalize(l + v)), 0.0), 8.0 + uSmooth * 56.0) * uSmooth;
#else
  vLight = vec3(1.0);
  vSpecular = vec3(0.0);
#endif
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// VERTEX_LIT is tested before LIT because the vertex-lit program defines both. A normal facing
// away from the eye is flipped, so a surface seen from behind is lit as well. uSmooth both
// sharpens and strengthens the highlight: 0 gives exponent 8 times 0, so none, while 1 gives
// exponent 64 at full strength. Light changes the colour but leaves alpha alone.
const char* kMeshFs = R"(precision mediump float;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec3 vLight;
in vec3 vSpecular;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uSmooth;
out vec4 fragColor;
void main() {
#if TEXTURED
  vec4 base = uColor * texture(uTex, vUv);
#else
  vec4 base = uColor;
#endif
#if VERTEX_LIT
  fragColor = vec4(base.rgb * vLight + vSpecular, base.a);
#elif LIT
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uEye - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  vec3 l = -uLightDir;
  float diff = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  float specular = pow(max(dot(n, h), 0.0), 8.0 + uSmooth * 56.0) * uSmooth;
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * diff) + uLightColor * specular, base.a);
#else
  fragColor = base;
#endif
}
)";

// The UI sources carry their own version line, so Compile hands them over as they are and ignores
// any defines.
const char* kUiVs = TAVELON_GLSL_VERSION R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// A quad without a texture is drawn with the white one, so the product is simply its vertex
// colour.
const char* kUiFs = TAVELON_GLSL_VERSION R"(precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTex, vUv);
}
)";

// Returns 0 on failure, with the shader already deleted and the log in `error` if that is not
// null. The caller owns a nonzero result.
unsigned Compile(GLenum type, const char* src, std::string* error, const char* defines = "") {
  GLuint s = glCreateShader(type);
  // The version line must come first; the program's defines follow it.
  const bool versioned = std::strncmp(src, "#version", 8) == 0;
  // The defines have to precede the source, whose #if lines test them. GLSL ES would also reject a
  // version line that came after them.
  const char* parts[3] = {TAVELON_GLSL_VERSION, defines, src};
  glShaderSource(s, versioned ? 1 : 3, versioned ? &src : parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles both stages with the same defines, so the outputs of one match the inputs of the other.
// Returns 0 on failure with nothing left allocated; otherwise the caller owns the program.
unsigned Link(const char* vs, const char* fs, std::string* error, const char* defines = "") {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error, defines);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error, defines);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader still attached is only marked for deletion and goes when its program does, so this is
  // right whether or not the link worked.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Eight packed floats, 32 bytes: position at byte 0, texture coordinates at 8, colour at 16. The
// attribute pointers in Init repeat these offsets, so change both together.
struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

// Gives -1 for a uniform the linked program does not use. GL ignores a glUniform call on -1, so
// shared code may set it without asking.
GLint U(unsigned prog, const char* name) { return glGetUniformLocation(prog, name); }

}  // namespace

GlRenderer::GlRenderer() : white_(Texture::Solid(Color::White())) {}

// Needs the context to be current still. The ids are tested because Init may have stopped halfway,
// leaving some of them 0.
GlRenderer::~GlRenderer() {
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
  for (MeshProgram& p : programs_)
    if (p.id) glDeleteProgram(p.id);
  if (uiProgram_) glDeleteProgram(uiProgram_);
}

// On failure the programs made so far stay in their fields and the destructor frees them.
bool GlRenderer::Init(std::string* error) {
  // Versions are major times ten plus minor, so a 3.2 context gives 32 and fails against 33.
  if (gl::ContextVersion() < gl::kNeededVersion) {
    if (error) *error = std::string(gl::kNeeded) + " is needed, the context has " + std::to_string(gl::ContextVersion());
    return false;
  }
  // Indexed by the Program enum: Unlit, LitTextured, LitPlain, VertexLit. Reordering one without
  // the other would pair draws with the wrong shader.
  static const char* const defines[ProgramCount] = {
      "#define LIT 0\n#define TEXTURED 1\n#define VERTEX_LIT 0\n", "#define LIT 1\n#define TEXTURED 1\n#define VERTEX_LIT 0\n",
      "#define LIT 1\n#define TEXTURED 0\n#define VERTEX_LIT 0\n", "#define LIT 1\n#define TEXTURED 1\n#define VERTEX_LIT 1\n"};
  for (int i = 0; i < ProgramCount; ++i) {
    const unsigned id = Link(kMeshVs, kMeshFs, error, defines[i]);
    if (!id) return false;
    // Looked up once: a name lookup per draw adds up over a hundred draws a frame.
    programs_[i] = {id,
                    {U(id, "uMvp"), U(id, "uModel"), U(id, "uNormalMat"), U(id, "uColor"), U(id, "uTex"),
                     U(id, "uLightDir"), U(id, "uLightColor"), U(id, "uAmbient"), U(id, "uEye"), U(id, "uSmooth")}};
  }
  uiProgram_ = Link(kUiVs, kUiFs, error);
  if (!uiProgram_) return false;
  uiU_ = {U(uiProgram_, "uProj"), U(uiProgram_, "uTex")};
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  // The vertex array remembers the layout and the buffer bound while it was set, so DrawUi only
  // has to refill that buffer.
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  // Pixel rows are tightly packed in both directions, as the w * h * 4 buffer in ReadPixels
  // expects.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

// Returns the GL name and leaves the texture bound on the active unit. A null texture becomes the
// white one, so a shader that samples still gets a neutral factor. Version 0 in the cache means
// nothing valid is uploaded, which relies on a texture's own version not being 0.
unsigned GlRenderer::TextureFor(const std::shared_ptr<Texture>& t) {
  const std::shared_ptr<Texture>& tex = t ? t : white_;
  GpuTexture& g = textures_[tex.get()];
  // Same address but another texture (the old one died): upload again.
  if (g.id && (g.owner.expired() || g.owner.lock() != tex)) g.version = 0;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  if (g.version != tex->Version()) {
    // Respecifies the whole image, so a new version may have another size under the same GL name.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->Pixels().data());
    // Read only during an upload: changing `smooth` has no effect until the version changes too.
    // The minifying filter must be set, because GL's default wants mipmaps and none are made here.
    const GLint filter = tex->smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Without clamping, linear filtering at a border would blend in texels from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = tex->Version();
    // A weak reference, so the cache does not keep a texture alive; Sweep frees the GL side once
    // it has expired.
    g.owner = tex;
  }
  return g.id;
}

// Returns null for a missing or empty mesh, otherwise the cache entry with its vertex array bound.
// The pointer outlives later insertions, since an unordered_map does not move its elements, but
// not an erase of that entry.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<Mesh>& m) {
  if (!m || m->positions.empty() || m->indices.empty()) return nullptr;
  GpuMesh& g = meshes_[m.get()];
  // A new mesh may be allocated where a dead one was. Its version could equal the cached one, so
  // the owner is compared as well and a mismatch forces an upload into the same GL objects.
  if (g.vao && (g.owner.expired() || g.owner.lock() != m)) g.version = 0;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Bound before the uploads because the index buffer binding and the attribute layout are stored
  // in the vertex array.
  glBindVertexArray(g.vao);
  if (g.version != m->version) {
    std::vector<float> data;
    data.reserve(m->positions.size() * 8);
    for (size_t i = 0; i < m->positions.size(); ++i) {
      const Vec3 p = m->positions[i];
      // Normals and texture coordinates may be shorter than the positions: the missing ones become
      // straight up and zero, so each vertex still fills its eight floats.
      const Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3(0, 1, 0);
      const Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2(0);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                 m->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The stride is 8 floats of 4 bytes, 32; the normal follows three floats in, at 12, and the
    // texture coordinates six in, at 24.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    g.version = m->version;
    g.owner = m;
  }
  return &g;
}

// Frees the GL objects of textures and meshes that no longer exist. Call it outside DrawWorld: the
// gathered draws hold pointers into meshes_, which erasing would leave dangling.
void GlRenderer::Sweep() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired() && it->first != white_.get()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// The size is kept for ReadPixels. Cameras are drawn by rising depth, so a higher one lands on
// top, and the stable sort leaves equal depths in the order the scene lists them.
void GlRenderer::Render(Scene& scene, int w, int h) {
  stats_ = {};
  width_ = w;
  height_ = h;
  const Letterbox lb = Letterbox::Fit(w, h);
  std::vector<Camera*> cams;
  for (Camera* c : scene.FindAll<Camera>())
    if (c->Enabled()) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // glClear respects the scissor box, so a leftover one would leave part of the window uncleared.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  // A clear of the whole target is nearly free for a software rasteriser, a clear of a part of it
  // is a drawn rectangle: when the first camera fills the window, its clear is the window's.
  const Camera* first = cams.empty() ? nullptr : cams.front();
  const bool fills = first && first->clearColor && lb.x <= 0 && lb.y <= 0 && lb.width >= w && lb.height >= h &&
                     first->rect.x <= 0 && first->rect.y <= 0 && first->rect.z >= 1 && first->rect.w >= 1;
  // When the first camera does not cover the window, black is cleared instead and shows as the
  // bars around the letterbox.
  const Color bg = fills ? first->backgroundColor : Color(0, 0, 0, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cams.empty()) DrawWorld(scene, cams, lb, w, h, fills);
  DrawUi(scene, lb, h);
  // Comes after the drawing, when no Draw points into the caches any more. Once in 120 frames
  // keeps the walk over both maps cheap.
  if (++frames_ % 120 == 0) Sweep();
}

// The scene is searched once, but the draw lists are rebuilt for each camera, because depth and
// therefore order depend on its view.
void GlRenderer::DrawWorld(Scene& scene, const std::vector<Camera*>& cams, const Letterbox& lb, int pw, int ph,
                           bool cleared) {
  SetLight(scene);
  auto renderers = scene.FindAll<MeshRenderer>();
  auto sprites = scene.FindAll<SpriteRenderer>();
  glActiveTexture(GL_TEXTURE0);
  for (size_t ci = 0; ci < cams.size(); ++ci) {
    Camera* cam = cams[ci];
    // The first camera's clear may have been the window's own (Render).
    if (!ClearView(*cam, lb, pw, ph, ci > 0 || !cleared)) continue;
    const Mat4 view = cam->ViewMatrix();
    const Mat4 vp = cam->ProjectionMatrix() * view;
    const Vec3 eye = cam->GetNode().Position();
    // Uniform values belong to a program, so the eye goes to each of them. This leaves the last
    // program in use, which is why DrawPasses starts out knowing of none.
    for (const MeshProgram& p : programs_) {
      glUseProgram(p.id);
      glUniform3f(p.u.uEye, eye.x, eye.y, eye.z);
    }
    glEnable(GL_DEPTH_TEST);
    // Accepting equal depth lets a sprite lying exactly on an opaque surface show.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    std::vector<Draw> opaque, later;
    CollectMeshes(renderers, view, opaque, later);
    CollectSprites(sprites, view, later);
    DrawPasses(vp, opaque, later);
  }
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void GlRenderer::SetLight(Scene& scene) {
  Light* light = nullptr;
  for (Light* l : scene.FindAll<Light>())
    if (l->Enabled()) {
      light = l;
      break;
    }
  // Points the way the light travels; the shaders negate it to get the direction towards the
  // light.
  const Vec3 lightDir = light ? glm::normalize(light->GetNode().Forward()) : glm::normalize(Vec3(0.3f, -1, 0.4f));
  const Color lc = light ? light->color : Color::White();
  const float li = light ? light->intensity : 1.0f;
  const Color amb = light ? light->ambient : Color(0.4f, 0.4f, 0.4f, 1);
  for (const MeshProgram& p : programs_) {
    glUseProgram(p.id);
    glUniform1i(p.u.uTex, 0);
    glUniform3f(p.u.uLightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(p.u.uLightColor, lc.r * li, lc.g * li, lc.b * li);
    glUniform3f(p.u.uAmbient, amb.r, amb.g, amb.b);
  }
}

// The letterbox counts y from the top and GL from the bottom, hence the flip: in a window 1000
// high, a box at y 50 and 800 high starts at 1000 - 850 = 150. The camera's rect is in fractions
// of that box, with y already running upwards: x 0.5 and width 0.5 of a 1600 wide box give pixels
// 800 to 1600.
bool GlRenderer::ClearView(const Camera& cam, const Letterbox& lb, int pw, int ph, bool clear) {
  const int ax = lb.x, ay = ph - (lb.y + lb.height), aw = lb.width, ah = lb.height;
  const int vx = ax + static_cast<int>(std::lround(cam.rect.x * static_cast<float>(aw)));
  const int vw = static_cast<int>(std::lround(cam.rect.z * static_cast<float>(aw)));
  const int vhh = static_cast<int>(std::lround(cam.rect.w * static_cast<float>(ah)));
  const int vy = ay + static_cast<int>(std::lround(cam.rect.y * static_cast<float>(ah)));
  if (vw <= 0 || vhh <= 0) return false;
  glViewport(vx, vy, vw, vhh);
  if (!clear) return true;
  const bool whole = vx <= 0 && vy <= 0 && vx + vw >= pw && vy + vhh >= ph;
  // The viewport does not limit glClear, so a partial view needs the scissor to spare the rest of
  // the window.
  if (!whole) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vhh);
  }
  if (cam.clearColor) {
    const Color bg = cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Keeps the picture of the cameras below, but forgets their depths so that they cannot hide
    // what this one draws.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  return true;
}

void GlRenderer::CollectMeshes(const std::vector<MeshRenderer*>& renderers, const Mat4& view,
                               std::vector<Draw>& opaque, std::vector<Draw>& later) {
  // Unlit wins over vertexLit when both are set. No material means lit without a texture.
  auto programFor = [](const Material* mat) {
    if (mat && mat->unlit) return static_cast<int>(Unlit);
    if (mat && mat->vertexLit) return static_cast<int>(VertexLit);
    return mat && mat->texture ? static_cast<int>(LitTextured) : static_cast<int>(LitPlain);
  };
  for (MeshRenderer* r : renderers) {
    if (!r->Enabled()) continue;
    auto* filter = r->GetNode().GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) continue;
    GpuMesh* g = MeshFor(filter->mesh);
    if (!g) continue;
    const Mat4 model = r->GetNode().WorldMatrix();
    // Column 3 of the model matrix is the node's origin in the world. Sorting goes by that one
    // point, not by the mesh's extent, and a larger value is farther away.
    const float depth = (view * model[3]).z;
    const Mesh& mesh = *filter->mesh;
    const int subs = mesh.SubMeshCount();
    for (int i = 0; i < subs; ++i) {
      // A mesh without submeshes is drawn as one range over its whole index list.
      const Mesh::SubMesh sm = mesh.subMeshes.empty() ? Mesh::SubMesh{0, static_cast<uint32_t>(mesh.indices.size())}
                                                      : mesh.subMeshes[static_cast<size_t>(i)];
      std::shared_ptr<Material> mat;
      // With fewer materials than submeshes the last one serves the rest: of two materials,
      // submesh 3 takes index min(3, 1) = 1.
      if (!r->materials.empty()) mat = r->materials[std::min(static_cast<size_t>(i), r->materials.size() - 1)];
      const Color tint = r->tint;
      // Alpha in the texture itself is not looked at, so a material whose picture has see-through
      // pixels must set `transparent` to be blended.
      const bool transparent = (mat && (mat->transparent || mat->color.a < 1)) || tint.a < 1;
      // Seen through, the inner faces show: drawn from both sides. The inner faces of a closed
      // opaque model are hidden by its outer ones; skipping them halves the triangles set up.
      (transparent ? later : opaque).push_back({depth, programFor(mat.get()), g, sm, model, mat, nullptr, tint,
                                                !transparent && mesh.closed});
    }
    // Counted per camera, so a mesh two cameras draw adds two.
    ++stats_.meshes;
  }
  // Near things first: what they hide behind them fails the depth test before it is shaded.
  std::stable_sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) { return a.depth < b.depth; });
}

// Must follow CollectMeshes: the sort at the end covers the see-through meshes already in `later`,
// so the two kinds interleave by distance.
void GlRenderer::CollectSprites(const std::vector<SpriteRenderer*>& sprites, const Mat4& view,
                                std::vector<Draw>& later) {
  // Sprites lie in their node's X-Y plane; drawn after opaque things, far to near.
  static std::shared_ptr<Mesh> quad = MakeQuad({1, 1});
  for (SpriteRenderer* sr : sprites) {
    if (!sr->Enabled() || !sr->sprite || sr->color.a <= 0) continue;
    GpuMesh* g = MeshFor(quad);
    const Vec2 size = sr->WorldSize();
    // A flip is a negative scale, which reverses the winding; sprites are not culled, so they show
    // all the same.
    const Mat4 model = sr->GetNode().WorldMatrix() *
                       glm::scale(Mat4(1.0f), Vec3(size.x * (sr->flipX ? -1 : 1), size.y * (sr->flipY ? -1 : 1), 1));
    // The sorting order nudges only the place in the list, not the depth test. At depth 5, order
    // 10 sorts as 4.999 and is drawn after, thus over, order 0.
    const float depth = (view * model[3]).z - static_cast<float>(sr->sortingOrder) * 1e-4f;
    later.push_back({depth, Unlit, g, {0, 6}, model, nullptr, sr->sprite->texture, sr->color, false});
    ++stats_.sprites;
  }
  std::stable_sort(later.begin(), later.end(), [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
}

void GlRenderer::DrawPasses(const Mat4& vp, const std::vector<Draw>& opaque, const std::vector<Draw>& later) {
  int current = -1;
  for (const Draw& d : opaque) DrawOne(vp, d, current);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so coverage adds up properly: 0.5 over an opaque pixel gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through things are still tested against the opaque ones but write no depth, so they cannot
  // cut holes in each other.
  glDepthMask(GL_FALSE);
  for (const Draw& d : later) DrawOne(vp, d, current);
  // Must be restored, because glClear skips the depth buffer while the mask is off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::DrawOne(const Mat4& vp, const Draw& d, int& current) {
  if (d.program != current) {
    glUseProgram(programs_[d.program].id);
    current = d.program;
  }
  const MeshUniforms& u = programs_[d.program].u;
  const Mat4 mvp = vp * d.model;
  glUniformMatrix4fv(u.uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
  // Skipped where the program has no such uniform, which for the normal matrix also saves an
  // inverse per draw.
  if (u.uModel >= 0) glUniformMatrix4fv(u.uModel, 1, GL_FALSE, glm::value_ptr(d.model));
  if (u.uNormalMat >= 0) {
    // The inverse transpose keeps normals upright under uneven scale: stretching x by 2 has to
    // halve a normal's x. The shader normalizes the length afterwards.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
    glUniformMatrix3fv(u.uNormalMat, 1, GL_FALSE, glm::value_ptr(nm));
  }
  // A mesh without a material also comes this way and gets white, tinted, at smoothness 0.3. A
  // sprite lacking a texture does too, and ends up as a plain rectangle in its colour.
  if (d.mat || !d.texture) {
    const Material* mat = d.mat.get();
    const Color c = (mat ? mat->color : Color::White()) * d.tint;
    glUniform4f(u.uColor, c.r, c.g, c.b, c.a);
    if (u.uSmooth >= 0) glUniform1f(u.uSmooth, mat ? mat->smoothness : 0.3f);
    if (u.uTex >= 0) glBindTexture(GL_TEXTURE_2D, TextureFor(mat ? mat->texture : nullptr));
  } else {
    glUniform4f(u.uColor, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
    glBindTexture(GL_TEXTURE_2D, TextureFor(d.texture));
  }
  if (d.cull) {
    // The handedness flip of the projection mirrors the picture, so outer faces come out
    // clockwise, and a mirroring model turns them back.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(glm::determinant(glm::mat3(d.model)) < 0 ? GL_CCW : GL_CW);
  }
  glBindVertexArray(d.mesh->vao);
  // The last argument is a byte offset into the index buffer that the vertex array holds: first
  // index 36 of 4 bytes each is 144.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.sub.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(d.sub.firstIndex) * 4));
  // Off again, since the next draw may be one that shows both sides.
  if (d.cull) glDisable(GL_CULL_FACE);
  ++stats_.drawCalls;
}

// Quads come in canvas units with y upwards; the projection and the letterbox viewport together
// scale them to pixels. They keep their list order, with no depth test, so later ones cover
// earlier ones.
void GlRenderer::DrawUi(Scene& scene, const Letterbox& lb, int ph) {
  const std::vector<UiQuad> quads = BuildUiDrawList(scene, lb.scale);
  stats_.uiQuads = static_cast<int>(quads.size());
  if (quads.empty()) return;
  glViewport(lb.x, ph - (lb.y + lb.height), lb.width, lb.height);
  glUseProgram(uiProgram_);
  const Mat4 proj = glm::ortho(0.0f, CanvasWidth, 0.0f, CanvasHeight, -1.0f, 1.0f);
  glUniformMatrix4fv(uiU_.uProj, 1, GL_FALSE, glm::value_ptr(proj));
  glUniform1i(uiU_.uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  std::vector<UiVertex> verts;
  verts.reserve(quads.size() * 6);
  for (const UiQuad& q : quads) {
    // Two triangles sharing the diagonal from corner 0 to corner 2. Six vertices per quad is also
    // what turns a quad index into a vertex offset below.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order)
      verts.push_back({q.pos[k].x, q.pos[k].y, q.uv[k].x, q.uv[k].y, q.color.r, q.color.g, q.color.b, q.color.a});
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  // Batches of quads that share a texture and a clip.
  size_t i = 0;
  while (i < quads.size()) {
    // Only neighbours are joined, since moving a quad past others could change what covers what.
    // Textures A, B, A therefore make three batches.
    size_t j = i + 1;
    while (j < quads.size() && quads[j].texture == quads[i].texture && quads[j].clip == quads[i].clip) ++j;
    const Vec4 c = quads[i].clip;
    // The clip holds left, bottom, right and top. One whose sides all reach 1e8 or beyond counts
    // as no clip.
    if (c.x > -1e8f || c.y > -1e8f || c.z < 1e8f || c.w < 1e8f) {
      const int sx = lb.x + static_cast<int>(std::floor(std::max(0.0f, c.x) * lb.scale));
      const int sy = ph - (lb.y + lb.height) + static_cast<int>(std::floor(std::max(0.0f, c.y) * lb.scale));
      // The clip is cut to the canvas before scaling: from x 10 to 30 at scale 1.5 it starts 15
      // pixels into the letterbox and is 30 wide.
      const int sw = static_cast<int>(std::ceil((std::min(CanvasWidth, c.z) - std::max(0.0f, c.x)) * lb.scale));
      const int sh = static_cast<int>(std::ceil((std::min(CanvasHeight, c.w) - std::max(0.0f, c.y)) * lb.scale));
      glEnable(GL_SCISSOR_TEST);
      // A clip outside the canvas or turned inside out gives a negative size, which GL rejects as
      // an error; zero simply draws nothing.
      glScissor(sx, sy, std::max(0, sw), std::max(0, sh));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(quads[i].texture));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), static_cast<GLsizei>((j - i) * 6));
    ++stats_.drawCalls;
    i = j;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Reads the back buffer at the size of the last Render, so call it after drawing and before the
// buffers are swapped. False until a frame with a real size was rendered.
bool GlRenderer::ReadPixels(int& w, int& h, std::vector<uint8_t>& rgba) {
  if (width_ <= 0 || height_ <= 0) return false;
  w = width_;
  h = height_;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // GL returns the bottom row first and the result starts at the top: with h = 3, output row 0
  // comes from raw row 2.
  for (int y = 0; y < h; ++y)
    std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
  for (size_t k = 3; k < rgba.size(); k += 4) rgba[k] = 255;  // the window is opaque
  return true;
}

}  // namespace platform
