#include "view/piece_art.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"
#include "platform/ui/text_engine.h"

using namespace platform;

namespace view_art {

namespace {

constexpr float Pi = 3.14159265f;

// A lathe profile with hard edges where asked: a repeated point starts a new band of normals.
class Profile {
 public:
  Profile& P(float r, float y) {
    pts_.push_back({r, y});
    return *this;
  }
  Profile& Crease() {
    if (!pts_.empty()) pts_.push_back(pts_.back());
    return *this;
  }
  // Arc of a sphere of radius `rad` centred on the axis at height cy, from angle a0 (0 = bottom
  // pole) to the top pole.
  Profile& Dome(float cy, float rad, float a0, int steps = 8) {
    for (int i = 0; i <= steps; ++i) {
      const float a = a0 + (Pi - a0) * static_cast<float>(i) / static_cast<float>(steps);
      pts_.push_back({std::max(0.0f, rad * std::sin(a)), cy - rad * std::cos(a)});
    }
    return *this;
  }
  const std::vector<Vec2>& Points() const { return pts_; }

 private:
  std::vector<Vec2> pts_;
};

struct Part {
  std::shared_ptr<Mesh> mesh;
  Mat4 xf{1};
  int slot = 0;
};

// Joins parts into one mesh with exactly two sub-meshes, slot 0 first.
std::shared_ptr<Mesh> Build(const std::vector<Part>& parts) {
  auto out = std::make_shared<Mesh>();
  std::vector<uint32_t> bySlot[2];
  for (const Part& part : parts) {
    if (!part.mesh) continue;
    const uint32_t base = static_cast<uint32_t>(out->positions.size());
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(part.xf)));
    for (size_t i = 0; i < part.mesh->positions.size(); ++i) {
      out->positions.push_back(Vec3(part.xf * Vec4(part.mesh->positions[i], 1)));
      const Vec3 n = i < part.mesh->normals.size() ? part.mesh->normals[i] : Vec3(0, 1, 0);
      out->normals.push_back(glm::normalize(nm * n));
      out->uvs.push_back(i < part.mesh->uvs.size() ? part.mesh->uvs[i] : Vec2(0));
    }
    auto& dst = bySlot[part.slot == 0 ? 0 : 1];
    // A mirroring placement turns the part's triangles inside out: turn them back.
    const bool mirrored = glm::determinant(glm::mat3(part.xf)) < 0;
    const auto& idx = part.mesh->indices;
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
      // A lathe's creases (a repeated profile point) and poles give triangles without area: they
      // show nothing, yet a software rasteriser sets up every one of them.
      const Vec3 a = out->positions[base + idx[k]], b = out->positions[base + idx[k + 1]],
                 c = out->positions[base + idx[k + 2]];
      if (glm::length(glm::cross(b - a, c - a)) <= 1e-10f) continue;
      dst.push_back(base + idx[k]);
      dst.push_back(base + idx[k + (mirrored ? 2 : 1)]);
      dst.push_back(base + idx[k + (mirrored ? 1 : 2)]);
    }
  }
  for (int s = 0; s < 2; ++s) {
    const uint32_t first = static_cast<uint32_t>(out->indices.size());
    out->indices.insert(out->indices.end(), bySlot[s].begin(), bySlot[s].end());
    out->subMeshes.push_back({first, static_cast<uint32_t>(bySlot[s].size())});
  }
  // Every piece is a closed body (parts sunk into each other hide their open rims).
  out->closed = true;
  ++out->version;
  return out;
}

// Segments around a lathe: a piece is at most about 120 pixels wide on a large screen, where 20
// sides keep the outline within half a pixel of a circle; more only cost triangles.
constexpr int LatheSegments = 20;
std::shared_ptr<Mesh> Lathe(const Profile& p, int segments = LatheSegments) { return MakeLathe(p.Points(), segments); }

