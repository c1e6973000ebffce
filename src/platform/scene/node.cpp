/*
 * Implements the scene tree: who owns whom, which components are shown, and where nodes stand. A
 * parent owns its children and the scene owns the roots, so moving a node means handing its
 * ownership over. Changes of visibility pass through DeliverShow and DeliverHide, which keep the
 * component hooks paired. Destroyed nodes and removed components are only marked and queued on the
 * scene, so pointers in use up the call stack stay valid. Plain nodes store a local position,
 * while rect nodes derive theirs from anchors and the parent's size.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/scene.h"

namespace platform {

// A node outside the copied set maps to itself, so a copy's links to the rest of the scene keep
// their targets.
Node* CopyContext::Map(Node* original) const {
  if (!original) return nullptr;
  auto it = nodes_.find(original);
  return it == nodes_.end() ? original : it->second;
}

Component* CopyContext::MapComponent(Component* original) const {
  if (!original) return nullptr;
  auto it = components_.find(original);
  return it == components_.end() ? original : it->second;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // Set before delivery, because DeliverShow refuses a component that is not enabled.
  enabled_ = on;
  if (!node_) return;
  if (on && node_->ActiveInHierarchy())
    node_->DeliverShow(this);
  else if (!on)
    node_->DeliverHide(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && node_ && node_->ActiveInHierarchy();
}

NodeRef::NodeRef(Node* n) {
  if (n) ref_ = n->life_.Ref();
}

// Reads as null from the moment Destroy marks the node, even while its memory still exists.
Node* NodeRef::Get() const {
  Node* n = ref_.Get();
  return n && !n->IsDestroyed() ? n : nullptr;
}

Node::Node(Scene* scene, std::string name, bool isRect) : scene_(scene), name_(std::move(name)), isRect_(isRect) {}

Node::~Node() { life_.End(); }

bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_ || n->destroyed_) return false;
  return true;
}

void Node::DeliverShow(Component* c) {
  if (c->shown_ || !c->enabled_) return;
  // Set before the hook runs, so a hook that toggles visibility again cannot cause a second
  // OnShow. DeliverHide does the same.
  c->shown_ = true;
  c->OnShow();
}

void Node::DeliverHide(Component* c) {
  if (!c->shown_) return;
  c->shown_ = false;
  c->OnHide();
}

// Tells this node's components first, then the children. A child that is inactive by its own flag
// is skipped, since its components are hidden already and must stay so.
void Node::PropagateShown(bool shown) {
  if (!active_ && shown) return;  // stays hidden under its own flag
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (shown)
      DeliverShow(c);
    else
      DeliverHide(c);
    // The nested hide has already reached the components shown so far; going on would show the
    // rest inside a hidden node.
    if (shown && !ActiveInHierarchy()) return;  // a hook hid us again
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* ch = children_[i].get();
    if (ch->active_ && !ch->destroyed_) ch->PropagateShown(shown);
  }
}

void Node::SetActive(bool on) {
  if (active_ == on || destroyed_) return;
  const bool parentShown = !parent_ || parent_->ActiveInHierarchy();
  // Changed before propagating, since the walk reads it. Under a hidden parent only the flag
  // changes, and the hooks run when the parent is shown.
  active_ = on;
  if (!parentShown) return;
  PropagateShown(on);
}

void Node::SetPersistent(bool on) {
  persistent_ = on;
  // A persistent node is made a root, so that it does not go down with a parent.
  if (on && parent_) SetParent(nullptr, true);
}

void Node::Destroy(Node* node) {
  if (!node || node->destroyed_) return;
  const bool wasShown = node->ActiveInHierarchy();
  if (wasShown) {
    // Hide hooks run before the marking, so references to the node still resolve inside OnHide.
    node->PropagateShown(false);
  }
  // The whole subtree goes; references to any part of it read as null from now on.
  std::function<void(Node*)> mark = [&](Node* n) {
    n->destroyed_ = true;
    for (auto& c : n->children_) mark(c.get());
  };
  mark(node);
  // Only the top node is queued, as the subtree is owned by it and goes with it.
  node->scene_->pendingDestroy_.push_back(node);
}

std::vector<Node*> Node::Children() const {
  std::vector<Node*> out;
  for (auto& c : children_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

// Counts in the raw list, where destroyed nodes may still wait, so the result can differ from the
// place in Children(): behind one destroyed sibling, the first live node has index 1.
int Node::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  const int cur = SiblingIndex();
  if (cur < 0) return;
  auto self = std::move(list[static_cast<size_t>(cur)]);
  list.erase(list.begin() + cur);
  // The index applies to the list without this node: moving A to 1 in A, B, C leaves B, C and
  // gives B, A, C. SetAsLastSibling relies on the clamp, as it passes 3 here and gets 2.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  SetSiblingIndex(static_cast<int>(list.size()));
}

bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  // Moving a node under itself or its own descendant would make a cycle, and the walks up the
  // parents would never end.
  if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
  const bool wasShown = ActiveInHierarchy();
  // Taken before the move, because it is computed through the current parent.
  const Mat4 world = WorldMatrix();
  auto self = scene_->TakeOut(this);
  scene_->Adopt(std::move(self), parent);
  // Rect nodes keep their anchors and offsets instead, so they are laid out afresh in the new
  // parent.
  if (worldPositionStays && !isRect_) {
    const Mat4 parentWorld = parent ? parent->WorldMatrix() : Mat4(1.0f);
    // With the old world x at 12 and the new parent at 10, unrotated and unscaled, the local x
    // becomes 2.
    const Mat4 local = glm::inverse(parentWorld) * world;
    localPosition_ = Vec3(local[3]);
    // The column lengths are the scale; dividing them out leaves a pure rotation for quat_cast.
    Vec3 s(glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2])));
    localScale_ = s;
    glm::mat3 r(Vec3(local[0]) / s.x, Vec3(local[1]) / s.y, Vec3(local[2]) / s.z);
    localRotation_ = glm::normalize(glm::quat_cast(r));
  }
  const bool nowShown = ActiveInHierarchy();
  if (wasShown != nowShown) {
    PropagateShown(nowShown);
  }
}

// Follows names separated by slashes, one level each, and also finds inactive nodes. It takes the
// first live match at each level and never backtracks, so with two children named A only the first
// is searched for "A/B". An empty path gives null.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur == this ? nullptr : cur);
}

// Depth first: a match deep under the first child wins over a later direct child.
Node* Node::FindInChildren(std::string_view name) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    if (Node* n = c->FindInChildren(name)) return n;
  }
  return nullptr;
}

std::string Node::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void Node::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  traits_ |= raw->Traits();
  // Stored before Awake, so the component is already part of the node when its own hook runs.
  components_.push_back(std::move(c));
  raw->Awake();
  if (ActiveInHierarchy()) DeliverShow(raw);
}

void Node::RemoveComponent(Component* c) {
  if (!c || c->node_ != this) return;
  DeliverHide(c);
  // Keeps it from being shown again while it waits in components_ for the scene to remove it; the
  // delay lets a component remove itself from its own hook.
  c->enabled_ = false;
  scene_->pendingRemove_.push_back(c);
}

Vec2 Node::ParentSize() const {
  if (parent_ && parent_->isRect_) return parent_->RectSize();
  return {CanvasWidth, CanvasHeight};
}

Vec2 Node::RectSize() const {
  const Vec2 ps = ParentSize();
  // Anchors are fractions of the parent: from 0 to 1 in a parent 720 wide, a sizeDelta of -40
  // gives 680. Equal anchors leave sizeDelta as the plain size.
  return (rect_.anchorMax - rect_.anchorMin) * ps + rect_.sizeDelta;
}

// The point that anchoredPosition is measured from, in the parent's local space. In a parent 200
// wide with a centred pivot, anchors 0 and 1 lie at -100 and 100, and a pivot of 0.5 puts the
// point at 0.
Vec2 Node::AnchorReference() const {
  const Vec2 ps = ParentSize();
  // The parent's local rect starts at -pivot*size; a root UI node sits on the canvas itself.
  const Vec2 parentMin = (parent_ && parent_->isRect_) ? parent_->RectMin() : Vec2(0, 0);
  const Vec2 aMin = parentMin + rect_.anchorMin * ps;
  const Vec2 aMax = parentMin + rect_.anchorMax * ps;
  return aMin + (aMax - aMin) * rect_.pivot;
}

Vec3 Node::LocalPosition() const {
  if (!isRect_) return localPosition_;
  const Vec2 p = AnchorReference() + rect_.anchoredPosition;
  return {p.x, p.y, localPosition_.z};
}

void Node::SetLocalPosition(const Vec3& p) {
  if (!isRect_) {
    localPosition_ = p;
    return;
  }
  // Inverse of LocalPosition: the anchors stay and the offset absorbs the change. Depth has no
  // anchor, so z is stored directly for both kinds of node.
  rect_.anchoredPosition = Vec2(p.x, p.y) - AnchorReference();
  localPosition_.z = p.z;
}

Mat4 Node::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), LocalPosition());
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

// Same result as LocalMatrix when given the parent's real size and rect minimum, but without
// walking up the parents for them. Its anchor arithmetic must stay in step with AnchorReference.
Mat4 Node::LocalMatrixWithin(Vec2 parentSize, Vec2 parentRectMin) const {
  if (!isRect_) return LocalMatrix();
  const Vec2 aMin = parentRectMin + rect_.anchorMin * parentSize;
  const Vec2 aMax = parentRectMin + rect_.anchorMax * parentSize;
  const Vec2 p = aMin + (aMax - aMin) * rect_.pivot + rect_.anchoredPosition;
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(p.x, p.y, localPosition_.z));
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Node::WorldMatrix() const {
  // A UI node's chain stops at the first non-rect parent: UI lives on the canvas.
  if (!parent_ || (isRect_ && !parent_->isRect_)) return LocalMatrix();
  return parent_->WorldMatrix() * LocalMatrix();
}

Vec3 Node::Position() const { return Vec3(WorldMatrix()[3]); }

void Node::SetPosition(const Vec3& p) {
  if (!parent_ || (isRect_ && !parent_->isRect_)) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(p, 1.0f)));
}

Quat Node::Rotation() const {
  if (!parent_ || (isRect_ && !parent_->isRect_)) return localRotation_;
  return parent_->Rotation() * localRotation_;
}

void Node::SetRotation(const Quat& q) {
  if (!parent_ || (isRect_ && !parent_->isRect_))
    SetLocalRotation(q);
  else
    SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
}

void Node::WorldCorners(Vec2 out[4]) const {
  const Mat4 m = WorldMatrix();
  const Vec2 mn = RectMin();
  const Vec2 mx = mn + RectSize();
  // Order is bottom-left, top-left, top-right, bottom-right, with Y up.
  const Vec2 local[4] = {{mn.x, mn.y}, {mn.x, mx.y}, {mx.x, mx.y}, {mx.x, mn.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(m * Vec4(local[i], 0.0f, 1.0f));
}

bool Node::ContainsCanvasPoint(const Vec2& p) const {
  // Taking the point into local space lets one plain box test serve rotated and scaled nodes; the
  // edges count as inside.
  const Mat4 inv = glm::inverse(WorldMatrix());
  const Vec2 local = Vec2(inv * Vec4(p, 0.0f, 1.0f));
  const Vec2 mn = RectMin();
  const Vec2 mx = mn + RectSize();
  return local.x >= mn.x && local.x <= mx.x && local.y >= mn.y && local.y <= mx.y;
}

Node& Node::Place(Vec2 position, Vec2 size) {
  // Both anchors sit at the parent's centre, so position is the pivot's offset from there and size
  // does not depend on the parent.
  rect_.anchorMin = rect_.anchorMax = {0.5f, 0.5f};
  rect_.sizeDelta = size;
  rect_.anchoredPosition = position;
  return *this;
}

Node& Node::Stretch(float inset) {
  rect_.anchorMin = {0, 0};
  rect_.anchorMax = {1, 1};
  // Both sides lose the inset: 20 in a parent 720 wide gives 680, with 20 left on each side when
  // the pivot is centred.
  rect_.sizeDelta = {-2 * inset, -2 * inset};
  rect_.anchoredPosition = {0, 0};
  return *this;
}

}  // namespace platform
