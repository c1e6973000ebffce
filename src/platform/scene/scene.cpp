#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/log.h"
#include "platform/routine.h"
#include "platform/ui/event_system.h"

namespace platform {

namespace {

struct ScreenEntry {
  std::string name;
  ScreenBuilder builder;
  ScreenShape shape = ScreenShape::Upright;
};

bool windowWide = false;  // the window's own shape, whatever the screen does with it
float windowAspect = 0;   // its width over height; 0 before a window is known (the bare canvas)

// The canvas of an orientation for the known window: 720 x 1280 (or turned) grown along one side
// to the window's shape, so the canvas fills the window and today's places stay on it. An upright
// canvas in a wide window keeps its own shape, letterboxed.
Vec2 CanvasFor(bool landscape) {
  const Vec2 base = landscape ? Vec2(CanvasLongSide, CanvasShortSide) : Vec2(CanvasShortSide, CanvasLongSide);
  if (windowAspect <= 0 || (windowWide && !landscape)) return base;
  if (windowAspect > base.x / base.y) return {std::round(base.y * windowAspect), base.y};
  return {base.x, std::round(base.x / windowAspect)};
}

// Sets the canvas for an orientation; true when its size changed.
bool ApplyCanvas(bool landscape) {
  const Vec2 size = CanvasFor(landscape);
  if (size.x == canvas_size::width && size.y == canvas_size::height) return false;
  canvas_size::width = size.x;
  canvas_size::height = size.y;
  return true;
}

std::vector<ScreenEntry>& Screens() {
  // Built on first use, so a registration made during static initialisation in another source file
  // finds the list ready.
  static std::vector<ScreenEntry> screens;
  return screens;
}

// The transparent std::less<> lets find take a string_view without building a std::string.
std::map<std::string, TemplateBuilder, std::less<>>& Templates() {
  static std::map<std::string, TemplateBuilder, std::less<>> templates;
  return templates;
}

}  // namespace

void RegisterScreen(std::string name, ScreenBuilder builder, ScreenShape shape) {
  for (auto& s : Screens())
    if (s.name == name) {
      s.builder = std::move(builder);  // a later registration replaces the layout, keeps the position
      s.shape = shape;
      return;
    }
  Screens().push_back({std::move(name), std::move(builder), shape});
}

ScreenShape ScreenShapeOf(std::string_view name) {
  for (const auto& s : Screens())
    if (s.name == name) return s.shape;
  return ScreenShape::Upright;
}

int ScreenCount() { return static_cast<int>(Screens().size()); }

int ScreenIndex(std::string_view name) {
  const auto& s = Screens();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string ScreenNameAt(int index) {
  if (index < 0 || index >= ScreenCount()) return {};
  return Screens()[static_cast<size_t>(index)].name;
}

void ClearScreens() { Screens().clear(); }

void RegisterTemplate(std::string name, TemplateBuilder builder) {
  Templates()[std::move(name)] = std::move(builder);
}

bool HasTemplate(std::string_view name) { return Templates().find(name) != Templates().end(); }

Scene::Scene() : events_(std::make_unique<EventSystem>(*this)) {}

Scene::~Scene() {
  // Free children before parents so OnDestroy hooks still see a whole tree above them.
  for (auto& r : roots_) FreeNode(std::move(r));
  roots_.clear();
}

Scene& Scene::Main() {
  static Scene scene;
  // Done on every access, so the first use after a loop reset registers the update again.
  scene.AttachToLoop();
  return scene;
}

void Scene::AttachToLoop() {
  FrameLoop& loop = FrameLoop::Main();
  // A frame count that went backwards means the loop was reset and dropped our callback.
  if (attached_ && loop.FrameCount() >= lastRunFrame_) return;
  if (attached_) loop.RemoveUpdate(updateId_);
  attached_ = true;
  lastRunFrame_ = loop.FrameCount();
  updateId_ = loop.AddUpdate([this] {
    // Noted before Update runs, so an AttachToLoop call made during the frame sees an equal count
    // and leaves the callback alone.
    lastRunFrame_ = FrameLoop::Main().FrameCount();
    Update();
  });
}

Node* Scene::NewNode(std::string name, Node* parent, bool isRect) {
  auto n = std::unique_ptr<Node>(new Node(this, std::move(name), isRect));
  n->serial_ = nextSerial_++;
  Node* raw = n.get();
  Adopt(std::move(n), parent);
  return raw;
}

Node* Scene::CreateNode(std::string name, Node* parent) { return NewNode(std::move(name), parent, false); }

Node* Scene::CreateUiNode(std::string name, Node* parent) {
  Node* n = NewNode(std::move(name), parent, true);
  // Without a parent rect to be placed in, the node is stretched to fill the canvas.
  if (!parent || !parent->IsRect()) n->Stretch();
  return n;
}

Node* Scene::CreateCanvas(std::string name, int sortingOrder) {
  Node* n = CreateUiNode(std::move(name), nullptr);
  n->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return n;
}

// Detaches a node from its parent's list, or from the roots, and passes ownership to the caller.
// The result is null when the node is not in the list it should be in, so callers test it before
// freeing.
std::unique_ptr<Node> Scene::TakeOut(Node* n) {
  auto& list = n->parent_ ? n->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == n) {
      auto owned = std::move(*it);
      list.erase(it);
      n->parent_ = nullptr;
      return owned;
    }
  return nullptr;
}

// Appends at the end, so siblings stand in the order they were adopted.
void Scene::Adopt(std::unique_ptr<Node> n, Node* parent) {
  n->parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(n));
  else
    roots_.push_back(std::move(n));
}