// The felt-and-plinth base every piece stands on (slot 1), radius r.
Part Base(float r) {
  Profile p;
  p.P(0, 0).P(r, 0).Crease().P(r, 0.03f).Crease().P(r * 0.93f, 0.045f).P(r * 0.8f, 0.058f);
  return {Lathe(p), Mat4(1), 1};
}

Mat4 At(Vec3 pos, Vec3 scale = Vec3(1)) { return glm::scale(glm::translate(Mat4(1), pos), scale); }

std::shared_ptr<Mesh> Ball(float r) {
  Profile p;
  // The small balls (the queen's crown, the knight's eyes) are a few pixels across.
  p.Dome(0, r, 0, 5);
  return Lathe(p, 10);
}

std::shared_ptr<Mesh> MakePawn() {
  Profile body;
  body.P(0.12f, 0.058f).P(0.10f, 0.075f).P(0.08f, 0.10f).P(0.062f, 0.16f).P(0.052f, 0.20f).Crease();
  body.P(0.085f, 0.215f).P(0.085f, 0.228f).Crease().P(0.05f, 0.238f);
  body.Dome(0.29f, 0.062f, 0.6f, 8);
  return Build({Base(0.15f), {Lathe(body)}});
}

std::shared_ptr<Mesh> MakeRook() {
  Profile body;
  body.P(0.128f, 0.058f).P(0.11f, 0.08f).P(0.095f, 0.11f).P(0.09f, 0.26f).Crease();
  body.P(0.11f, 0.28f).P(0.12f, 0.30f).Crease().P(0.12f, 0.335f).Crease().P(0.085f, 0.335f).Crease();
  body.P(0.085f, 0.32f).Crease().P(0, 0.32f);
  std::vector<Part> parts{Base(0.16f), {Lathe(body)}};
  // Four merlons on the rim.
  auto merlon = MakeBox({0.07f, 0.045f, 0.05f});
  for (int i = 0; i < 4; ++i) {
    const float a = Pi / 4 + static_cast<float>(i) * Pi / 2;
    Mat4 xf = glm::translate(Mat4(1), Vec3(0.1f * std::cos(a), 0.3575f, 0.1f * std::sin(a)));
    xf = glm::rotate(xf, -a + Pi / 2, Vec3(0, 1, 0));
    parts.push_back({merlon, xf, 0});
  }
  return Build(parts);
}

// The knight's head in profile, facing +X; the 3D model extrudes it and the icon fills it.
const std::vector<Vec2>& KnightHead() {
  static const std::vector<Vec2> head = {
      {-0.095f, 0.09f}, {0.085f, 0.09f},  {0.075f, 0.15f}, {0.045f, 0.20f},  {0.06f, 0.235f},
      {0.115f, 0.255f}, {0.14f, 0.285f},  {0.13f, 0.315f}, {0.085f, 0.33f},  {0.05f, 0.365f},
      {0.035f, 0.43f},  {0.0f, 0.39f},    {-0.04f, 0.38f}, {-0.085f, 0.33f}, {-0.11f, 0.25f},
      {-0.115f, 0.17f}, {-0.10f, 0.12f},
  };
  return head;
}
constexpr Vec2 KnightEye{0.07f, 0.315f};

std::shared_ptr<Mesh> MakeKnight() {
  Profile pedestal;
  pedestal.P(0.128f, 0.058f).P(0.11f, 0.08f).P(0.10f, 0.10f).Crease().P(0, 0.10f);
  const std::vector<Vec2>& head = KnightHead();
  // The head looks sideways along the rank, so both players see the horse in profile.
  const Mat4 side = glm::rotate(Mat4(1), Pi / 2, Vec3(0, 1, 0));
  std::vector<Part> parts{Base(0.155f), {Lathe(pedestal)}, {Extrude(head, 0.11f), side, 0}};
  // Eyes in the trim colour.
  auto eye = Ball(0.012f);
  parts.push_back({eye, side * At({KnightEye.x, KnightEye.y, 0.056f}), 1});
  parts.push_back({eye, side * At({KnightEye.x, KnightEye.y, -0.056f}), 1});
  return Build(parts);
}

