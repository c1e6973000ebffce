#pragma once
// The UI kit: graphics and widgets on UI nodes (see scene.h for canvases and rects).
//
//   Node* canvas = scene.CreateCanvas("Canvas");
//   Node* panel = scene.CreateUiNode("Panel", canvas);
//   panel->Place({0, 100}, {600, 400});
//   auto* bg = panel->AddComponent<Image>();
//   bg->sprite = Sprite::RoundedRect(24); bg->type = Image::Type::Sliced; bg->color = Color::Rgb(40, 40, 48);
//   Node* ok = MakeButton(scene, panel, "Ok", "OK", {0, -120}, {240, 80});
//   ok->GetComponent<Button>()->onClick.AddListener([] { ... });
//   auto* t = MakeText(scene, panel, "Title", "対局", {0, 120}, {560, 80}, 40);
//   t->alignment = TextAnchor::MiddleCenter;
//
// Graphics draw in tree order (children over parents, later siblings over earlier ones); a
// RectMask clips its children; a CanvasGroup fades and blocks a whole subtree. Widget state
// changes (pressed, hovered, disabled) tint their target graphic without touching its colour.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text_engine.h"

namespace platform {

class Scene;

// A list of listeners, run in the order they were added.
template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;
  void AddListener(Fn f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(Args... args) const {
    auto copy = listeners_;  // a listener may change the list
    for (auto& f : copy)
      if (f) f(args...);
  }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<Fn> listeners_;
};

// One textured quad of the UI, in canvas units; clip is left, bottom, right, top.
struct UiQuad {
  std::shared_ptr<Texture> texture;  // null: untextured white
  Vec2 pos[4];                       // bottom-left, top-left, top-right, bottom-right
  Vec2 uv[4];
  Color color;
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
  const Node* node = nullptr;  // who drew it (tests, debugging)
  bool isText = false;
};

struct UiDrawContext {
  float pixelsPerUnit = 1.0f;  // window pixels per canvas unit (text is drawn at that sharpness)
  float alpha = 1.0f;          // of the CanvasGroups above
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
  // The node's world matrix and rect when the caller knows them (the draw list's walk does);
  // otherwise the graphic asks its node.
  bool placed = false;
  Mat4 world{1.0f};
  Vec2 rectMin{0}, rectSize{0};
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Multiplies the colour while drawing; set by widgets for their press and hover states.
  Color stateTint = Color::White();
  virtual void Populate(std::vector<UiQuad>& out, const UiDrawContext& ctx) const = 0;
  bool UsesUpdate() const override { return false; }
  uint32_t Traits() const override { return TraitGraphic; }
  Color DrawColor(const UiDrawContext& ctx) const {
    Color c = color * stateTint;
    c.a *= ctx.alpha;
    return c;
  }
};

class Image : public Graphic {
 public:
  enum class Type : int { Simple = 0, Sliced = 1, Filled = 2 };
  enum class FillMethod : int { Horizontal = 0, Vertical = 1 };
  std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: from left / bottom, 1: from right / top
  float fillAmount = 1.0f;
  bool preserveAspect = false;
  float pixelsPerUnitMultiplier = 1.0f;  // sliced borders: texture pixels per canvas unit
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
  void Populate(std::vector<UiQuad>& out, const UiDrawContext& ctx) const override;
};

enum class TextAnchor : int {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  Text(const Text& o);
  std::string text;
  float fontSize = 32;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;           // wrap at the rect's width
  float lineSpacing = 1.0f;
  bool bestFit = false;       // shrink (down to minFontSize) until the text fits the rect
  float minFontSize = 10;
  // Never past the rect: lines that do not fit its height are left out, and the last line shown
  // (or, unwrapped, any line too wide) ends in "…". The text itself is kept whole.
  bool ellipsis = false;
  // With bestFit on an unwrapped text (a button's label): when one line does not fit even at
  // minFontSize, wrap at the rect's width and shrink again, so a long label stays inside.
  bool wrapWhenTooLong = false;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }
  void Populate(std::vector<UiQuad>& out, const UiDrawContext& ctx) const override;
  // The layout at the size actually used (what is drawn, cut lines included).
  TextLayout Layout() const;
  float UsedFontSize() const;
  // The width the lines wrap at (0: no wrapping) at the size actually used.
  float UsedWrapWidth() const;
  Vec2 PreferredSize() const;  // unwrapped

  // Layouts made by texts since the start (tests and benches: an unchanged text is laid out once).
  static uint64_t LayoutCount();