std::vector<Node*> Scene::Roots() const {
  std::vector<Node*> out;
  for (auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

// With a path, the part before the first slash must name a root and the rest is looked up below
// it: "Menu/Panel/Title" asks a root "Menu" for "Panel/Title". Roots may share a name, so a miss
// in one goes on to the next.
Node* Scene::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view first = nameOrPath.substr(0, slash);
    for (auto& r : roots_)
      if (!r->destroyed_ && r->name_ == first)
        if (Node* n = r->Find(nameOrPath.substr(slash + 1))) return n;
    return nullptr;
  }
  for (auto& r : roots_) {
    if (r->destroyed_) continue;
    if (r->name_ == nameOrPath) return r.get();
    if (Node* n = r->FindInChildren(nameOrPath)) return n;
  }
  return nullptr;
}

// Copies the subtree without attaching it, noting in ctx which copy stands for which original node
// and component. Children already marked destroyed are left out, and so is a component whose Clone
// gives null. The copy gets its own serial, and its components count as neither started nor shown,
// so they go through their own start and show hooks.
std::unique_ptr<Node> Scene::CopyTree(const Node& src, CopyContext& ctx) {
  auto n = std::unique_ptr<Node>(new Node(this, src.name_, src.isRect_));
  n->serial_ = nextSerial_++;
  n->active_ = src.active_;
  n->layer_ = src.layer_;
  n->localPosition_ = src.localPosition_;
  n->localRotation_ = src.localRotation_;
  n->localScale_ = src.localScale_;
  n->rect_ = src.rect_;
  ctx.nodes_[&src] = n.get();
  for (auto& c : src.components_) {
    auto copy = c->Clone();
    if (!copy) continue;
    copy->node_ = n.get();
    copy->started_ = false;
    copy->shown_ = false;
    ctx.components_[c.get()] = copy.get();
    n->traits_ |= copy->Traits();
    n->components_.push_back(std::move(copy));
  }
  for (auto& ch : src.children_) {
    if (ch->destroyed_) continue;
    auto cc = CopyTree(*ch, ctx);
    cc->parent_ = n.get();
    n->children_.push_back(std::move(cc));
  }
  return n;
}

// A second pass after CopyTree, because a component may refer to a node that is copied later than
// itself; Remap needs the complete map.
void Scene::FinishCopy(Node* copy, CopyContext& ctx) {
  for (auto& c : copy->components_) c->Remap(ctx);
  for (auto& ch : copy->children_) FinishCopy(ch.get(), ctx);
}

Node* Scene::Instantiate(const Node& original, Node* parent) {
  CopyContext ctx;
  auto tree = CopyTree(original, ctx);
  Node* raw = tree.get();
  FinishCopy(raw, ctx);
  // In the tree before any Awake runs, so the hooks see the copy under its real parent.
  Adopt(std::move(tree), parent);
  // Awake on every copied component, then the show hooks for the shown part of the tree.
  std::vector<Component*> all;
  std::function<void(Node*)> collect = [&](Node* n) {
    for (auto& c : n->components_) all.push_back(c.get());
    for (auto& ch : n->children_) collect(ch.get());
  };
  // Gathered before the first call, since an Awake that adds components or children would change
  // the lists this walk goes through.
  collect(raw);
  for (Component* c : all) c->Awake();
  if (raw->ActiveInHierarchy()) raw->PropagateShown(true);
  return raw;
}