std::shared_ptr<Mesh> MakeBishop() {
  Profile body;
  body.P(0.125f, 0.058f).P(0.105f, 0.08f).P(0.085f, 0.11f).P(0.065f, 0.20f).P(0.055f, 0.26f).Crease();
  body.P(0.09f, 0.275f).P(0.09f, 0.287f).Crease().P(0.055f, 0.297f);
  body.P(0.07f, 0.32f).P(0.078f, 0.35f).P(0.072f, 0.38f).P(0.055f, 0.41f).P(0.03f, 0.435f).P(0.012f, 0.445f);
  body.Dome(0.465f, 0.022f, 0.55f, 6);
  std::vector<Part> parts{Base(0.155f), {Lathe(body)}};
  // The mitre's band in the trim colour.
  Profile band;
  band.P(0.0755f, 0.355f).P(0.0785f, 0.362f).P(0.0755f, 0.369f);
  parts.push_back({Lathe(band), Mat4(1), 1});
  return Build(parts);
}

std::shared_ptr<Mesh> MakeQueen() {
  Profile body;
  body.P(0.135f, 0.058f).P(0.115f, 0.08f).P(0.09f, 0.12f).P(0.07f, 0.22f).P(0.06f, 0.30f).Crease();
  body.P(0.10f, 0.315f).P(0.10f, 0.328f).Crease().P(0.065f, 0.338f).P(0.075f, 0.37f).P(0.10f, 0.43f).Crease();
  body.P(0.085f, 0.44f).P(0.06f, 0.447f).P(0.03f, 0.46f);
  body.Dome(0.49f, 0.03f, 1.0f, 8);
  std::vector<Part> parts{Base(0.165f), {Lathe(body)}};
  auto point = Ball(0.017f);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * Pi / 4;
    parts.push_back({point, At({0.097f * std::cos(a), 0.44f, 0.097f * std::sin(a)}), 1});
  }
  return Build(parts);
}

std::shared_ptr<Mesh> MakeKing() {
  Profile body;
  body.P(0.14f, 0.058f).P(0.12f, 0.08f).P(0.095f, 0.12f).P(0.075f, 0.24f).P(0.065f, 0.33f).Crease();
  body.P(0.105f, 0.345f).P(0.105f, 0.358f).Crease().P(0.07f, 0.368f).P(0.085f, 0.40f).P(0.095f, 0.45f).Crease();
  body.P(0.07f, 0.46f).P(0.035f, 0.47f).Crease().P(0.035f, 0.49f).Crease().P(0, 0.49f);
  std::vector<Part> parts{Base(0.17f), {Lathe(body)}};
  parts.push_back({MakeBox({0.032f, 0.12f, 0.032f}), At({0, 0.545f, 0}), 1});
  parts.push_back({MakeBox({0.09f, 0.032f, 0.032f}), At({0, 0.56f, 0}), 1});
  return Build(parts);
}

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Small deterministic value noise for the wood.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float Noise(float x, float y, int seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed),
              d = Hash(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Alpha of a white-on-clear picture (the text engine's glyphs).
float AlphaAt(const Texture& t, int x, int y) {
  if (x < 0 || y < 0 || x >= t.Width() || y >= t.Height()) return 0;
  return t.Pixels()[(static_cast<size_t>(y) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x)) * 4 + 3] /
         255.0f;
}

// Draws `src` alpha into `dst` (premultiplied "over"), offset, in colour `c`.
void Paint(Texture& dst, const Texture& src, int ox, int oy, Color c) {
  auto& px = dst.Pixels();
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      const float a = AlphaAt(src, x - ox, y - oy) * c.a;
      if (a <= 0) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(dst.Width()) + static_cast<size_t>(x)) * 4];
      const float da = p[3] / 255.0f;
      const float outA = a + da * (1 - a);
      auto mix = [&](uint8_t d, float s) {
        return To8((s * a + (d / 255.0f) * da * (1 - a)) / std::max(outA, 1e-6f));
      };
      p[0] = mix(p[0], c.r);
      p[1] = mix(p[1], c.g);
      p[2] = mix(p[2], c.b);
      p[3] = To8(outA);
    }
}

