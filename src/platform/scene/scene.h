#pragma once
// The scene: every node of the running program, and the screens it is built from.
//
//   platform::RegisterScreen("Title", [](platform::Scene& s) {
//     platform::Node* canvas = s.CreateCanvas("Canvas");
//     ...                                   // the screen's widgets and their positions
//   });
//   Scene::Main().LoadScreen("Title");     // takes effect at the frame's safe point
//
// Scene::Main() is the program's scene. Its component updates run as a frame-loop callback, so
// FrameLoop::Tick (HeadlessLoop in tests) drives them: each frame first the safe point (deferred
// destruction, a pending screen change), then input routing of the UI, then component updates;
// routines follow (FrameLoop), then the backend renders. Tests that reset the frame loop call
// Scene::Main().Reset() too (see scene/testing.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace platform {

class EventSystem;

// The UI canvas, in canvas units: at least 720 x 1280 while the window stands upright and
// 1280 x 720 while it is wider than tall, grown along one side to the window's own shape so that
// it fills the window (a 390 x 844 phone: 720 x 1558; a 1024 x 768 window: 1280 x 960). Widgets
// keep their places on the bare canvas and Pin them to the edges they belong to. The size follows
// the window (SetCanvasForWindow); read it here, at the moment of use.
namespace canvas_size {
inline float width = 720.0f;
inline float height = 1280.0f;
}  // namespace canvas_size
inline constexpr float CanvasShortSide = 720.0f;
inline constexpr float CanvasLongSide = 1280.0f;
inline const float& CanvasWidth = canvas_size::width;
inline const float& CanvasHeight = canvas_size::height;
inline bool CanvasLandscape() { return canvas_size::width > canvas_size::height; }
// Follows a window of w x h pixels: the canvas turns to landscape when the window is wider than
// tall and the shown screen lays itself out both ways (ScreenShape::Turns); other screens keep the
// bare upright canvas there, letterboxed. True when the canvas changed (its orientation or its
// size): the caller then has the scene re-lay itself out (Scene::Relayout). A screen change picks
// the canvas for the new screen.
bool SetCanvasForWindow(int w, int h);
// Sets the orientation directly on the bare canvas, forgetting the window (tests, start-up).
bool SetCanvasLandscape(bool landscape);

using ScreenBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<Node*(Scene&, Node* parent)>;

// Whether a screen's builder lays it out for a wide canvas too (InLandscape places and the like).
enum class ScreenShape { Upright, Turns };

// Screens by name; a screen's position in the list is the order of registration.
void RegisterScreen(std::string name, ScreenBuilder builder, ScreenShape shape = ScreenShape::Upright);
ScreenShape ScreenShapeOf(std::string_view name);
int ScreenCount();
int ScreenIndex(std::string_view name);  // -1 when unknown
std::string ScreenNameAt(int index);     // "" when out of range
void ClearScreens();                     // tests

// Templates (built-in layouts copied at run time, like a fade overlay) by name.
void RegisterTemplate(std::string name, TemplateBuilder builder);
bool HasTemplate(std::string_view name);

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene& Main();

  // A 3D node under `parent` (null: at the root).
  Node* CreateNode(std::string name, Node* parent = nullptr);
  // A UI node (has a rect) under `parent` (null: a root rect covering the canvas).
  Node* CreateUiNode(std::string name, Node* parent = nullptr);
  // A root UI node stretched over the whole canvas with a Canvas component; higher sortingOrder
  // draws on top.
  Node* CreateCanvas(std::string name, int sortingOrder = 0);
  // A deep copy of `original` under `parent` (null: the root); pose and names are kept.
  Node* Instantiate(const Node& original, Node* parent = nullptr);
  // Builds a registered template under `parent`; null (and a log line) for an unknown name.
  Node* InstantiateTemplate(std::string_view name, Node* parent = nullptr);

  std::vector<Node*> Roots() const;
  // The first shown-or-hidden node of that name, searching roots depth first; or a path
  // "Root/Child". Destroyed nodes are never found.
  Node* Find(std::string_view nameOrPath) const;
  // Every component of type T on shown nodes.
  template <class T>
  std::vector<T*> FindAll(bool includeHidden = false) const {
    std::vector<T*> out;
    for (auto& r : roots_)
      if (!r->IsDestroyed()) {
        auto v = r->GetComponentsInChildren<T>(includeHidden);
        out.insert(out.end(), v.begin(), v.end());
      }
    return out;
  }
  template <class T>
  T* FindFirst(bool includeHidden = false) const {
    for (auto& r : roots_)
      if (!r->IsDestroyed())
        if (T* t = r->GetComponentInChildren<T>(includeHidden)) return t;
    return nullptr;
  }

  // Screen changes. LoadScreen replaces every non-persistent root at the next safe point
  // (this frame's end when called during a frame); an unknown name is logged and ignored.
  bool LoadScreen(std::string_view name);
  bool LoadScreen(int index);
  // Loads at once (start-up, tests). Must not be called from inside a component of the scene.
  bool LoadScreenNow(std::string_view name);
  const std::string& ScreenName() const { return screenName_; }
  int ScreenBuildIndex() const { return ScreenIndex(screenName_); }
  bool ScreenChangePending() const { return pendingScreen_.has_value(); }
  // Called whenever a screen has been built (after its builder ran).
  std::function<void(const std::string&)> onScreenLoaded;

  // One frame of the scene: safe point, UI input, component updates. FrameLoop calls it.
  void Update();
  // Frees destroyed nodes and removed components, performs a pending screen change.
  void SafePoint();

  EventSystem& Events() { return *events_; }

  // After the canvas turned: every node with an Oriented place takes the one of the new
  // orientation, then every component (hidden ones too) hears OnCanvasChanged, so layouts that
  // are computed (a menu laid out by progress, a camera framing) follow. Nothing else changes:
  // the game, open panels and selections stay as they are.
  void Relayout();

  // Drops every node (persistent ones too) and re-attaches to the frame loop (tests).
  void Reset();
  // Registers this scene's update with the frame loop if it is not (after FrameLoop::Reset).
  void AttachToLoop();

 private:
  friend class Node;
  friend class Component;
  Node* NewNode(std::string name, Node* parent, bool isRect);
  std::unique_ptr<Node> TakeOut(Node* n);
  void Adopt(std::unique_ptr<Node> n, Node* parent);
  void CollectUpdates(Node* n, std::vector<Component*>& out);
  std::unique_ptr<Node> CopyTree(const Node& src, CopyContext& ctx);
  void FinishCopy(Node* copy, CopyContext& ctx);
  void FreeNode(std::unique_ptr<Node> n);
  void BuildScreen(const std::string& name);

  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Node*> pendingDestroy_;
  std::vector<Component*> pendingRemove_;
  std::optional<std::string> pendingScreen_;
  std::string screenName_;
  std::unique_ptr<EventSystem> events_;
  uint64_t nextSerial_ = 1;
  uint64_t updateId_ = 0;
  uint64_t lastRunFrame_ = 0;
  bool inUpdate_ = false;
  bool attached_ = false;
};

