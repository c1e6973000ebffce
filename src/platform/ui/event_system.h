#pragma once
// Routing of the pointer to UI widgets.
//
// Each frame (before component updates) the event system finds the topmost raycast target under
// the pointer (canvases by sorting order, then later siblings above earlier ones) and delivers
// press, release, click, drag and hover to the nearest node at or above it whose component is a
// PointerHandler that wants that event. A drag handler (a scroll view) that is not the pressed
// widget takes the press over once the pointer moves past DragThreshold: the click is cancelled.
// Input::PointerOverUI() tells the 3D world that a UI widget got the press. Enter presses the
// front-most default button (Button::isDefault) that nothing covers, unless a text field has the
// keys; the press is then used up for the rest of the frame.
#include <functional>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/node.h"

namespace platform {

class Scene;
class Graphic;

struct PointerEventData {
  Vec2 position{0};       // canvas units
  Vec2 pressPosition{0};
  Vec2 delta{0};          // since the last event
  bool dragging = false;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool WantsPress() const { return true; }
  virtual bool WantsDrag() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnPointerEnter() {}
  virtual void OnPointerExit() {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // Focus for keys and text (text fields).
  virtual bool WantsFocus() const { return false; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

// A UI hit: the graphic under the point.
struct UiHit {
  Graphic* graphic = nullptr;
  Node* node = nullptr;
};

class EventSystem {
 public:
  static constexpr float DragThreshold = 10.0f;  // canvas units

  explicit EventSystem(Scene& scene) : scene_(scene) {}
  void Process();
  // Topmost raycast target at a canvas point, or an empty hit.
  UiHit Raycast(Vec2 canvasPoint) const;
  // All raycast targets at a point, topmost first.
  std::vector<UiHit> RaycastAll(Vec2 canvasPoint) const;

  Component* Selected() const;
  void SetSelected(Component* c);
  Component* Pressed() const;
  void ForgetDestroyed();

 private:
  struct Ref {
    Component* c = nullptr;
    NodeRef node;
    Component* Get() const;
  };
  Component* HandlerFor(Node* n, bool drag) const;
  void PressDefaultButton();

  Scene& scene_;
  Ref press_, drag_, hover_, selected_;
  Vec2 pressPos_{0}, lastPos_{0};
  bool dragging_ = false, clickEligible_ = false, pressOnUI_ = false;
};

}  // namespace platform