Node* Scene::InstantiateTemplate(std::string_view name, Node* parent) {
  auto it = Templates().find(name);
  if (it == Templates().end()) {
    Log("unknown template: {}", name);
    return nullptr;
  }
  return it->second(*this, parent);
}

bool Scene::LoadScreen(std::string_view name) {
  if (ScreenIndex(name) < 0) {
    Log("unknown screen: {}", name);
    return false;
  }
  // A single slot: a second request before the safe point replaces the first.
  pendingScreen_ = std::string(name);
  // Without the loop's callback no frame would come to pick the request up, so it is carried out
  // here. Inside Update it has to wait, because the components being run may belong to the old
  // screen.
  if (!inUpdate_ && !attached_) SafePoint();
  return true;
}

bool Scene::LoadScreen(int index) {
  const std::string name = ScreenNameAt(index);
  if (name.empty()) {
    Log("unknown screen position: {}", index);
    return false;
  }
  return LoadScreen(name);
}

bool Scene::LoadScreenNow(std::string_view name) {
  if (ScreenIndex(name) < 0) {
    Log("unknown screen: {}", name);
    return false;
  }
  pendingScreen_ = std::string(name);
  SafePoint();
  return true;
}

void Scene::BuildScreen(const std::string& name) {
  // Everything but the persistent roots goes with the old screen.
  for (auto& r : roots_)
    if (!r->persistent_ && !r->destroyed_) Node::Destroy(r.get());
  // Free them before the new screen is built so its Find calls never see the old one.
  std::vector<Node*> doomed;
  doomed.swap(pendingDestroy_);
  for (Node* n : doomed)
    if (auto owned = TakeOut(n)) FreeNode(std::move(owned));
  events_->ForgetDestroyed();
  screenName_ = name;
  // The new screen is built for the canvas it will be shown on; what persists follows it.
  const bool turned = ApplyCanvas(windowWide && ScreenShapeOf(name) == ScreenShape::Turns);
  const int idx = ScreenIndex(name);
  if (idx >= 0) {
    ScreenBuilder builder = Screens()[static_cast<size_t>(idx)].builder;  // may re-register
    if (builder) builder(*this);
  }
  if (turned) Relayout();
  if (onScreenLoaded) onScreenLoaded(name);
}

// Frees a node that TakeOut or the parent's list has given up. The argument keeps the node alive
// until its children are gone and its own components have heard OnDestroy; those components are
// cleared only after the last hook, so one can still reach another beside it.
void Scene::FreeNode(std::unique_ptr<Node> n) {
  if (!n) return;
  for (auto& ch : n->children_) FreeNode(std::move(ch));
  n->children_.clear();
  for (auto& c : n->components_) c->OnDestroy();
  n->components_.clear();
}

// The one place where queued removals take effect: components first, then nodes, then a pending
// screen change. Each pass swaps the queues into locals, so hooks can queue more for the next
// pass. The limit of 8 passes stops hooks that keep destroying things from holding up the frame;
// what is left stays queued.
void Scene::SafePoint() {
  // Several passes: an OnDestroy hook may destroy more.
  for (int pass = 0; pass < 8 && (!pendingDestroy_.empty() || !pendingRemove_.empty()); ++pass) {
    std::vector<Component*> removes;
    removes.swap(pendingRemove_);
    for (Component* c : removes) {
      Node* n = c->node_;
      if (!n) continue;
      auto& list = n->components_;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
          // Taken out of the list before its hook runs, so OnDestroy sees the node without this
          // component.
          auto owned = std::move(*it);
          list.erase(it);
          owned->OnDestroy();
          break;
        }
    }
    std::vector<Node*> doomed;
    doomed.swap(pendingDestroy_);
    // A node whose ancestor is also doomed goes with the ancestor.
    for (Node* n : doomed) {
      bool underDoomed = false;
      for (Node* p = n->parent_; p; p = p->parent_)
        if (p->destroyed_) underDoomed = true;
      if (underDoomed) continue;
      if (auto owned = TakeOut(n)) FreeNode(std::move(owned));
    }
  }
  events_->ForgetDestroyed();
  if (pendingScreen_) {
    std::string name = std::move(*pendingScreen_);
    // Cleared before building, so a LoadScreen call made by the builder or by onScreenLoaded is a
    // new request and is not wiped afterwards.
    pendingScreen_.reset();
    BuildScreen(name);
  }
}

