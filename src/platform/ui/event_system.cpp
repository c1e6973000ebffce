/*
 * Walks the scene's rect nodes in drawing order and turns mouse and Enter input into calls on
 * widgets. One recursive walk hands each visited node its matrix, box, clip and inherited group
 * state, and both the raycasts and the search for the default button are visitors of it. Process
 * raycasts once, then settles hover, press, drag and release in that order, and handles Enter
 * last. Widgets remembered between frames are held with a node reference and read through Get,
 * because a callback may destroy them.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"

namespace platform {

namespace {

// Inside out on purpose: a Union with it gives back the other box unchanged, so hidden children
// add nothing to their parent's reach.
constexpr Vec4 NoBox{1e30f, 1e30f, -1e30f, -1e30f};

Vec4 Union(const Vec4& a, const Vec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Visits the subtree of n; answers the box its rects cover on the canvas (NoBox when hidden).
Vec4 Walk(Node& n, UiWalkState st, const Mat4* parentWorld, Vec2 parentSize, Vec2 parentMin,
          const std::function<void(Node&, const UiWalkState&)>& visit) {
  if (!n.ActiveSelf() || n.IsDestroyed() || !n.IsRect()) return NoBox;
  st.rectSize = n.RectSizeWithin(parentSize);
  // Puts the pivot at the local origin: a 100 by 40 rect with pivot (0.5, 0.5) starts at (-50,
  // -20).
  st.rectMin = -n.Rect().pivot * st.rectSize;
  const Mat4 local = n.LocalMatrixWithin(parentSize, parentMin);
  st.world = parentWorld ? *parentWorld * local : local;
  const Vec2 mn = st.rectMin, mx = st.rectMin + st.rectSize;
  Vec4 box = NoBox;
  // Under rotation any corner can be the outermost, so all four go into the axis-aligned box.
  for (Vec2 corner : {Vec2(mn.x, mn.y), Vec2(mn.x, mx.y), Vec2(mx.x, mx.y), Vec2(mx.x, mn.y)}) {
    const Vec2 p = Vec2(st.world * Vec4(corner, 0.0f, 1.0f));
    box = Union(box, {p.x, p.y, p.x, p.y});
  }
  st.box = box;
  // A subtree that reached no further than this last time, and lies outside the clip: skip it.
  const Vec4& oh = n.uiOverhang;
  // A negative value turns the shortcut off and the subtree is walked. On a skip the remembered
  // reach is returned, so the parent's own overhang still covers this subtree.
  if (oh.x >= 0.0f) {
    const Vec4 reach{box.x - oh.x, box.y - oh.y, box.z + oh.z, box.w + oh.w};
    if (!BoxesMeet(reach, st.clip)) {
      ++UiWalkCounters().skippedSubtrees;
      return reach;
    }
  }
  ++UiWalkCounters().visited;
  // Groups only tighten what they inherit: alpha 0.5 inside 0.5 gives 0.25, and a flag switched
  // off above cannot be switched on again below. The state is passed by value, so siblings are
  // unaffected.
  if (auto* g = n.MayHave(TraitCanvasGroup) ? n.GetComponent<CanvasGroup>() : nullptr; g && g->Enabled()) {
    st.alpha *= g->alpha;
    st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    st.interactable = st.interactable && g->interactable;
  }
  // A culled node is still visited and its children walked, since they may reach into the clip
  // from outside its box; visitors must test the flag themselves.
  st.culled = !BoxesMeet(box, st.clip);
  visit(n, st);
  // Applied after the visit, so a mask clips its descendants but not its own node.
  if (auto* m = n.MayHave(TraitRectMask) ? n.GetComponent<RectMask>() : nullptr; m && m->Enabled()) {
    st.clip = {std::max(st.clip.x, box.x), std::max(st.clip.y, box.y), std::min(st.clip.z, box.z), std::min(st.clip.w, box.w)};
  }
  Vec4 reach = box;
  const Mat4 world = st.world;
  const Vec2 size = st.rectSize, min = st.rectMin;
  for (int i = 0; i < n.ChildCount(); ++i) reach = Union(reach, Walk(*n.Child(i), st, &world, size, min, visit));
  // Never negative, as reach starts from box: a box starting at x = 100 with a child starting at
  // 80 stores 20 on that side.
  n.uiOverhang = {box.x - reach.x, box.y - reach.y, reach.z - box.z, reach.w - box.w};
  return reach;
}

}  // namespace

UiWalkCounts& UiWalkCounters() {
  static UiWalkCounts counts;
  return counts;
}

void WalkUi(Scene& scene, const std::function<void(Node&, const UiWalkState&)>& visit) {
  std::vector<Node*> roots;
  for (Node* r : scene.Roots())
    if (r->IsRect()) roots.push_back(r);
  // Canvases by sorting order; equal orders keep the order of the roots.
  std::stable_sort(roots.begin(), roots.end(), [](Node* a, Node* b) {
    // A root without a Canvas sorts as order 0.
    auto* ca = a->GetComponent<Canvas>();
    auto* cb = b->GetComponent<Canvas>();
    return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
  });
  for (Node* r : roots) Walk(*r, UiWalkState{}, nullptr, {CanvasWidth, CanvasHeight}, {0, 0}, visit);
}

Component* EventSystem::Ref::Get() const {
  if (!c || !node) return nullptr;
  return c;
}

std::vector<UiHit> EventSystem::RaycastAll(Vec2 p) const {
  std::vector<UiHit> hits;
  WalkUi(scene_, [&](Node& n, const UiWalkState& st) {
    // Clipped away, or not under the point: no hit (and no matrix to invert).
    if (st.culled || !st.blocksRaycasts || !n.MayHave(TraitGraphic) || !InsideClip(st.clip, p) || !InsideClip(st.box, p)) return;
    // A node gives at most one hit: the search ends at its first enabled raycast target, whether
    // or not the point is inside.
    for (auto& c : n.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->Enabled() || !g->raycastTarget) continue;
      // The box of a rotated rect also covers points outside the rect, so the exact test is made
      // in local space.
      const Vec2 local = Vec2(glm::inverse(st.world) * Vec4(p, 0.0f, 1.0f));
      const Vec2 mx = st.rectMin + st.rectSize;
      if (local.x >= st.rectMin.x && local.x <= mx.x && local.y >= st.rectMin.y && local.y <= mx.y) hits.push_back({g, &n});
      break;
    }
  });
  // The walk runs back to front; callers expect the topmost first.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

UiHit EventSystem::Raycast(Vec2 p) const {
  auto all = RaycastAll(p);
  return all.empty() ? UiHit{} : all.front();
}

// Climbs from the hit node, so a press on a label inside a button finds the button. Disabled
// components are passed over.
Component* EventSystem::HandlerFor(Node* n, bool drag) const {
  for (; n; n = n->Parent()) {
    for (auto& c : n->Components()) {
      if (!c->Enabled()) continue;
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && (drag ? h->WantsDrag() : h->WantsPress())) return c.get();
    }
  }
  return nullptr;
}

Component* EventSystem::Selected() const { return selected_.Get(); }
Component* EventSystem::Pressed() const { return press_.Get(); }

// The old selection is cleared before OnDeselect, so that callback sees nothing selected. Null
// just clears; any other component must be a PointerHandler.
void EventSystem::SetSelected(Component* c) {
  Component* cur = selected_.Get();
  if (cur == c) return;
  selected_ = {};
  if (cur) dynamic_cast<PointerHandler*>(cur)->OnDeselect();
  if (c) {
    selected_ = {c, NodeRef(c->NodePtr())};
    dynamic_cast<PointerHandler*>(c)->OnSelect();
  }
}

// Drops the references without calling any handler.
void EventSystem::ForgetDestroyed() {
  for (Ref* r : {&press_, &drag_, &hover_, &selected_})
    if (!r->node) *r = {};
}

void EventSystem::Process() {
  Input::BeginFrame();
  const Vec2 pos = Input::MousePosition();
  const UiHit hit = Raycast(pos);
  PointerEventData ev;
  ev.position = pos;
  ev.pressPosition = pressPos_;
  ev.delta = pos - lastPos_;
  ev.dragging = dragging_;
  auto asHandler = [](Component* c) { return dynamic_cast<PointerHandler*>(c); };

  // Hover follows the mouse only while no press is held elsewhere.
  Component* hoverNow = hit.node ? HandlerFor(hit.node, false) : nullptr;
  if (hoverNow != hover_.Get()) {
    if (Component* old = hover_.Get()) asHandler(old)->OnPointerExit();
    hover_ = hoverNow ? Ref{hoverNow, NodeRef(hoverNow->NodePtr())} : Ref{};
    if (hoverNow) asHandler(hoverNow)->OnPointerEnter();
  }

  if (Input::GetMouseButtonDown(0)) {
    pressPos_ = pos;
    ev.pressPosition = pos;
    pressOnUI_ = hit.node != nullptr;
    dragging_ = false;
    Component* p = hit.node ? HandlerFor(hit.node, false) : nullptr;
    // Sought separately: for a button in a scroll view, the button takes the press and the view
    // the drag.
    Component* d = hit.node ? HandlerFor(hit.node, true) : nullptr;
    press_ = p ? Ref{p, NodeRef(p->NodePtr())} : Ref{};
    drag_ = d ? Ref{d, NodeRef(d->NodePtr())} : Ref{};
    clickEligible_ = p != nullptr;
    // A press elsewhere takes the focus away from a text field.
    Component* focus = p && asHandler(p)->WantsFocus() ? p : nullptr;
    SetSelected(focus);
    // Read again through the reference, as the focus callbacks may have destroyed the widget.
    if (Component* pc = press_.Get()) asHandler(pc)->OnPointerDown(ev);
  } else if (Input::GetMouseButton(0)) {
    // Measured from the press point, not per frame: a move of (8, 6) is exactly 10 and starts
    // nothing, (9, 6) does.
    if (!dragging_ && glm::length(pos - pressPos_) > DragThreshold) {
      if (Component* dc = drag_.Get()) {
        dragging_ = true;
        ev.dragging = true;
        if (Component* pc = press_.Get(); pc && pc != dc) {
          asHandler(pc)->OnPointerUp(ev);
          press_ = {};
          clickEligible_ = false;
        }
        asHandler(dc)->OnBeginDrag(ev);
      }
    }
    // The frame that begins a drag also delivers its movement here.
    if (dragging_ && ev.delta != Vec2(0))
      if (Component* dc = drag_.Get()) asHandler(dc)->OnDrag(ev);
  }
  // Not an else branch, so a press and release within one frame are both handled.
  if (Input::GetMouseButtonUp(0)) {
    if (Component* pc = press_.Get()) {
      asHandler(pc)->OnPointerUp(ev);
      Component* under = hit.node ? HandlerFor(hit.node, false) : nullptr;
      // OnPointerUp may have destroyed the widget, hence the second Get.
      if (clickEligible_ && under == pc && press_.Get()) asHandler(pc)->OnPointerClick(ev);
    }
    if (dragging_)
      if (Component* dc = drag_.Get()) asHandler(dc)->OnEndDrag(ev);
    press_ = {};
    drag_ = {};
    dragging_ = false;
    clickEligible_ = false;
  }
  // The 3D world ignores a press that a widget took, and the pointer while it is over one.
  const bool held = Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
  // While held, the place of the press decides: a drag begun in the world stays with the world
  // even over a widget. The flag is cleared only after the release frame has used it.
  Input::SetPointerOverUI(held ? pressOnUI_ : hit.node != nullptr);
  if (Input::GetMouseButtonUp(0)) pressOnUI_ = false;
  lastPos_ = pos;
  if (Input::GetKeyDown(Key::Enter) && !Input::TextInputActive()) PressDefaultButton();
}

void EventSystem::PressDefaultButton() {
  Button* front = nullptr;
  Vec2 centre{0};
  WalkUi(scene_, [&](Node& n, const UiWalkState& st) {
    if (st.culled || !st.blocksRaycasts || !st.interactable) return;
    auto* b = n.GetComponent<Button>();
    if (!b || !b->isDefault || !b->Enabled() || !b->interactable) return;
    // Later visits overwrite earlier ones, leaving the front-most candidate.
    front = b;
    centre = Vec2(st.world * Vec4(st.rectMin + st.rectSize * 0.5f, 0.0f, 1.0f));
  });
  if (!front) return;
  // A dialog without a default answer may lie over this one: only a button a tap would reach.
  const UiHit hit = Raycast(centre);
  bool reached = false;
  // A hit on a child of the button, such as its label, counts as reaching it.
  for (Node* n = hit.node; n && !reached; n = n->Parent()) reached = n == front->NodePtr();
  if (!reached) return;
  // Used up before Click, so code run by the click does not find the same Enter press.
  Input::UseKeyDown(Key::Enter);
  front->Click();
}

}  // namespace platform