// Ink bounds of a picture: x0, y0, x1, y1 (exclusive); empty when it has none.
bool InkBounds(const Texture& t, int b[4]) {
  b[0] = t.Width(), b[1] = t.Height(), b[2] = 0, b[3] = 0;
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x)
      if (AlphaAt(t, x, y) > 0.05f) {
        b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
        b[2] = std::max(b[2], x + 1), b[3] = std::max(b[3], y + 1);
      }
  return b[2] > b[0] && b[3] > b[1];
}

// U+2654.. are the outline (White) glyphs K Q R B N P; +6 the solid ones.
char32_t GlyphOf(PieceType t, bool solid) {
  static constexpr int order[6] = {5, 2, 4, 3, 1, 0};  // Pawn Rook Knight Bishop Queen King -> offset
  return static_cast<char32_t>(0x2654 + order[static_cast<int>(t)] + (solid ? 6 : 0));
}

constexpr int SpritePixels = 160;

std::shared_ptr<Texture> GlyphPicture(PieceType type, bool white) {
  TextEngine& engine = CurrentTextEngine();
  const char32_t solidCp = GlyphOf(type, true), lineCp = GlyphOf(type, false);
  if (!engine.HasGlyph(solidCp) || !engine.HasGlyph(lineCp)) return nullptr;
  const float em = SpritePixels * 0.92f;
  auto solid = engine.RenderLine(EncodeUtf8(std::u32string(1, solidCp)), em, false);
  auto line = engine.RenderLine(EncodeUtf8(std::u32string(1, lineCp)), em, false);
  if (!solid || !line) return nullptr;
  int bs[4], bl[4];
  if (!InkBounds(*solid, bs) || !InkBounds(*line, bl)) return nullptr;
  auto out = std::make_shared<Texture>(SpritePixels, SpritePixels);
  // Centre the ink of the outline glyph; the solid one shares its metrics.
  const int ox = (SpritePixels - (bl[2] - bl[0])) / 2 - bl[0];
  const int oy = (SpritePixels - (bl[3] - bl[1])) / 2 - bl[1];
  const int sx = ox;  // both glyphs are drawn in the same em box, so one offset lines them up
  (void)bs;
  Paint(*out, *solid, sx + 3, oy + 5, Color(0, 0, 0, 0.28f));  // soft contact shadow
  if (white) {
    Paint(*out, *solid, sx, oy, Color::Rgb(250, 244, 230));
    Paint(*out, *line, ox, oy, Color::Rgb(58, 44, 34));
  } else {
    Paint(*out, *solid, sx, oy, Color::Rgb(46, 40, 38));
    Paint(*out, *line, ox, oy, Color::Rgb(46, 40, 38));
    // A light rim and inner lines keep the dark pieces readable on dark squares.
    Paint(*out, *line, ox, oy, Color::Rgb(214, 204, 188, 0.55f));
    Paint(*out, *solid, sx, oy, Color::Rgb(46, 40, 38, 0.6f));
  }
  out->smooth = true;
  out->Touch();
  return out;
}

// Without a font for the glyphs: a token with pips, one more pip per kind.
std::shared_ptr<Texture> DrawnPicture(PieceType type, bool white) {
  auto out = std::make_shared<Texture>(SpritePixels, SpritePixels);
  const float c = SpritePixels / 2.0f;
  const Color body = white ? Color::Rgb(250, 244, 230) : Color::Rgb(46, 40, 38);
  const Color line = white ? Color::Rgb(58, 44, 34) : Color::Rgb(214, 204, 188);
  const int pips = static_cast<int>(type) + 1;
  for (int y = 0; y < SpritePixels; ++y)
    for (int x = 0; x < SpritePixels; ++x) {
      const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      const float r = SpritePixels * 0.40f;
      float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      if (a <= 0) continue;
      Color col = body;
      if (d > r - 6) col = line;
      for (int i = 0; i < pips; ++i) {
        const float ang = 2 * Pi * static_cast<float>(i) / static_cast<float>(pips) - Pi / 2;
        const float px = c + (pips == 1 ? 0 : r * 0.45f * std::cos(ang)), py = c + (pips == 1 ? 0 : r * 0.45f * std::sin(ang));
        if (std::hypot(x + 0.5f - px, y + 0.5f - py) < SpritePixels * 0.06f) col = line;
      }
      out->SetPixel(x, y, col.WithAlpha(a));
    }
  out->Touch();
  return out;
}