// Lists components parent first, skipping the whole subtree under an inactive or destroyed node. A
// component without an update of its own is still listed until it has started, so that it gets its
// Start.
void Scene::CollectUpdates(Node* n, std::vector<Component*>& out) {
  if (!n->active_ || n->destroyed_) return;
  for (auto& c : n->components_)
    if (c->enabled_ && (!c->started_ || c->UsesUpdate())) out.push_back(c.get());
  for (auto& ch : n->children_) CollectUpdates(ch.get(), out);
}

void Scene::Update() {
  SafePoint();
  inUpdate_ = true;
  // Input comes before the list is made, so what a UI handler creates or hides counts in this same
  // frame. Components added during the loop below wait for the next frame.
  events_->Process();
  std::vector<Component*> list;
  for (auto& r : roots_) CollectUpdates(r.get(), list);
  // Frees happen only at safe points, so every pointer in the list stays valid this frame.
  for (Component* c : list) {
    // Asked again here, since a component earlier in the list may have disabled or destroyed this
    // one.
    if (!c->IsActiveAndEnabled()) continue;
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      // Start may have switched its own component off, and then Update must not follow.
      if (!c->IsActiveAndEnabled()) continue;
    }
    c->Update();
  }
  inUpdate_ = false;
}

namespace {

// Unlike CollectUpdates this takes hidden nodes too, so they are already in place when they are
// shown later.
void CollectAll(Node* n, std::vector<Node*>& out) {
  if (n->IsDestroyed()) return;
  out.push_back(n);
  for (Node* ch : n->Children()) CollectAll(ch, out);
}

}  // namespace

bool SetCanvasLandscape(bool landscape) {
  windowAspect = 0;
  windowWide = landscape;
  return ApplyCanvas(landscape);
}

bool SetCanvasForWindow(int w, int h) {
  if (w <= 0 || h <= 0) return false;  // a minimised window keeps its layout
  windowWide = w > h;
  windowAspect = static_cast<float>(w) / static_cast<float>(h);
  return ApplyCanvas(windowWide && ScreenShapeOf(Scene::Main().ScreenName()) == ScreenShape::Turns);
}

void Oriented::Apply() const {
  // Replaces the whole rect, so changes made to it since InLandscape recorded the places are lost.
  GetNode().Rect() = CanvasLandscape() ? landscape : portrait;
}

// Whatever rect the node has at the call is stored as its portrait place, so call it right after
// the normal placing. A null node or one without a rect comes back unchanged.
Node* InLandscape(Node* n, const RectTransform& landscape) {
  if (!n || !n->IsRect()) return n;
  auto* o = n->GetOrAddComponent<Oriented>();
  // Built in landscape, the builder's Place already wrote the portrait place.
  o->portrait = n->Rect();
  o->landscape = landscape;
  o->Apply();
  return n;
}

Node* InLandscape(Node* n, Vec2 pos, Vec2 size) {
  if (!n) return n;
  RectTransform r;
  // The pivot is carried over; the rest of the portrait rect, such as its anchors, is not.
  r.pivot = n->Rect().pivot;
  r.sizeDelta = size;
  r.anchoredPosition = pos;
  return InLandscape(n, r);
}

Node* InLandscape(Node* n, Vec2 pos) { return n ? InLandscape(n, pos, n->Rect().sizeDelta) : n; }

