#pragma once
// Scene nodes and components.
//
//   Node* board = scene.CreateNode("Board");            // a 3D node at the root
//   Node* piece = scene.CreateNode("Piece", board);
//   piece->SetLocalPosition({0.4445f, 0, 0});
//   piece->SetLocalEulerAngles({0, 180, 0});
//   auto* r = piece->AddComponent<MeshRenderer>();
//   Node* panel = scene.CreateUiNode("Panel", canvas);  // a UI node: a rect on the 720x1280 canvas
//   panel->Rect().sizeDelta = {600, 400};
//   Node* copy = scene.Instantiate(*piece, board);      // deep copy, components cloned
//   Node::Destroy(copy);                                // hidden now, freed at the frame's safe point
//
// Components derive from ComponentOf<T> (gives a Clone made by T's copy constructor). A component
// that points at nodes or components inside its own template overrides Remap so a copy points at
// the copied ones. Hooks: Awake once when added; OnShow/OnHide when the node becomes shown or
// hidden in the hierarchy (also when the component is enabled/disabled); Start once before the
// first Update; Update every frame while shown; OnDestroy before it is freed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/lifetime.h"
#include "platform/scene/math.h"

namespace platform {

class Node;
class Scene;
class Component;

// Maps originals to copies while a node tree is copied.
class CopyContext {
 public:
  Node* Map(Node* original) const;
  Component* MapComponent(Component* original) const;
  template <class T>
  T* Map(T* original) const {
    if constexpr (std::is_base_of_v<Node, T>) {
      return Map(static_cast<Node*>(original));
    } else {
      return static_cast<T*>(MapComponent(original));
    }
  }