std::shared_ptr<Sprite> SquareSprite(std::shared_ptr<Texture> t, float worldSize, std::string name) {
  const float ppu = static_cast<float>(t->Width()) / worldSize;
  return Sprite::FromTexture(std::move(t), std::move(name), ppu);
}

}  // namespace

PieceMaterials MakePieceMaterials() {
  PieceMaterials m;
  m.matWhite = Material::Make("White", Color::Rgb(226, 212, 186));
  m.matWhite->smoothness = 0.55f;
  m.matWhiteNone = Material::Make("WhiteNone", Color::Rgb(196, 170, 128));
  m.matWhiteNone->smoothness = 0.3f;
  m.matBlack = Material::Make("Black", Color::Rgb(58, 50, 48));
  m.matBlack->smoothness = 0.6f;
  m.matBlackNone = Material::Make("BlackNone", Color::Rgb(112, 72, 52));
  m.matBlackNone->smoothness = 0.3f;
  return m;
}

std::array<std::shared_ptr<Mesh>, 6> MakePieceMeshes() {
  return {MakePawn(), MakeRook(), MakeKnight(), MakeBishop(), MakeQueen(), MakeKing()};
}

std::vector<uint32_t> Triangulate(const std::vector<Vec2>& polygon) {
  std::vector<uint32_t> out;
  const size_t n = polygon.size();
  if (n < 3) return out;
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  std::vector<uint32_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(area >= 0 ? i : n - 1 - i);  // counter-clockwise
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      if (Cross(a, b, c) <= 0) continue;  // reflex corner
      bool inside = false;
      for (uint32_t j : idx)
        if (j != ia && j != ib && j != ic && InTriangle(polygon[j], a, b, c)) {
          inside = true;
          break;
        }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate input: keep what was found
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

std::shared_ptr<Mesh> Extrude(const std::vector<Vec2>& polygon, float depth) {
  auto m = std::make_shared<Mesh>();
  const std::vector<uint32_t> tris = Triangulate(polygon);
  const float h = depth / 2;
  const uint32_t n = static_cast<uint32_t>(polygon.size());
  for (int side = 0; side < 2; ++side) {
    const float z = side == 0 ? h : -h;
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (const Vec2& p : polygon) {
      m->positions.push_back({p.x, p.y, z});
      m->normals.push_back({0, 0, side == 0 ? 1.0f : -1.0f});
      m->uvs.push_back({p.x, p.y});
    }
    // Counter-clockwise seen from outside, as lathes and boxes are (the triangles turn
    // counter-clockwise in X-Y, seen from +Z).
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      if (side == 0) m->indices.insert(m->indices.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
      else m->indices.insert(m->indices.end(), {base + tris[i], base + tris[i + 2], base + tris[i + 1]});
    }
  }
  // Outward is to the right of a counter-clockwise outline, to the left of a clockwise one (the
  // direction to the centre misleads on the concave parts, such as the knight's mouth).
  float area = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const float outward = area >= 0 ? 1.0f : -1.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
    const Vec2 e = b - a;
    const Vec3 normal = glm::length(e) > 0 ? glm::normalize(Vec3(e.y, -e.x, 0) * outward) : Vec3(0, 1, 0);
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (const Vec3& p : {Vec3(a.x, a.y, h), Vec3(b.x, b.y, h), Vec3(b.x, b.y, -h), Vec3(a.x, a.y, -h)}) {
      m->positions.push_back(p);
      m->normals.push_back(normal);
      m->uvs.push_back({p.x, p.z});
    }
    // This order turns counter-clockwise around (-e.y, e.x): flip it when that points inward.
    if (outward < 0)
      m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
      m->indices.insert(m->indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  m->closed = true;
  ++m->version;
  return m;
}

std::array<std::shared_ptr<Sprite>, 6> MakePieceSprites(bool white, float worldSize) {
  std::array<std::shared_ptr<Sprite>, 6> out;
  bool drawn = false;
  for (int i = 0; i < 6; ++i) {
    const auto type = static_cast<PieceType>(i);
    auto tex = GlyphPicture(type, white);
    if (!tex) {
      tex = DrawnPicture(type, white);
      drawn = true;
    }
    out[static_cast<size_t>(i)] =
        SquareSprite(std::move(tex), worldSize, std::string(white ? "White" : "Black") + PieceTypeName(type));
  }
  if (drawn) Log("チェスの字形が使えないため、駒の絵を図形で描きます");
  return out;
}

std::shared_ptr<Mesh> MakeSquaresMesh(Vec3 origin, float inset) {
  auto m = std::make_shared<Mesh>();
  std::vector<uint32_t> light, dark;
  const float h = ModelSize / 2 - inset;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Vec3 c = origin + Vec3(static_cast<float>(y) * ModelSize, 0, -static_cast<float>(x) * ModelSize);
      const uint32_t base = static_cast<uint32_t>(m->positions.size());
      const Vec3 corners[4] = {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}};
      const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      for (int k = 0; k < 4; ++k) {
        m->positions.push_back(c + corners[k]);
        m->normals.push_back({0, 1, 0});
        m->uvs.push_back({(static_cast<float>(x) + uv[k].x) / 8.0f, (static_cast<float>(y) + uv[k].y) / 8.0f});
      }
      auto& dst = (x + y) % 2 == 0 ? dark : light;  // a1 is dark
      dst.insert(dst.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  m->indices = light;
  m->indices.insert(m->indices.end(), dark.begin(), dark.end());
  m->subMeshes = {{0, static_cast<uint32_t>(light.size())},
                  {static_cast<uint32_t>(light.size()), static_cast<uint32_t>(dark.size())}};
  ++m->version;
  return m;
}

std::shared_ptr<Sprite> MakeMoveSprite(float worldSize) {
  // A dot: "you can go here".
  const int d = 96;
  auto t = std::make_shared<Texture>(d, d);
  const float c = d / 2.0f;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float r = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
      // A bright core with a dark rim keeps the dot visible on light squares too.
      Color c(1, 1, 1, 0);
      if (r < 0.36f) c = Color(1, 1, 1, 0.9f);
      else if (r < 0.46f) c = Color(0.22f, 0.2f, 0.18f, 0.55f);
      else if (r < 0.52f) c = Color(0.22f, 0.2f, 0.18f, 0.55f * (0.52f - r) / 0.06f);
      t->SetPixel(x, y, c);
    }
  t->Touch();
  return SquareSprite(t, worldSize, "Move");
}

std::shared_ptr<Sprite> MakeAttackSprite(float worldSize) {
  // Four corner brackets around the square of a capture.
  const int d = 128;
  auto t = std::make_shared<Texture>(d, d);
  const float th = 9, len = 34, m = 4;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float fx = std::min<float>(x, d - 1 - x), fy = std::min<float>(y, d - 1 - y);
      const bool arm = (fx >= m && fx < m + th && fy >= m && fy < m + len) || (fy >= m && fy < m + th && fx >= m && fx < m + len);
      float a = arm ? 1.0f : 0.0f;
      const float inner = std::max(fx, fy);
      if (!arm && fx > m && fy > m && inner < d) a = 0.16f;  // a light wash over the square
      t->SetPixel(x, y, Color(1, 1, 1, a));
    }
  t->Touch();
  return SquareSprite(t, worldSize, "Attack");
}