// A UI node's place in each orientation: the builder places the widget as usual (its portrait
// place) and names its landscape place with InLandscape; Scene::Relayout puts it at the place of
// the canvas's orientation. One list of widgets per screen, a position chosen per orientation.
class Oriented : public ComponentOf<Oriented> {
 public:
  RectTransform portrait, landscape;
  void Apply() const;
  void OnCanvasChanged() override { Apply(); }
};

// Records the node's current rect as its portrait place and `landscape` as its landscape place,
// and puts it at the place of the current orientation. Returns the node.
Node* InLandscape(Node* n, const RectTransform& landscape);
// Landscape place at `pos` (centre anchors, like Node::Place), with its own size or the same.
Node* InLandscape(Node* n, Vec2 pos, Vec2 size);
Node* InLandscape(Node* n, Vec2 pos);
// The same for a widget reached through a component (a Text, a Toggle, ...).
template <class T>
T* InLandscape(T* c, Vec2 pos, Vec2 size) {
  if (c) InLandscape(c->NodePtr(), pos, size);
  return c;
}
template <class T>
T* InLandscape(T* c, Vec2 pos) {
  if (c) InLandscape(c->NodePtr(), pos);
  return c;
}
// Edges for Pin: a side of the canvas (-1 left or bottom, 1 right or top) per axis, 0 for none.
inline constexpr Vec2 PinTop{0, 1}, PinBottom{0, -1}, PinLeft{-1, 0}, PinRight{1, 0}, PinNone{0, 0};
// Anchors a widget to the edges of its parent it belongs to, in each orientation: its place,
// chosen on the bare 720 x 1280 (or 1280 x 720) canvas, keeps its distance to that edge when the
// canvas grows to the window's shape; along an axis with no edge it stays centred. Axes the
// widget already stretches along are left alone. Pin the children of a widget before the widget
// itself reaches (below). Call after InLandscape. Returns the node.
Node* Pin(Node* n, Vec2 portraitEdge, Vec2 landscapeEdge);
inline Node* Pin(Node* n, Vec2 edge) { return Pin(n, edge, edge); }
// Lets a widget (a header, a bar's shade) grow toward an edge: its side away from the edge stays
// where the bare canvas put it, the other keeps its distance to the edge.
Node* Reach(Node* n, Vec2 portraitEdge, Vec2 landscapeEdge);
inline Node* Reach(Node* n, Vec2 edge) { return Reach(n, edge, edge); }
// Stretches a widget across its parent along the axes given (non-zero), in each orientation.
Node* Spread(Node* n, Vec2 portraitAxes, Vec2 landscapeAxes);
template <class T>
T* Pin(T* c, Vec2 portraitEdge, Vec2 landscapeEdge) {
  if (c) Pin(c->NodePtr(), portraitEdge, landscapeEdge);
  return c;
}
template <class T>
T* Pin(T* c, Vec2 edge) {
  return Pin(c, edge, edge);
}

// Portrait value or landscape value, by the canvas's current orientation.
template <class V>
V ByOrientation(V portrait, V landscape) {
  return CanvasLandscape() ? landscape : portrait;
}

// A root UI node with this component is a canvas; its sorting order decides which canvas is on top.
class Canvas : public ComponentOf<Canvas> {
 public:
  int sortingOrder = 0;
};

}  // namespace platform