 private:
  friend class Scene;
  std::unordered_map<const Node*, Node*> nodes_;
  std::unordered_map<const Component*, Component*> components_;
};

// Kinds of component that walks over many nodes look for; a node remembers which kinds it may
// hold, so most nodes are passed by without a cast.
enum ComponentTrait : uint32_t {
  TraitGraphic = 1u << 0,
  TraitCanvasGroup = 1u << 1,
  TraitRectMask = 1u << 2,
};

class Component {
 public:
  Component() = default;
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Node& GetNode() const { return *node_; }
  Node* NodePtr() const { return node_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and its node shown in the hierarchy.
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void Start() {}
  virtual void Update() {}
  // False for components whose Update does nothing: after Start the frame loop passes them by,
  // so a screen of many rows pays only for what changes.
  virtual bool UsesUpdate() const { return true; }
  virtual uint32_t Traits() const { return 0; }
  virtual void OnDestroy() {}
  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual void Remap(const CopyContext&) {}
  // The canvas turned between portrait and landscape (see Scene::Relayout); shown or hidden.
  virtual void OnCanvasChanged() {}

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool shown_ = false;  // OnShow delivered and not yet matched by OnHide
};

template <class T>
class ComponentOf : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

// Where a UI node sits inside its parent's rect (the canvas for a UI node at the root).
// Canvas units, y up, origin at the bottom left of the canvas (720x1280, or 1280x720 in landscape).
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
};

// A weak reference: null once the node has been destroyed (or marked for it).
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(Node* n);  // NOLINT: a ref is made from a node where one is needed
  Node* Get() const;
  Node* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  WeakRef<Node> ref_;
};

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Scene& GetScene() const { return *scene_; }

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool on);

  // Layer of colliders on this node (0..31) for ray casts by mask.
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Persistent nodes survive screen changes. Marking a child persistent moves it to the root.
  bool Persistent() const { return persistent_; }
  void SetPersistent(bool on);

  bool IsDestroyed() const { return destroyed_; }
  // Hides the node at once and frees it (with its children) at the frame's safe point.
  static void Destroy(Node* node);

  // Hierarchy.
  Node* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* Child(int i) const { return children_[static_cast<size_t>(i)].get(); }
  std::vector<Node*> Children() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // Moves this node under `parent` (null: the root). With worldPositionStays the world pose is kept.
  void SetParent(Node* parent, bool worldPositionStays = false);
  bool IsDescendantOf(const Node* ancestor) const;
  // A direct child by name, or a path of names "Frame/Buttons/Ok". Hidden nodes are found too.
  Node* Find(std::string_view path) const;
  // The first node of that name anywhere below (depth first), or null.
  Node* FindInChildren(std::string_view name) const;
  // "Root/Child/Leaf".
  std::string Path() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeHidden = false) const {
    if (!includeHidden && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (!ch->destroyed_)
        if (T* t = ch->GetComponentInChildren<T>(includeHidden)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeHidden = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeHidden);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Whether a component of one of these kinds may be on the node (false: surely none).
  bool MayHave(uint32_t traits) const { return (traits_ & traits) != 0; }
  // Removes a component at the safe point (it is disabled at once).
  void RemoveComponent(Component* c);

  // 3D transform (also the local pose of a UI node: position, rotation and scale about its pivot).
  Vec3 LocalPosition() const;
  void SetLocalPosition(const Vec3& p);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& deg) { localRotation_ = EulerToQuat(deg); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  Mat4 LocalMatrix() const;
  Mat4 WorldMatrix() const;
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  // Turns by Euler angles in local space (like multiplying the local rotation on the right).
  void Rotate(const Vec3& deg) { SetLocalRotation(localRotation_ * EulerToQuat(deg)); }

  // UI rect. Only UI nodes have one; their matrices map to canvas units.
  bool IsRect() const { return isRect_; }
  RectTransform& Rect() { return rect_; }
  const RectTransform& Rect() const { return rect_; }
  // Size of the rect after anchors; the local rect is [-pivot*size, (1-pivot)*size].
  Vec2 RectSize() const;
  Vec2 RectMin() const { return -rect_.pivot * RectSize(); }
  // The four corners of the rect in canvas units (bottom-left, top-left, top-right, bottom-right).
  void WorldCorners(Vec2 out[4]) const;
  // Whether a canvas point lies inside the rect (rotations and scales included).
  bool ContainsCanvasPoint(const Vec2& p) const;
  // The same two, given the parent's rect size and minimum (a walk down the tree that already
  // knows them saves climbing to the canvas for every node).
  Vec2 RectSizeWithin(Vec2 parentSize) const { return (rect_.anchorMax - rect_.anchorMin) * parentSize + rect_.sizeDelta; }
  Mat4 LocalMatrixWithin(Vec2 parentSize, Vec2 parentRectMin) const;
  // How far the rects below this node reached past its own, in canvas units (left, bottom,
  // right, top), as the UI walk last saw them; negative until it has seen them. The walk uses it
  // to skip a subtree that lies wholly outside a clip.
  Vec4 uiOverhang{-1.0f};
  // Convenience for layouts: centre anchors, given size and position relative to the parent centre.
  Node& Place(Vec2 position, Vec2 size);
  // Stretch to the parent's rect with an inset on each side.
  Node& Stretch(float inset = 0.0f);

  // Order of creation, used to keep draw order of roots stable.
  uint64_t Serial() const { return serial_; }

 private:
  friend class Scene;
  friend class NodeRef;
  friend class Component;
  Node(Scene* scene, std::string name, bool isRect);
  void Attach(std::unique_ptr<Component> c);
  void PropagateShown(bool shown);
  void DeliverShow(Component* c);
  void DeliverHide(Component* c);
  Vec2 ParentSize() const;
  Vec2 AnchorReference() const;  // where the anchors put the pivot, in the parent's local space
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeHidden) const {
    if (!includeHidden && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (!ch->destroyed_) ch->CollectInChildren<T>(out, includeHidden);
  }

  Scene* scene_;
  std::string name_;
  bool active_ = true;
  bool persistent_ = false;
  bool destroyed_ = false;
  bool isRect_ = false;
  int layer_ = 0;
  uint64_t serial_ = 0;
  uint32_t traits_ = 0;  // of the components attached (removed ones may linger)
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0};  // 3D nodes; UI nodes keep x, y in rect_.anchoredPosition and only z here
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  RectTransform rect_;
  Lifetime<Node> life_{this};
};

}  // namespace platform