std::shared_ptr<Sprite> MakeRingSprite(float worldSize) {
  // A rounded square outline: turned 45 degrees it becomes a diamond, so the green ring differs in shape too.
  const int d = 128;
  auto t = std::make_shared<Texture>(d, d);
  const float half = d / 2.0f, r = 22, th = 7;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float qx = std::abs(x + 0.5f - half) - (half - 6 - r), qy = std::abs(y + 0.5f - half) - (half - 6 - r);
      const float sd = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
      const float a = std::clamp(th / 2 - std::abs(sd + th / 2) + 0.5f, 0.0f, 1.0f);
      t->SetPixel(x, y, Color(1, 1, 1, a));
    }
  t->Touch();
  return SquareSprite(t, worldSize, "Ring");
}

std::shared_ptr<Sprite> MakeHighlightSprite(float worldSize) {
  auto t = Texture::RoundedRect(64, 64, 6);
  return SquareSprite(t, worldSize, "LastMove");
}

std::shared_ptr<Sprite> MakeHintSprite(float worldSize) {
  // A thick frame over a light wash: an outline, so it never reads as the overlay's filled squares.
  const int d = 96;
  auto t = std::make_shared<Texture>(d, d);
  const float th = 9, m = 3;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float inset = std::min({x + 0.5f, y + 0.5f, d - x - 0.5f, d - y - 0.5f});
      const float a = inset < m ? 0.0f : inset < m + th ? 1.0f : 0.22f;
      t->SetPixel(x, y, Color(1, 1, 1, a));
    }
  t->Touch();
  return SquareSprite(t, worldSize, "Hint");
}