namespace {

// The place a node was given for an orientation (its Oriented place, else its rect).
RectTransform PlaceFor(const Node& n, bool landscape) {
  if (const auto* o = n.GetComponent<Oriented>()) return landscape ? o->landscape : o->portrait;
  return n.Rect();
}

// The size of a node's parent on the bare canvas of an orientation.
Vec2 BareParentSize(const Node& n, bool landscape) {
  const Node* p = n.Parent();
  if (!p || !p->IsRect() || p->GetComponent<Canvas>())
    return landscape ? Vec2(CanvasLongSide, CanvasShortSide) : Vec2(CanvasShortSide, CanvasLongSide);
  const RectTransform r = PlaceFor(*p, landscape);
  return (r.anchorMax - r.anchorMin) * BareParentSize(*p, landscape) + r.sizeDelta;
}

RectTransform Pinned(RectTransform r, Vec2 edge, Vec2 bare) {
  for (int i = 0; i < 2; ++i) {
    if (edge[i] == 0 || r.anchorMin[i] != 0.5f || r.anchorMax[i] != 0.5f) continue;
    r.anchorMin[i] = r.anchorMax[i] = 0.5f + 0.5f * edge[i];
    r.anchoredPosition[i] -= edge[i] * bare[i] / 2;
  }
  return r;
}

// From the side away from the edge to the edge, keeping the distance to both (centre pivot).
RectTransform Reached(RectTransform r, Vec2 edge, Vec2 bare) {
  for (int i = 0; i < 2; ++i) {
    if (edge[i] == 0 || r.anchorMin[i] != 0.5f || r.anchorMax[i] != 0.5f || r.pivot[i] != 0.5f) continue;
    const float lo = r.anchoredPosition[i] - r.sizeDelta[i] / 2, hi = r.anchoredPosition[i] + r.sizeDelta[i] / 2;
    if (edge[i] > 0) {
      const float gap = bare[i] / 2 - hi;
      r.anchorMin[i] = 0.5f, r.anchorMax[i] = 1.0f;
      r.sizeDelta[i] = -gap - lo;
      r.anchoredPosition[i] = (lo - gap) / 2;
    } else {
      const float gap = bare[i] / 2 + lo;
      r.anchorMin[i] = 0.0f, r.anchorMax[i] = 0.5f;
      r.sizeDelta[i] = hi - gap;
      r.anchoredPosition[i] = (gap + hi) / 2;
    }
  }
  return r;
}

Node* Reshape(Node* n, Vec2 portraitEdge, Vec2 landscapeEdge,
              RectTransform (*how)(RectTransform, Vec2, Vec2)) {
  if (!n || !n->IsRect()) return n;
  auto* o = n->GetComponent<Oriented>();
  if (!o) {
    o = n->AddComponent<Oriented>();
    o->portrait = o->landscape = n->Rect();
  }
  o->portrait = how(o->portrait, portraitEdge, BareParentSize(*n, false));
  o->landscape = how(o->landscape, landscapeEdge, BareParentSize(*n, true));
  o->Apply();
  return n;
}

}  // namespace

Node* Pin(Node* n, Vec2 portraitEdge, Vec2 landscapeEdge) { return Reshape(n, portraitEdge, landscapeEdge, Pinned); }

Node* Reach(Node* n, Vec2 portraitEdge, Vec2 landscapeEdge) { return Reshape(n, portraitEdge, landscapeEdge, Reached); }

Node* Spread(Node* n, Vec2 portraitAxes, Vec2 landscapeAxes) {
  auto across = [](RectTransform r, Vec2 axes, Vec2) {
    for (int i = 0; i < 2; ++i)
      if (axes[i] != 0) r.anchorMin[i] = 0, r.anchorMax[i] = 1, r.sizeDelta[i] = 0, r.anchoredPosition[i] = 0;
    return r;
  };
  return Reshape(n, portraitAxes, landscapeAxes, across);
}

void Scene::Relayout() {
  // Nodes and components are listed before any hook runs, because OnCanvasChanged may add or
  // destroy nodes. The pointers hold since freeing waits for a safe point.
  std::vector<Node*> all;
  for (auto& r : roots_) CollectAll(r.get(), all);
  // Places first, then the computed layouts that start from them.
  for (Node* n : all)
    if (auto* o = n->GetComponent<Oriented>()) o->Apply();
  std::vector<Component*> comps;
  for (Node* n : all)
    for (auto& c : n->Components())
      if (!dynamic_cast<Oriented*>(c.get())) comps.push_back(c.get());
  for (Component* c : comps)
    if (!c->GetNode().IsDestroyed()) c->OnCanvasChanged();
}

void Scene::Reset() {
  for (auto& r : roots_) {
    if (!r->destroyed_) Node::Destroy(r.get());
  }
  pendingScreen_.reset();
  SafePoint();
  SetCanvasLandscape(false);  // every test starts upright, on the bare canvas
  events_ = std::make_unique<EventSystem>(*this);
  screenName_.clear();
  onScreenLoaded = nullptr;
  if (attached_) {
    FrameLoop::Main().RemoveUpdate(updateId_);
    attached_ = false;
    lastRunFrame_ = 0;
    AttachToLoop();
  }
}

}  // namespace platform
