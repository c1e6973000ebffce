// The piece models are closed bodies wound outward, so the renderer may skip their inner faces.
#include <gtest/gtest.h>

#include <cmath>

#include "view/piece_art.h"

using namespace platform;

namespace {

// Six times the enclosed volume by the divergence theorem: positive when the triangles turn
// counter-clockwise seen from outside, about zero when faces are wound both ways.
double SignedVolume6(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c));
  }
  return v;
}

// The same volume from the mesh's own box, for a scale of "about zero".
double BoxVolume(const Mesh& m) {
  const Vec3 d = m.BoundsMax() - m.BoundsMin();
  return static_cast<double>(d.x) * d.y * d.z;
}

}  // namespace

TEST(PieceArt, EveryPieceModelIsClosedAndWoundOutward) {
  const auto meshes = view_art::MakePieceMeshes();
  for (size_t t = 0; t < meshes.size(); ++t) {
    ASSERT_TRUE(meshes[t]) << t;
    EXPECT_TRUE(meshes[t]->closed) << t;
    // A body and its trim: each slot encloses volume on its own (the trim parts are closed too).
    const double v = SignedVolume6(*meshes[t]) / 6.0;
    EXPECT_GT(v, 0.02 * BoxVolume(*meshes[t])) << t;
    // No triangle without area (a lathe's creases and poles make them): it draws nothing and
    // still costs a software rasteriser its setup.
    const Mesh& m = *meshes[t];
    int flat = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
      if (glm::length(glm::cross(b - a, c - a)) <= 1e-10f) ++flat;
    }
    EXPECT_EQ(flat, 0) << t;
  }
}

TEST(PieceArt, ExtrudedOutlinesAreWoundOutwardEitherWay) {
  // An L (concave) given counter-clockwise and clockwise.
  std::vector<Vec2> ccw = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
  for (const auto* outline : {&ccw, &cw}) {
    auto m = view_art::Extrude(*outline, 0.5f);
    EXPECT_TRUE(m->closed);
    EXPECT_NEAR(SignedVolume6(*m) / 6.0, 3.0 * 0.5, 1e-4);
    // Wall normals point away from the inside, also on the inner corner of the L.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                 c = m->positions[m->indices[i + 2]];
      const Vec3 n = glm::cross(b - a, c - a);
      if (std::abs(n.z) > 1e-6f) continue;  // a cap
      EXPECT_GT(glm::dot(glm::normalize(n), m->normals[m->indices[i]]), 0.99f);
    }
  }
}
