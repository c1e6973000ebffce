#pragma once
// Walks the UI in draw order with the clip and fade of each node (draw list and ray casts).
//
// Each visited node comes with its world matrix, its rect and its box on the canvas, worked out
// once on the way down. A node whose box lies wholly outside the clip is `culled`: it draws
// nothing and takes no hits. A subtree whose rects all lie outside the clip (known from the
// overhang the walk saw the last time it went through it) is not visited at all, so a scroll
// view's hidden rows cost nothing.
#include <functional>

#include "platform/scene/scene.h"

namespace platform {

struct UiWalkState {
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // left, bottom, right, top
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool interactable = true;
  Mat4 world{1.0f};      // of the node
  Vec2 rectMin{0}, rectSize{0};
  Vec4 box{0};           // the rect's bounding box on the canvas: left, bottom, right, top
  bool culled = false;   // box outside the clip
};

void WalkUi(Scene& scene, const std::function<void(Node&, const UiWalkState&)>& visit);

inline bool InsideClip(const Vec4& c, Vec2 p) { return p.x >= c.x && p.x <= c.z && p.y >= c.y && p.y <= c.w; }
// Overlap of some area: boxes that only touch do not meet.
inline bool BoxesMeet(const Vec4& a, const Vec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

// How many nodes the walks visited, and how many subtrees they skipped whole (tests, benches).
struct UiWalkCounts {
  uint64_t visited = 0;
  uint64_t skippedSubtrees = 0;
};
UiWalkCounts& UiWalkCounters();

}  // namespace platform
