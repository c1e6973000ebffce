#include "view/observation_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/routine.h"

using namespace platform;

void ObservationCamera::Update() { Step(static_cast<float>(FrameLoop::Main().DeltaTime())); }

void ObservationCamera::SetZoom(float z) {
  if (!camera) return;
  Node& cam = camera->GetNode();
  Vec3 p = cam.LocalPosition();
  p.z = std::clamp(z, minZoomZ, maxZoomZ);
  cam.SetLocalPosition(p);
}

void ObservationCamera::Step(float dt) {
  // A release always ends the drag, even while frozen, so a mouse that hovers after a press on a
  // piece does not turn the board.
  if (Input::GetMouseButtonUp(0)) {
    isMouseDown = false;
    basePinchZoomDistanceX = basePinchZoomDistanceY = 0;
  }
  if (Frozen()) return;
  Node& pivot = GetNode();
  if (isAutoRotate) {
    Vec3 e = pivot.LocalEulerAngles();
    e.y -= autoRotateSpeed * dt;
    pivot.SetLocalEulerAngles(e);
  }
  const int touches = Input::TouchCount();
  if (touches < 2 && Input::GetMouseButtonDown(0) && !isMouseDown) {
    if (Input::PointerOverUI()) return;  // a press on a button is not a drag of the board
    const Vec2 m = Input::MousePosition();
    baseMousePos = {m.x, m.y, 0};
    isMouseDown = true;
    isAutoRotate = false;
  } else if (touches >= 2) {
    const Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
    auto lifted = [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; };
    if (lifted(t0) || lifted(t1)) {
      isPinchStart = true;
    } else if (t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved) {
      const float distance = glm::length(t0.position - t1.position);
      if (isPinchStart) {
        isPinchStart = false;
        basePinchDistance = distance;
        if (camera) baseCameraPos = camera->GetNode().LocalPosition();
      }
      SetZoom(baseCameraPos.z + (basePinchDistance - distance) * pinchZoomSpeed * -0.05f);
    }
    isMouseDown = false;
    isAutoRotate = false;
  }
  if (const float wheel = Input::WheelDelta(); wheel != 0 && camera) {
    SetZoom(camera->GetNode().LocalPosition().z + wheel * wheelZoomSpeed);
  }
  if (Input::GetMouseButtonUp(0)) return;
  if (isMouseDown) {
    const Vec2 m = Input::MousePosition();
    const Vec3 delta = Vec3(m.x, m.y, 0) - baseMousePos;
    basePinchZoomDistanceX += delta.x;
    basePinchZoomDistanceY += delta.y;
    const Vec3 e = pivot.LocalEulerAngles();
    // Canvas y runs up, so dragging up tilts the view down towards the board like a finger pulling it.
    float pitch = e.x + delta.y * swipeTurnSpeed * -0.01f;
    const float yaw = e.y + delta.x * swipeTurnSpeed * 0.01f;
    const bool inLow = pitch >= -10.0f && pitch <= maxCameraAngleX;
    const bool inHigh = pitch >= minCameraAngleX && pitch <= 370.0f;
    if (!inLow && !inHigh) pitch = e.x;
    pivot.SetLocalEulerAngles({pitch, yaw, 0});
    baseMousePos = {m.x, m.y, 0};
  }
}