 private:
  // The layout is made again only when something it depends on changes.
  struct Laid {
    std::string text;
    float fontSize = 0, lineSpacing = 0, minFontSize = 0;
    bool wrap = false, bestFit = false, ellipsis = false, wrapWhenTooLong = false;
    Vec2 box{0};
    const TextEngine* engine = nullptr;
    uint64_t serial = 0;  // tells the line pictures that the lines changed
    float used = 0;
    float wrapWidth = 0;  // 0: not wrapped
    TextLayout layout;
  };
  const Laid& Cached(Vec2 box) const;
  // Pictures of the lines, made again when the layout or the sharpness changes.
  struct Cache {
    uint64_t serial = 0;
    float pixelSize = 0;
    bool bold = false;
    std::vector<std::string> texts;
    std::vector<std::shared_ptr<Texture>> lines;
  };
  mutable std::shared_ptr<Laid> laid_;
  mutable std::shared_ptr<Cache> cache_;
};

// Fades and blocks a whole subtree.
class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  bool UsesUpdate() const override { return false; }
  uint32_t Traits() const override { return TraitCanvasGroup; }
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips the node's children (and their raycasts) to its rect.
class RectMask : public ComponentOf<RectMask> {
 public:
  bool UsesUpdate() const override { return false; }
  uint32_t Traits() const override { return TraitRectMask; }
};

// Widgets with pressed / hovered / disabled states.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // defaults to the Graphic on the same node
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hovered_; }
  // Interactable, and every CanvasGroup above it interactable.
  bool IsInteractable() const;
  void Awake() override;
  void Update() override;
  void OnHide() override;
  void Remap(const CopyContext& ctx) override;
  bool WantsPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPointerEnter() override { hovered_ = true; }
  void OnPointerExit() override { hovered_ = false; }

 protected:
  bool pressed_ = false, hovered_ = false;
};

class Button : public Selectable {
 public:
  Signal<> onClick;
  // The dialog's default answer: Enter presses it while nothing covers it (EventSystem).
  bool isDefault = false;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }
  void OnPointerClick(const PointerEventData&) override;
  // What a tap does (scripts, tests, widgets that decide the click themselves).
  void Click();
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  Node* graphic = nullptr;      // shown while on (a check mark)
  ToggleGroup* group = nullptr;
  Signal<bool> onValueChanged;
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);                  // notifies when it changes
  void SetIsOnWithoutNotify(bool on);
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Toggle>(*this); }
  void Awake() override;
  void OnDestroy() override;
  void OnPointerClick(const PointerEventData&) override;
  void Remap(const CopyContext& ctx) override;
  void SetGroup(ToggleGroup* g);

 private:
  friend class ToggleGroup;
  void Apply(bool on, bool notify);
  bool isOn_ = false;
};

// At most one toggle of the group is on; with allowSwitchOff false a tap on the one that is on
// leaves it on.
class ToggleGroup : public ComponentOf<ToggleGroup> {
 public:
  bool allowSwitchOff = false;
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& o) : ComponentOf<ToggleGroup>(o), allowSwitchOff(o.allowSwitchOff) {}
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);
  bool AnyOn() const;
  const std::vector<Toggle*>& Toggles() const { return toggles_; }

 private:
  std::vector<Toggle*> toggles_;
};

// A choice from a list. A tap opens the list over everything; a tap on an entry chooses it, a
// tap elsewhere closes it.
class Dropdown : public Selectable {
 public:
  Text* captionText = nullptr;
  std::vector<std::string> options;
  Signal<int> onValueChanged;
  float itemHeight = 0;  // 0: the dropdown's own height
  float fontSize = 30;
  int Value() const { return value_; }
  void SetValue(int v);  // clamped to the options; notifies when it changes
  void SetValueWithoutNotify(int v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);
  void RefreshShownValue();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();
  std::unique_ptr<Component> Clone() const override;
  void OnPointerClick(const PointerEventData&) override;
  void OnHide() override;
  void OnDestroy() override;
  void Remap(const CopyContext& ctx) override;
  // An open list was placed for the old canvas: it closes.
  void OnCanvasChanged() override { Hide(); }
  // The entry nodes of the open list (tests, scripts).
  Node* ListNode() const { return list_.Get(); }

 private:
  int value_ = 0;
  NodeRef list_;
};

// A one-line (or wrapped) text field. A tap focuses it and asks for the IME; typing edits it;
// Enter, or a tap elsewhere, ends the edit.
class InputField : public Selectable {
 public:
  Text* textComponent = nullptr;
  Text* placeholder = nullptr;
  int characterLimit = 0;  // characters, 0: none
  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;
  const std::string& GetText() const { return text_; }
  void SetText(std::string t);  // notifies onValueChanged when it changes
  void SetTextWithoutNotify(std::string t);
  bool IsFocused() const { return focused_; }
  void Activate();
  void Deactivate();
  std::unique_ptr<Component> Clone() const override { return std::make_unique<InputField>(*this); }
  bool WantsFocus() const override { return true; }
  void OnPointerClick(const PointerEventData&) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Update() override;
  void OnHide() override;
  void Remap(const CopyContext& ctx) override;

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
};

