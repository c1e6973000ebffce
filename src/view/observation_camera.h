#pragma once
// The free camera of the 3D board: a pivot the player turns by dragging, with a child camera that
// zooms by pinch or mouse wheel.
#include "platform/scene/node.h"
#include "platform/scene/world.h"

class ObservationCamera : public platform::ComponentOf<ObservationCamera> {
 public:
  // Each of these freezes the free camera while set.
  static inline bool OnObject = false;    // a panel covers the board
  static inline bool Mode2D = false;      // the 2D view or a camera preset is shown
  static inline bool StopCamera = false;  // the current press started on a piece

  platform::Camera* camera = nullptr;
  bool isAutoRotate = false;
  // Pitch is accepted in [-10, maxCameraAngleX] or [minCameraAngleX, 370] (angles 0..360).
  float minCameraAngleX = 360.0f;
  float maxCameraAngleX = 85.0f;
  float swipeTurnSpeed = 30.0f;  // hundredths of a degree per pixel
  // Canvas units of finger travel are large next to scene units: a gentler factor than a phone's.
  float pinchZoomSpeed = 0.4f;
  float autoRotateSpeed = 20.0f;
  // Mouse wheel: scene units per notch. Not part of the phone rig; the desktop has a wheel.
  float wheelZoomSpeed = 0.35f;
  // Range of the child camera's local z the zoom keeps to, so it never passes through the board.
  float minZoomZ = -3.0f;
  float maxZoomZ = 3.2f;
  platform::Vec3 baseMousePos{0};
  platform::Vec3 baseCameraPos{0};
  float basePinchZoomDistanceX = 0, basePinchZoomDistanceY = 0;
  float basePinchDistance = 0;
  bool isMouseDown = false;
  bool isPinchStart = true;
  bool use = false;

  void Update() override;
  void Remap(const platform::CopyContext& ctx) override { camera = ctx.Map(camera); }
  // One step with explicit input (Update reads platform::Input); dt in seconds.
  void Step(float dt);
  // Resets the static flags (a new game screen).
  static void ResetFlags() { OnObject = Mode2D = StopCamera = false; }
  bool Frozen() const { return !use || OnObject || Mode2D || StopCamera; }

 private:
  void SetZoom(float z);
};