std::shared_ptr<Sprite> MakeCheckSprite(float worldSize) {
  const int d = 96;
  auto t = std::make_shared<Texture>(d, d);
  const float c = d / 2.0f;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      // A square with a bright rim and a warm centre, so it reads both under a piece and beside it.
      const float ex = std::abs(x + 0.5f - c) / c, ey = std::abs(y + 0.5f - c) / c;
      const float edge = std::max(ex, ey);
      const float r = std::hypot(ex, ey);
      float a = 0.6f + 0.35f * std::max(0.0f, 1.0f - r);
      if (edge > 0.86f) a = 0.95f;
      t->SetPixel(x, y, Color(1, 1, 1, std::min(1.0f, a)));
    }
  t->Touch();
  return SquareSprite(t, worldSize, "Check");
}

std::shared_ptr<Sprite> MakeLabelSprite(std::string_view text, float worldHeight) {
  auto tex = CurrentTextEngine().RenderLine(text, 64, true);
  if (!tex || tex->Height() <= 0) tex = std::make_shared<Texture>(8, 8);
  const float ppu = static_cast<float>(tex->Height()) / worldHeight;
  return Sprite::FromTexture(std::move(tex), "Label " + std::string(text), ppu);
}

std::array<std::shared_ptr<Sprite>, 7> MakeDominanceSprites(float worldSize) {
  const Color blue = Color::Rgb(70, 140, 235), red = Color::Rgb(230, 80, 70);
  struct State {
    Color a, b;
    float alpha;
  };
  const State states[7] = {
      {blue, blue, 0.30f}, {blue, blue, 0.55f}, {red, red, 0.30f}, {red, red, 0.55f},
      {blue, red, 0.40f},  {blue, red, 0.45f},  {red, blue, 0.45f},
  };
  std::array<std::shared_ptr<Sprite>, 7> out;
  for (int i = 0; i < 7; ++i) {
    const int d = 64;
    auto t = std::make_shared<Texture>(d, d);
    const State& s = states[i];
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        // Mixed states are split on the diagonal; the side ahead takes the larger part.
        float split = static_cast<float>(x + y) / (2.0f * d);
        float edge = i == 4 ? 0.5f : i == 5 ? 0.62f : 0.62f;
        Color c = (i >= 4 && split > edge) ? s.b : s.a;
        const float inset = std::min({x + 0.5f, y + 0.5f, d - x - 0.5f, d - y - 0.5f});
        const float a = inset < 3 ? 0 : s.alpha;
        t->SetPixel(x, y, c.WithAlpha(a));
      }
    t->Touch();
    out[static_cast<size_t>(i)] = SquareSprite(t, worldSize, "Dominance" + std::to_string(i));
  }
  return out;
}

