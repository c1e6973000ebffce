#pragma once
// Walks the UI in draw order with the clip and fade of each node (draw list and ray casts).
#include <functional>

#include "platform/scene/scene.h"

namespace platform {

struct UiWalkState {
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // left, bottom, right, top
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool interactable = true;
};

void WalkUi(Scene& scene, const std::function<void(Node&, const UiWalkState&)>& visit);

inline bool InsideClip(const Vec4& c, Vec2 p) { return p.x >= c.x && p.x <= c.z && p.y >= c.y && p.y <= c.w; }

}  // namespace platform