// A view that scrolls its content by drag; the node clips its content when it has a RectMask.
// normalizedPosition: x 0 = left edge, 1 = right edge; y 0 = bottom, 1 = top. With pages set on an
// axis a drag ends by easing to the nearest page.
class ScrollRect : public Component, public PointerHandler {
 public:
  Node* content = nullptr;
  Node* viewport = nullptr;  // null: this node
  bool horizontal = true, vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;
  int horizontalPages = 0, verticalPages = 0;  // 0: free scrolling
  float snapSmooth = 10.0f;
  Signal<Vec2> onValueChanged;
  Signal<> onBeginDrag, onEndDrag;
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  bool IsDragging() const { return dragging_; }
  Vec2 Velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {0, 0}; snapping_ = false; }
  // Eases to page `index` of an axis with pages (0 is the left / top page).
  void SnapToPage(int horizontalIndex, int verticalIndex);
  std::unique_ptr<Component> Clone() const override { return std::make_unique<ScrollRect>(*this); }
  bool WantsPress() const override { return false; }
  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override;
  void Update() override;
  void Remap(const CopyContext& ctx) override;

 private:
  Node& View() const { return viewport ? *viewport : GetNode(); }
  Vec2 ScrollRange() const;  // content size minus view size, not below 0
  void MoveContent(Vec2 delta);
  void Clamp();
  bool dragging_ = false, snapping_ = false;
  Vec2 velocity_{0}, snapTarget_{0};
};

// Keyframed properties of nodes, played by name. A track addresses a node by path below the
// player's node ("" is the node itself).
enum class AnimProperty : int { Scale = 0, Alpha = 1, Position = 2, Rotation = 3 };

struct AnimationKey {
  float time = 0;
  Vec3 value{0};  // Alpha uses x
};

struct AnimationTrack {
  std::string path;
  AnimProperty property = AnimProperty::Scale;
  std::vector<AnimationKey> keys;  // by rising time
  Vec3 Sample(float t) const;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds; 0: that of the last key
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  float Length() const;
};

// Clips kept by name, such as "Animation/DialogFrameOpenAnimation".
void RegisterAnimationClip(std::string name, std::shared_ptr<const AnimationClip> clip);
std::shared_ptr<const AnimationClip> FindAnimationClip(std::string_view name);

class AnimationPlayer : public ComponentOf<AnimationPlayer> {
 public:
  float speed = 1.0f;
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  void AddClip(std::shared_ptr<const AnimationClip> clip);
  // Starts a clip from its beginning (applies its first frame at once); false for an unknown name.
  bool Play(std::string_view name);
  void Play(std::shared_ptr<const AnimationClip> clip);
  void Stop();
  bool IsPlaying() const { return playing_; }
  float Time() const { return time_; }
  std::string CurrentClip() const { return current_ ? current_->name : std::string(); }
  void Sample();  // applies the current time
  void Update() override;

 private:
  std::shared_ptr<const AnimationClip> current_;
  float time_ = 0;
  bool playing_ = false;
};

// Everything the UI draws this frame, in draw order (tests, the renderer).
std::vector<UiQuad> BuildUiDrawList(Scene& scene, float pixelsPerUnit = 1.0f);

// Layout helpers that read like a list of widgets.
Node* MakePanel(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, Color c, int radius = 0);
// A node that fills the fraction `min`..`max` of its parent, so it follows the parent's size.
Node* MakeFraction(Scene& s, Node* parent, std::string name, Vec2 min, Vec2 max);
// A plain image of colour `c` on `n`; `hit` makes it take touches.
Image* AddFill(Node* n, Color c, bool hit = false);
Text* MakeText(Scene& s, Node* parent, std::string name, std::string text, Vec2 pos, Vec2 size,
               float fontSize = 32, Color c = Color::Black());
Node* MakeButton(Scene& s, Node* parent, std::string name, std::string label, Vec2 pos, Vec2 size,
                 Color bg = Color::White(), Color fg = Color::Black(), int radius = 16);
Toggle* MakeToggle(Scene& s, Node* parent, std::string name, std::string label, Vec2 pos, Vec2 size,
                   ToggleGroup* group = nullptr);
Dropdown* MakeDropdown(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size,
                       std::vector<std::string> options);
InputField* MakeInputField(Scene& s, Node* parent, std::string name, std::string placeholder,
                           Vec2 pos, Vec2 size);
// A clipped view with a content node of contentSize (anchored at the top-left).
ScrollRect* MakeScrollView(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size,
                           Vec2 contentSize);

}  // namespace platform