std::shared_ptr<Texture> MakeWoodTexture(Color base, int seed) {
  const int d = 256;
  auto t = std::make_shared<Texture>(d, d);
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float fx = static_cast<float>(x) / d, fy = static_cast<float>(y) / d;
      const float warp = Noise(fx * 4, fy * 16, seed) * 2.0f;
      const float grain = 0.5f + 0.5f * std::sin((fx * 38.0f + warp) * 2.0f);
      const float fine = Noise(fx * 90, fy * 6, seed + 7);
      const float k = 0.92f + 0.06f * grain + 0.04f * fine;
      t->SetPixel(x, y, Color(base.r * k, base.g * k, base.b * k, 1));
    }
  t->Touch();
  return t;
}

namespace {

bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float EdgeDistance(const std::vector<Vec2>& poly, Vec2 p) {
  float best = 1e9f;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[j], ab = poly[i] - poly[j];
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

}  // namespace

std::shared_ptr<Texture> MakeIconPicture(int size) {
  size = std::clamp(size, 8, 1024);
  auto out = std::make_shared<Texture>(size, size);
  // The knight standing on its base, in the model's own units (the base's outline seen from the side).
  const std::vector<Vec2>& head = KnightHead();
  const std::vector<Vec2> base = {{-0.155f, 0.0f},  {0.155f, 0.0f},  {0.155f, 0.03f}, {0.128f, 0.058f},
                                  {0.11f, 0.08f},   {0.10f, 0.10f},  {-0.10f, 0.10f}, {-0.11f, 0.08f},
                                  {-0.128f, 0.058f}, {-0.155f, 0.03f}};
  const float n = static_cast<float>(size);
  const float margin = n / 16.0f, radius = n * 0.18f;
  // The piece fills 74 % of the height, centred; model units per pixel.
  const float unit = 0.43f / (n * 0.74f);
  const float line = std::max(0.0085f, unit * 1.2f);  // the outline never thinner than a pixel
  const Color light = Color::Rgb(238, 220, 186), dark = Color::Rgb(176, 134, 100);
  const Color body = Color::Rgb(250, 244, 230), ink = Color::Rgb(58, 44, 34);
  constexpr int SS = 4;  // samples per pixel side, for smooth edges
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < SS; ++sy)
        for (int sx = 0; sx < SS; ++sx) {
          const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / SS;
          const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / SS;
          // Rounded square of four board squares.
          const float qx = std::max(std::abs(px - n / 2) - (n / 2 - margin - radius), 0.0f);
          const float qy = std::max(std::abs(py - n / 2) - (n / 2 - margin - radius), 0.0f);
          if (qx * qx + qy * qy > radius * radius) continue;
          Color c = ((px < n / 2) == (py < n / 2)) ? light : dark;
          const Vec2 m{(px - n / 2) * unit, (n * 0.87f - py) * unit};  // y up from the base
          if (InsidePolygon(head, m) || InsidePolygon(base, m)) {
            const float edge = std::min(EdgeDistance(head, m), EdgeDistance(base, m));
            const bool eye = glm::length(m - KnightEye) < 0.016f;
            c = (edge < line || eye) ? ink : body;
          }
          r += c.r, g += c.g, b += c.b, a += 1;
        }
      if (a <= 0) continue;
      const float total = SS * SS;
      out->SetPixel(x, y, Color(r / a, g / a, b / a, a / total));
    }
  out->Touch();
  return out;
}

}  // namespace view_art
