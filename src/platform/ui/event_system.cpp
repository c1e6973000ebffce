#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"

namespace platform {

namespace {

void Walk(Node& n, UiWalkState st, const std::function<void(Node&, const UiWalkState&)>& visit) {
  if (!n.ActiveSelf() || n.IsDestroyed() || !n.IsRect()) return;
  if (auto* g = n.GetComponent<CanvasGroup>(); g && g->Enabled()) {
    st.alpha *= g->alpha;
    st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    st.interactable = st.interactable && g->interactable;
  }
  visit(n, st);
  if (auto* m = n.GetComponent<RectMask>(); m && m->Enabled()) {
    Vec2 c[4];
    n.WorldCorners(c);
    Vec4 r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) r = {std::min(r.x, p.x), std::min(r.y, p.y), std::max(r.z, p.x), std::max(r.w, p.y)};
    st.clip = {std::max(st.clip.x, r.x), std::max(st.clip.y, r.y), std::min(st.clip.z, r.z), std::min(st.clip.w, r.w)};
  }
  for (Node* ch : n.Children()) Walk(*ch, st, visit);
}

}  // namespace

void WalkUi(Scene& scene, const std::function<void(Node&, const UiWalkState&)>& visit) {
  std::vector<Node*> roots;
  for (Node* r : scene.Roots())
    if (r->IsRect()) roots.push_back(r);
  // Canvases by sorting order; equal orders keep the order of the roots.
  std::stable_sort(roots.begin(), roots.end(), [](Node* a, Node* b) {
    auto* ca = a->GetComponent<Canvas>();
    auto* cb = b->GetComponent<Canvas>();
    return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
  });
  for (Node* r : roots) Walk(*r, UiWalkState{}, visit);
}

Component* EventSystem::Ref::Get() const {
  if (!c || !node) return nullptr;
  return c;
}

std::vector<UiHit> EventSystem::RaycastAll(Vec2 p) const {
  std::vector<UiHit> hits;
  WalkUi(scene_, [&](Node& n, const UiWalkState& st) {
    if (!st.blocksRaycasts || !InsideClip(st.clip, p)) return;
    for (auto& c : n.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->Enabled() && g->raycastTarget && n.ContainsCanvasPoint(p)) {
        hits.push_back({g, &n});
        break;
      }
    }
  });
  std::reverse(hits.begin(), hits.end());
  return hits;
}

UiHit EventSystem::Raycast(Vec2 p) const {
  auto all = RaycastAll(p);
  return all.empty() ? UiHit{} : all.front();
}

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
    Component* d = hit.node ? HandlerFor(hit.node, true) : nullptr;
    press_ = p ? Ref{p, NodeRef(p->NodePtr())} : Ref{};
    drag_ = d ? Ref{d, NodeRef(d->NodePtr())} : Ref{};
    clickEligible_ = p != nullptr;
    // A press elsewhere takes the focus away from a text field.
    Component* focus = p && asHandler(p)->WantsFocus() ? p : nullptr;
    SetSelected(focus);
    if (Component* pc = press_.Get()) asHandler(pc)->OnPointerDown(ev);
  } else if (Input::GetMouseButton(0)) {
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
    if (dragging_ && ev.delta != Vec2(0))
      if (Component* dc = drag_.Get()) asHandler(dc)->OnDrag(ev);
  }
  if (Input::GetMouseButtonUp(0)) {
    if (Component* pc = press_.Get()) {
      asHandler(pc)->OnPointerUp(ev);
      Component* under = hit.node ? HandlerFor(hit.node, false) : nullptr;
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
  Input::SetPointerOverUI(held ? pressOnUI_ : hit.node != nullptr);
  if (Input::GetMouseButtonUp(0)) pressOnUI_ = false;
  lastPos_ = pos;
}

}  // namespace platform
