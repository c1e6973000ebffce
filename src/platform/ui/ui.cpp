/*
 * Turns the tree of UI nodes into textured quads and runs the controls, scrolling and keyframe
 * animation that change that tree. BuildUiDrawList walks the scene and hands each shown node's
 * place, alpha and clip to Populate of its graphics, where texts keep their layout and line
 * pictures from one frame to the next. Controls react to pointer events and to Update, and show
 * their state by writing to graphics and nodes that the next draw list reads. They hold plain
 * pointers to other nodes and components, which Remap translates for a copy. The Make functions
 * put nodes and components together into ready controls.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_walk.h"

namespace platform {

namespace {

// Local rect of a node mapped to canvas quads.
struct RectMapper {
  Mat4 m;
  Vec2 Map(Vec2 local) const { return Vec2(m * Vec4(local, 0, 1)); }
};

// Adds one quad with its corners in the order bottom left, top left, top right, bottom right, each
// mapped through the matrix, so a turned node gives a turned quad. A rect without width or height
// adds nothing; callers rely on this for borders of zero width and for a fill of 0.
void PushQuad(std::vector<UiQuad>& out, const RectMapper& rm, Vec2 mn, Vec2 mx, Vec2 uvMin, Vec2 uvMax,
              const std::shared_ptr<Texture>& tex, Color c, const UiDrawContext& ctx, const Node* node,
              bool isText = false) {
  if (mx.x <= mn.x || mx.y <= mn.y) return;
  UiQuad q;
  q.texture = tex;
  q.pos[0] = rm.Map({mn.x, mn.y});
  q.pos[1] = rm.Map({mn.x, mx.y});
  q.pos[2] = rm.Map({mx.x, mx.y});
  q.pos[3] = rm.Map({mx.x, mn.y});
  // Texture rows run from the top: v grows downwards.
  q.uv[0] = {uvMin.x, uvMax.y};
  q.uv[1] = {uvMin.x, uvMin.y};
  q.uv[2] = {uvMax.x, uvMin.y};
  q.uv[3] = {uvMax.x, uvMax.y};
  q.color = c;
  q.clip = ctx.clip;
  q.node = node;
  q.isText = isText;
  out.push_back(std::move(q));
}

// Pictures without a texture share this one, so their quads carry the same texture pointer and
// differ only in colour.
std::shared_ptr<Texture> WhiteTexture() {
  static std::shared_ptr<Texture> white = Texture::Solid(Color::White());
  return white;
}

}  // namespace

// ---------------------------------------------------------------- Image

void Image::Populate(std::vector<UiQuad>& out, const UiDrawContext& ctx) const {
  const Color c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  const Node& n = GetNode();
  // A node placed by the walk brings its matrix and rect along. Without that, as when Populate is
  // called on its own, both are worked out from the node.
  const RectMapper rm{ctx.placed ? ctx.world : n.WorldMatrix()};
  Vec2 mn = ctx.placed ? ctx.rectMin : n.RectMin();
  Vec2 mx = mn + (ctx.placed ? ctx.rectSize : n.RectSize());
  std::shared_ptr<Texture> tex = sprite && sprite->texture ? sprite->texture : WhiteTexture();
  Vec4 uvr = sprite ? sprite->uvRect : Vec4(0, 0, 1, 1);
  Vec2 uvMin{uvr.x, uvr.y}, uvMax{uvr.x + uvr.z, uvr.y + uvr.w};
  // Fits the picture into the rect and centres it: 200 by 100 pixels in a rect of 100 by 100 gives
  // s = 0.5 and a picture of 100 by 50, with 25 units free above and below. It comes before
  // slicing and filling, so both work on the fitted rect.
  if (preserveAspect && sprite) {
    const Vec2 ps = sprite->PixelSize();
    const Vec2 size = mx - mn;
    if (ps.x > 0 && ps.y > 0 && size.x > 0 && size.y > 0) {
      const float s = std::min(size.x / ps.x, size.y / ps.y);
      const Vec2 fit = ps * s;
      const Vec2 centre = (mn + mx) * 0.5f;
      mn = centre - fit * 0.5f;
      mx = centre + fit * 0.5f;
    }
  }
  // Nine quads: the corners keep the size of the border while the edges and the middle stretch. A
  // sprite without a border gains nothing from this and falls through to the single quad at the
  // end.
  if (type == Type::Sliced && sprite && sprite->texture && sprite->border != Vec4(0)) {
    const float tw = static_cast<float>(sprite->texture->Width()), th = static_cast<float>(sprite->texture->Height());
    const float k = 1.0f / std::max(0.01f, pixelsPerUnitMultiplier);
    // Borders in canvas units, shrunk when the rect is smaller than both borders.
    float l = sprite->border.x * k, b = sprite->border.y * k, r = sprite->border.z * k, t = sprite->border.w * k;
    const Vec2 size = mx - mn;
    // Two borders of 30 in a rect 40 wide are scaled by 40/60 to 20 each, and the middle column
    // shrinks to nothing. Without this the columns would overlap. The texture coordinates below
    // keep the full border, so a corner is squeezed and not cut off.
    if (l + r > size.x && l + r > 0) {
      const float f = size.x / (l + r);
      l *= f;
      r *= f;
    }
    if (b + t > size.y && b + t > 0) {
      const float f = size.y / (b + t);
      b *= f;
      t *= f;
    }
    const float xs[4] = {mn.x, mn.x + l, mx.x - r, mx.x};
    const float ys[4] = {mn.y, mn.y + b, mx.y - t, mx.y};
    const float us[4] = {uvMin.x, uvMin.x + sprite->border.x / tw, uvMax.x - sprite->border.z / tw, uvMax.x};
    // v from the top: the bottom border is at the bottom of the texture.
    const float vs[4] = {uvMax.y, uvMax.y - sprite->border.y / th, uvMin.y + sprite->border.w / th, uvMin.y};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi)
        PushQuad(out, rm, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi + 1]},
                 {us[xi + 1], vs[yi]}, tex, c, ctx, &n);
    return;
  }
  if (type == Type::Filled) {
    // The texture range is cut by the same share as the rect, so the picture is uncovered bit by
    // bit and not squeezed. Origin 0 fills from the left or the bottom, another value from the
    // right or the top. As v runs downwards, a quarter filled from the bottom shows v from 0.75 to
    // 1.
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
      const float w = (mx.x - mn.x) * f, du = (uvMax.x - uvMin.x) * f;
      if (fillOrigin == 0) {
        mx.x = mn.x + w;
        uvMax.x = uvMin.x + du;
      } else {
        mn.x = mx.x - w;
        uvMin.x = uvMax.x - du;
      }
    } else {
      const float h = (mx.y - mn.y) * f, dv = (uvMax.y - uvMin.y) * f;
      if (fillOrigin == 0) {
        mx.y = mn.y + h;
        uvMin.y = uvMax.y - dv;
      } else {
        mn.y = mx.y - h;
        uvMax.y = uvMin.y + dv;
      }
    }
  }
  PushQuad(out, rm, mn, mx, uvMin, uvMax, tex, c, ctx, &n);
}

// ---------------------------------------------------------------- Text

Text::Text(const Text& o)
    : Graphic(o), text(o.text), fontSize(o.fontSize), bold(o.bold), alignment(o.alignment), wrap(o.wrap),
      lineSpacing(o.lineSpacing), bestFit(o.bestFit), minFontSize(o.minFontSize), ellipsis(o.ellipsis),
      wrapWhenTooLong(o.wrapWhenTooLong) {}

namespace {
uint64_t textLayouts = 0;  // layouts made
// Grows with each layout made in Cached, over all texts. The picture cache in Populate compares
// this one number to learn that a layout is new.
uint64_t layoutSerial = 0;
}  // namespace

uint64_t Text::LayoutCount() { return textLayouts; }

// Gives back the kept layout while the box, the engine and the fields that shape it are unchanged.
// A new field that affects layout must be added to both the comparison and the copies below, or
// the old layout stays. Colour and alignment are left out because they move no line break. The
// result is overwritten in place: a reference from an earlier call shows the new layout, and the
// copy constructor does not pass laid_ on to the copy.
const Text::Laid& Text::Cached(Vec2 box) const {
  TextEngine& e = CurrentTextEngine();
  if (laid_ && laid_->box == box && laid_->engine == &e && laid_->fontSize == fontSize &&
      laid_->lineSpacing == lineSpacing && laid_->minFontSize == minFontSize && laid_->wrap == wrap &&
      laid_->bestFit == bestFit && laid_->ellipsis == ellipsis && laid_->wrapWhenTooLong == wrapWhenTooLong &&
      laid_->text == text) {
    return *laid_;
  }
  if (!laid_) laid_ = std::make_shared<Laid>();
  Laid& l = *laid_;
  ++textLayouts;
  l.text = text;
  l.fontSize = fontSize;
  l.lineSpacing = lineSpacing;
  l.minFontSize = minFontSize;
  l.wrap = wrap;
  l.bestFit = bestFit;
  l.ellipsis = ellipsis;
  l.wrapWhenTooLong = wrapWhenTooLong;
  l.box = box;
  l.engine = &e;
  l.serial = ++layoutSerial;
  // With the ellipsis only the lines that fit are laid out, however long the text.
  float wrapWidth = wrap ? box.x : 0;
  // Half a unit of tolerance, the same as in tooBig, keeps rounding from costing a line. A box 60
  // high with lines of 24 gives floor(60.5 / 24) = 2 lines. At least one line is laid out, however
  // low the box.
  auto layoutAt = [&](float size) {
    int maxLines = 0;
    if (ellipsis) {
      const float lineHeight = std::max(0.01f, e.LineHeight(size) * lineSpacing);
      maxLines = std::max(1, static_cast<int>(std::floor((box.y + 0.5f) / lineHeight)));
    }
    return LayoutText(e, text, size, wrapWidth, lineSpacing, maxLines);
  };
  auto tooBig = [&](const TextLayout& l) {
    return l.truncated || l.height > box.y + 0.5f || l.width > box.x + 0.5f;
  };
  float size = fontSize;
  TextLayout layout = layoutAt(size);
  // Goes down one unit at a time and lands exactly on the minimum: from 20.5 with a minimum of 18
  // it tries 19.5, 18.5 and 18. The text may still be too big there, which the wrapping below and
  // the ellipsis deal with when they are switched on.
  auto shrink = [&] {
    while (size > minFontSize && tooBig(layout)) {
      size = std::max(minFontSize, size - 1);
      layout = layoutAt(size);
    }
  };
  if (bestFit) {
    shrink();
    // A label too long for one line even at its smallest: wrap it at the rect and shrink again.
    if (wrapWhenTooLong && !wrap && tooBig(layout)) {
      // layoutAt reads wrapWidth by reference, so setting it here is enough. The size starts again
      // from the top, because several lines may fit at a larger size than a single line did.
      wrapWidth = box.x;
      size = fontSize;
      layout = layoutAt(size);
      shrink();
    }
  }
  if (ellipsis) {
    // The width is gathered anew since lines may get shorter. The last line of a truncated text
    // gets its dots even when it fits, to show that more follows; other lines get them only when
    // they are wider than the box.
    layout.width = 0;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      TextLine& line = layout.lines[i];
      const bool lastShown = layout.truncated && i + 1 == layout.lines.size();
      if (lastShown || line.width > box.x + 0.5f) line = EllipsizeLine(e, line.text, size, box.x);
      layout.width = std::max(layout.width, line.width);
    }
  }
  l.used = size;
  l.wrapWidth = wrapWidth;
  l.layout = std::move(layout);
  return l;
}

float Text::UsedFontSize() const { return Cached(GetNode().RectSize()).used; }
float Text::UsedWrapWidth() const { return Cached(GetNode().RectSize()).wrapWidth; }

TextLayout Text::Layout() const { return Cached(GetNode().RectSize()).layout; }

// The size the text would take at its full font size without wrapping, whatever the rect. It
// bypasses the kept layout, so each call measures the whole text again and LayoutCount does not
// see it.
Vec2 Text::PreferredSize() const {
  TextLayout l = LayoutText(CurrentTextEngine(), text, fontSize, 0, lineSpacing);
  return {l.width, l.height};
}

void Text::Populate(std::vector<UiQuad>& out, const UiDrawContext& ctx) const {
  if (text.empty()) return;
  const Color c = DrawColor(ctx);
  if (c.a <= 0.0f) return;
  const Node& n = GetNode();
  const Mat4 world = ctx.placed ? ctx.world : n.WorldMatrix();
  const RectMapper rm{world};
  const Vec2 size = ctx.placed ? ctx.rectSize : n.RectSize();
  const Vec2 mn = ctx.placed ? ctx.rectMin : n.RectMin();
  const Laid& laid = Cached(size);
  const TextLayout& layout = laid.layout;
  const float used = laid.used;
  // The alignment values run row by row from the top left, three to a row: value 5 gives column 2
  // (right) and row 1 (middle). Reordering the enum would break this.
  const int a = static_cast<int>(alignment);
  const int col = a % 3, row = a / 3;
  float top;
  if (row == 0)
    top = mn.y + size.y;
  else if (row == 1)
    top = mn.y + size.y / 2 + layout.height / 2;
  else
    top = mn.y + layout.height;
  // Pictures of the lines, drawn at window sharpness (scale included, so a dialog that grows
  // stays crisp) and reused while nothing changes.
  const float worldScale = std::clamp(glm::length(Vec3(world[1])), 0.05f, 8.0f);
  // Whole pixels, so a tiny change of scale can reuse the pictures. A size of 24 units at 1.5
  // pixels per unit and scale 1 gives 36 pixels and 1.5 texels per unit; a picture 90 texels wide
  // then takes 60 units.
  const float pixelSize = std::max(1.0f, std::round(used * ctx.pixelsPerUnit * worldScale));
  const float texelsPerUnit = pixelSize / std::max(0.01f, used);
  if (!cache_ || cache_->serial != laid.serial || cache_->pixelSize != pixelSize || cache_->bold != bold) {
    // A new layout with the same lines (a rect that moved or grew a little) keeps its pictures.
    bool same = cache_ && cache_->pixelSize == pixelSize && cache_->bold == bold && cache_->lines.size() == layout.lines.size() &&
                cache_->texts.size() == layout.lines.size();
    for (size_t i = 0; same && i < layout.lines.size(); ++i) same = cache_->texts[i] == layout.lines[i].text;
    if (same) {
      // Taking over the new serial lets the next draw pass the quick test above without comparing
      // the lines again.
      cache_->serial = laid.serial;
    } else {
      auto fresh = std::make_shared<Cache>();
      fresh->serial = laid.serial;
      fresh->pixelSize = pixelSize;
      fresh->bold = bold;
      // Empty lines get an entry too, with a null picture, because the drawing loop below finds
      // pictures by the line's index in the layout.
      for (auto& line : layout.lines) {
        fresh->texts.push_back(line.text);
        fresh->lines.push_back(line.text.empty() ? nullptr : CurrentTextEngine().RenderLine(line.text, pixelSize, bold));
      }
      cache_ = fresh;
    }
  }
  // Whole window pixels only where one local unit is one canvas unit (no scale, no turn).
  const bool snapToPixels = std::abs(worldScale - 1.0f) < 1e-3f && std::abs(world[0][1]) < 1e-4f;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    if (line.text.empty()) continue;
    const std::shared_ptr<Texture>& tex = cache_->lines[i];
    // A drawn line's picture decides its box; a measured one uses the layout.
    float w = tex ? static_cast<float>(tex->Width()) / texelsPerUnit : line.width;
    float h = tex ? static_cast<float>(tex->Height()) / texelsPerUnit : layout.lineHeight;
    // A fitted text stays inside its rect even where the drawn face is wider than measured (bold).
    if (bestFit && w > size.x && size.x > 0) {
      h *= size.x / w;
      w = size.x;
    }
    float left;
    if (col == 0)
      left = mn.x;
    else if (col == 1)
      left = mn.x + (size.x - w) / 2;
    else
      left = mn.x + size.x - w;
    // A line owns a strip as high as lineHeight, and its picture is centred in that strip: 30 high
    // in a strip of 40 leaves 5 above and 5 below.
    const float lineTop = top - layout.lineHeight * static_cast<float>(i) - (layout.lineHeight - h) / 2;
    float bottom = lineTop - h;
    if (snapToPixels) {
      // Land the picture's corner on a window pixel so each texel is one pixel.
      const Vec2 at = rm.Map({left, bottom}) * ctx.pixelsPerUnit;
      // The shift is found in pixels and turned back into units. At 2 pixels per unit a corner at
      // pixel 10.3 moves by -0.3 pixels, which is -0.15 units. Adding it to local coordinates is
      // right only because local and canvas units agree here.
      left += (std::round(at.x) - at.x) / ctx.pixelsPerUnit;
      bottom += (std::round(at.y) - at.y) / ctx.pixelsPerUnit;
    }
    PushQuad(out, rm, {left, bottom}, {left + w, bottom + h}, {0, 0}, {1, 1}, tex, c, ctx, &n, true);
  }
}

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const {
  // The control's own switch comes first; then its node and the nodes above it are searched for a
  // CanvasGroup that forbids input. A disabled group is passed over, and a single forbidding group
  // is enough, however many others allow it.
  if (!interactable) return false;
  for (const Node* n = NodePtr(); n; n = n->Parent())
    if (n->MayHave(TraitCanvasGroup))
      if (auto* g = n->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable) return false;
  return true;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetNode().GetComponent<Graphic>();
}

// The tint is worked out on each update and not when something changes, so a CanvasGroup switched
// far above shows here without telling the control. The order of the tests ranks the states:
// disabled beats pressed, and pressed beats hovered.
void Selectable::Update() {
  if (!targetGraphic) return;
  Color tint = normalColor;
  if (!IsInteractable())
    tint = disabledColor;
  else if (pressed_)
    tint = pressedColor;
  else if (hovered_)
    tint = highlightedColor;
  targetGraphic->stateTint = tint;
}

// Without this, a control hidden under the pointer could come back still looking pressed. The tint
// is set here directly rather than left to a later Update.
void Selectable::OnHide() {
  pressed_ = hovered_ = false;
  if (targetGraphic) targetGraphic->stateTint = normalColor;
}

// The copy must tint its own graphic and not the original's. Pressed and hovered describe a
// pointer over the original, so they start cleared.
void Selectable::Remap(const CopyContext& ctx) {
  targetGraphic = ctx.Map(targetGraphic);
  pressed_ = hovered_ = false;
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

// The tests stand here and not in OnPointerClick, so a click made by code is refused under the
// same conditions as one by the pointer.
void Button::Click() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---------------------------------------------------------------- Toggle

void Toggle::Awake() {
  // The mark is brought in line with isOn_ here, because Apply touches it only on a change.
  // Registering twice is harmless: a toggle already listed by SetGroup is not added again.
  Selectable::Awake();
  if (group) group->Register(this);
  if (graphic) graphic->SetActive(isOn_);
}

// The group keeps plain pointers, and NotifyOn and AnyOn go through them, so a toggle has to leave
// the list before it is gone.
void Toggle::OnDestroy() {
  if (group) group->Unregister(this);
  group = nullptr;
}

void Toggle::Remap(const CopyContext& ctx) {
  Selectable::Remap(ctx);
  graphic = ctx.Map(graphic);
  group = ctx.Map(group);  // Awake registers the copy
}

// Moves the toggle from its old group to the new one. If it is on when it joins, the others that
// are on are switched off and their listeners told; its own listeners hear nothing, as its value
// has not changed.
void Toggle::SetGroup(ToggleGroup* g) {
  if (group == g) return;
  if (group) group->Unregister(this);
  group = g;
  if (group) {
    group->Register(this);
    if (isOn_) group->NotifyOn(this, true);
  }
}

// The one place where the state changes. Setting the value it already has does nothing, listeners
// included. Switching on makes the group call Apply(false) on the others, and that call does not
// go back to the group, so the chain ends there. Listeners hear the others go off before they hear
// this one come on.
void Toggle::Apply(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  if (graphic) graphic->SetActive(on);
  if (on && group) group->NotifyOn(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  // In a group that must keep a choice, clicking the toggle that is on leaves it on. This binds
  // only the pointer: SetIsOn(false) from code still switches it off.
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  // Goes through a copy of the list, because a listener run by Apply may register or unregister
  // toggles, which would upset a loop over toggles_ itself.
  for (Toggle* t : std::vector<Toggle*>(toggles_))
    if (t != on && t->IsOn()) t->Apply(false, notify);
}

bool ToggleGroup::AnyOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->IsOn(); });
}

// ---------------------------------------------------------------- Dropdown

std::unique_ptr<Component> Dropdown::Clone() const {
  // An open list belongs to the dropdown that opened it. With the reference copied, hiding the
  // copy would destroy the original's list.
  auto d = std::make_unique<Dropdown>(*this);
  d->list_ = NodeRef();
  return d;
}

void Dropdown::Remap(const CopyContext& ctx) {
  Selectable::Remap(ctx);
  captionText = ctx.Map(captionText);
}

// Values out of range are pulled in: with three options 7 becomes 2 and -1 becomes 0. Without
// options the value is 0 and the caption empty.
void Dropdown::SetValueWithoutNotify(int v) {
  value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

// Compares after the value has been pulled into range: with three options and 2 chosen,
// SetValue(9) stays at 2 and tells no one.
void Dropdown::SetValue(int v) {
  const int before = value_;
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// The chosen index stays as it is. After ClearOptions it is 0, so the first option added becomes
// the one shown, without a call to onValueChanged.
void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  captionText->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[static_cast<size_t>(value_)] : "";
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  // The list is built from the options at the moment of opening; options added while it is open
  // appear the next time. With no options there is nothing to open.
  if (IsExpanded() || options.empty()) return;
  Scene& s = GetNode().GetScene();
  // The list lives on its own canvas above everything so nothing covers it.
  Node* root = s.CreateCanvas("Dropdown List", 30000);
  list_ = root;
  // A clear button over the whole list canvas, so that a click beside the items closes the list.
  Node* blocker = s.CreateUiNode("Blocker", root);
  blocker->Stretch();
  auto* bImg = blocker->AddComponent<Image>();
  bImg->color = Color::Clear();
  auto* bBtn = blocker->AddComponent<Button>();
  // The list is not a child of the dropdown, so its listeners hold a NodeRef to the dropdown's
  // node and test it before they touch `this`.
  bBtn->onClick.AddListener([this, ref = NodeRef(NodePtr())] {
    if (ref) Hide();
  });
  const Vec2 size = GetNode().RectSize();
  const float h = itemHeight > 0 ? itemHeight : size.y;
  Vec2 corners[4];
  GetNode().WorldCorners(corners);
  // The least x and y of all four corners, so the list also finds the edges of a turned dropdown.
  const float left = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  const float bottom = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
  const float count = static_cast<float>(options.size());
  // Below the dropdown when it fits on the canvas, else above it.
  float listTop = bottom;
  // With the bottom at 200, a height of 60 and five items of 60, the list would end at -100. Its
  // top then goes to 200 + 60 + 300 = 560, and its lower end at 260 rests on the dropdown. The min
  // keeps the top of a long list on the canvas, even where the list then covers the dropdown.
  if (listTop - h * count < 0) listTop = std::min(CanvasHeight, bottom + size.y + h * count);
  Node* panel = s.CreateUiNode("Items", root);
  // Anchored to the canvas's lower left corner with the pivot at its own top left, the panel takes
  // left and listTop directly as its position.
  panel->Rect().anchorMin = panel->Rect().anchorMax = {0, 0};
  panel->Rect().pivot = {0, 1};
  panel->Rect().sizeDelta = {size.x, h * count};
  panel->Rect().anchoredPosition = {left, listTop};
  auto* pImg = panel->AddComponent<Image>();
  pImg->color = Color::Rgb(250, 250, 250);
  for (size_t i = 0; i < options.size(); ++i) {
    Node* item = s.CreateUiNode("Item " + std::to_string(i), panel);
    // An item spans the panel's width through its anchors, hence the 0 in sizeDelta, and hangs
    // from the top edge: with h = 60 item 2 sits at -120.
    item->Rect().anchorMin = {0, 1};
    item->Rect().anchorMax = {1, 1};
    item->Rect().pivot = {0.5f, 1};
    item->Rect().sizeDelta = {0, h};
    item->Rect().anchoredPosition = {0, -h * static_cast<float>(i)};
    auto* img = item->AddComponent<Image>();
    img->color = static_cast<int>(i) == value_ ? Color::Rgb(210, 228, 255) : Color::Rgb(250, 250, 250);
    auto* btn = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    // The list is closed before the value changes, so a listener of onValueChanged already finds
    // the dropdown collapsed.
    btn->onClick.AddListener([this, index, ref = NodeRef(NodePtr())] {
      if (!ref) return;
      Hide();
      SetValue(index);
    });
    Text* label = MakeText(s, item, "Item Label", options[i], {0, 0}, {0, 0}, fontSize);
    label->GetNode().Stretch(12);
    label->alignment = TextAnchor::MiddleLeft;
    label->wrap = false;
    label->bestFit = true;
  }
}

void Dropdown::Hide() {
  if (Node* l = list_.Get()) Node::Destroy(l);
  list_ = NodeRef();
}

// The list has a canvas of its own and would not disappear with the dropdown's node, so hiding and
// destroying both close it. Hide without an open list does nothing, so the two may follow each
// other.
void Dropdown::OnHide() {
  Selectable::OnHide();
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

// ---------------------------------------------------------------- InputField

void InputField::Remap(const CopyContext& ctx) {
  Selectable::Remap(ctx);
  textComponent = ctx.Map(textComponent);
  placeholder = ctx.Map(placeholder);
  // The scene's selection still refers to the original, so the copy starts without focus.
  focused_ = false;
}

void InputField::SetTextWithoutNotify(std::string t) {
  // The limit counts characters, not bytes: a limit of 3 keeps three kana whole, though they take
  // nine bytes in UTF-8. Cutting the bytes could split a character. 0 or less means no limit.
  if (characterLimit > 0) {
    std::u32string u = DecodeUtf8(t);
    if (u.size() > static_cast<size_t>(characterLimit)) u.resize(static_cast<size_t>(characterLimit));
    t = EncodeUtf8(u);
  }
  text_ = std::move(t);
  Refresh();
}

// Compares after the limit has been applied, so typing at the end of a full field calls no
// listener.
void InputField::SetText(std::string t) {
  const std::string before = text_;
  SetTextWithoutNotify(std::move(t));
  if (text_ != before) onValueChanged.Invoke(text_);
}

// Shows the text, then what an input method is still composing, then a cursor. Only the shown
// string gets these two; text_ stays free of them, so listeners and onEndEdit never receive the
// cursor. The placeholder shows only while the field is empty and without focus.
void InputField::Refresh() {
  const std::string& comp = focused_ ? Input::CompositionText() : std::string();
  if (textComponent) textComponent->text = text_ + comp + (focused_ ? "|" : "");
  if (placeholder) placeholder->GetNode().SetActive(text_.empty() && comp.empty() && !focused_);
}

void InputField::Activate() {
  if (focused_) return;
  focused_ = true;
  Vec2 c[4];
  GetNode().WorldCorners(c);
  // The field's place goes along as left, bottom, width and height, taken from two opposite
  // corners.
  Input::SetTextInputActive(true, {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y});
  Refresh();
}

// The early return makes a second call silent, so onEndEdit runs once per editing even when both
// OnDeselect and OnHide end it. The flag is cleared before Refresh so that the cursor goes, and
// listeners run last, when the field is already at rest.
void InputField::Deactivate() {
  if (!focused_) return;
  focused_ = false;
  Input::SetTextInputActive(false);
  Refresh();
  onEndEdit.Invoke(text_);
}

// Only asks for the selection; the focus itself is taken in OnSelect, which tests again whether
// the field may be used.
void InputField::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  GetNode().GetScene().Events().SetSelected(this);
}

void InputField::OnSelect() {
  if (IsInteractable()) Activate();
}

void InputField::OnDeselect() { Deactivate(); }

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  // Gathers the frame's input in a copy and sets it once, so listeners get at most one call from
  // here. Typed characters come before Backspace, which therefore removes the last of them when
  // both fall in one frame.
  std::string next = text_;
  const std::string& typed = Input::TextTyped();
  // Control characters never enter the field (a pasted tab or newline ends nowhere sensible).
  for (char ch : typed)
    if (static_cast<unsigned char>(ch) >= 0x20 || static_cast<unsigned char>(ch) >= 0x80) next.push_back(ch);
  if (Input::GetKeyDown(Key::Backspace)) PopUtf8(next);
  if (next != text_) SetText(next);
  // Called even when the text is unchanged, because the composition can change without it.
  Refresh();
  // Escape ends the editing just as Enter does: the typed text is kept, not taken back.
  if (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Escape)) {
    GetNode().GetScene().Events().SetSelected(nullptr);
  }
}

void InputField::OnHide() {
  Selectable::OnHide();
  if (focused_) GetNode().GetScene().Events().SetSelected(nullptr);
  Deactivate();
}

// ---------------------------------------------------------------- ScrollRect

void ScrollRect::Remap(const CopyContext& ctx) {
  content = ctx.Map(content);
  viewport = ctx.Map(viewport);
  dragging_ = snapping_ = false;
  velocity_ = {0, 0};
}

// How far the content overhangs the view on each axis: content 300 wide in a view of 200 gives
// 100. An axis on which the content fits gives 0.
Vec2 ScrollRect::ScrollRange() const {
  if (!content) return {0, 0};
  const Vec2 cs = content->RectSize() * Vec2(content->LocalScale());
  return glm::max(cs - View().RectSize(), Vec2(0));
}

namespace {
// Content's rect minimum in the view's local space (content is a child of the view).
Vec2 ContentMin(const Node& content) {
  const Vec3 lp = content.LocalPosition();
  return Vec2(lp) + content.RectMin() * Vec2(content.LocalScale());
}
}  // namespace

// 0 means the content's left or bottom edge lies on the view's, 1 its right or top edge. With a
// range of 100, a view minimum of -100 and a content minimum of -125 the result is 0.25. It is not
// limited to 0 to 1, which is how Clamp notices content pushed too far. An axis without range
// reads 0.
Vec2 ScrollRect::NormalizedPosition() const {
  if (!content) return {0, 0};
  const Vec2 range = ScrollRange();
  const Vec2 viewMin = View().RectMin();
  const Vec2 cmin = ContentMin(*content);
  Vec2 n{0, 0};
  if (range.x > 0) n.x = (viewMin.x - cmin.x) / range.x;
  if (range.y > 0) n.y = (viewMin.y - cmin.y) / range.y;
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  if (!content) return;
  const Vec2 range = ScrollRange();
  const Vec2 viewMin = View().RectMin();
  const Vec2 cmin = ContentMin(*content);
  Vec2 want = cmin;
  if (horizontal) want.x = viewMin.x - std::clamp(p.x, 0.0f, 1.0f) * range.x;
  if (vertical) want.y = viewMin.y - std::clamp(p.y, 0.0f, 1.0f) * range.y;
  const Vec2 before = NormalizedPosition();
  // Moved by a difference and not set outright, so the content's anchors and pivot need not enter
  // the sum.
  content->Rect().anchoredPosition += want - cmin;
  if (NormalizedPosition() != before) onValueChanged.Invoke(NormalizedPosition());
}

// The position is compared after Clamp, so dragging against an end, where the content cannot move,
// calls no listener.
void ScrollRect::MoveContent(Vec2 delta) {
  if (!content) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  const Vec2 before = NormalizedPosition();
  content->Rect().anchoredPosition += delta;
  Clamp();
  if (NormalizedPosition() != before) onValueChanged.Invoke(NormalizedPosition());
}

// Brings the content back to the nearest end: at 1.2 with a range of 100 it lies 20 units too far
// and is moved back by 20.
void ScrollRect::Clamp() {
  const Vec2 n = NormalizedPosition();
  const Vec2 c = glm::clamp(n, Vec2(0), Vec2(1));
  if (c != n) {
    const Vec2 range = ScrollRange();
    const Vec2 viewMin = View().RectMin();
    const Vec2 cmin = ContentMin(*content);
    Vec2 want{viewMin.x - c.x * range.x, viewMin.y - c.y * range.y};
    // An axis on which the content fits has nothing to limit; its content stays where it is
    // instead of jumping to the view's edge.
    if (range.x <= 0) want.x = cmin.x;
    if (range.y <= 0) want.y = cmin.y;
    content->Rect().anchoredPosition += want - cmin;
  }
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  snapping_ = false;
  velocity_ = {0, 0};
  onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  // Pointer deltas are canvas units; the view may be scaled.
  const Vec2 scale = Vec2(View().LocalScale());
  // In a view scaled by 0.5 a pointer step of 10 canvas units moves the content by 20 of its own,
  // so it stays under the finger. The lower bound avoids a division by zero.
  const Vec2 d = e.delta / glm::max(scale, Vec2(1e-6f));
  MoveContent(d);
  const double dt = std::max(1e-4, FrameLoop::Main().DeltaTime());
  // Half old and half new speed: 100 followed by 300 gives 200, so one jerky frame does not decide
  // how the content coasts. The least dt keeps a frame of no length from giving an endless speed.
  velocity_ = glm::mix(velocity_, d / static_cast<float>(dt), 0.5f);
}

// Spreads the pages evenly from 0 to 1: of five, horizontal page 2 lies at 0.5 and vertical page 1
// at 0.75. An axis with one page keeps its present position. This only sets the target; Update
// does the moving.
void ScrollRect::SnapToPage(int hi, int vi) {
  Vec2 n = NormalizedPosition();
  if (horizontalPages > 1) n.x = static_cast<float>(std::clamp(hi, 0, horizontalPages - 1)) / static_cast<float>(horizontalPages - 1);
  // Page 0 of a vertical axis is the top.
  if (verticalPages > 1) n.y = 1.0f - static_cast<float>(std::clamp(vi, 0, verticalPages - 1)) / static_cast<float>(verticalPages - 1);
  snapTarget_ = n;
  snapping_ = true;
  velocity_ = {0, 0};
}

// Picks the nearest page: at 0.6 with five pages, 2.4 rounds to page 2. Listeners run first, so on
// a paged view a snap started in onEndDrag is replaced by this one.
void ScrollRect::OnEndDrag(const PointerEventData&) {
  dragging_ = false;
  onEndDrag.Invoke();
  if (horizontalPages > 1 || verticalPages > 1) {
    const Vec2 n = NormalizedPosition();
    const int hi = horizontalPages > 1 ? static_cast<int>(std::lround(n.x * static_cast<float>(horizontalPages - 1))) : 0;
    const int vi = verticalPages > 1 ? static_cast<int>(std::lround((1.0f - n.y) * static_cast<float>(verticalPages - 1))) : 0;
    SnapToPage(hi, vi);
  }
  if (!inertia) velocity_ = {0, 0};
}

void ScrollRect::Update() {
  if (!content || dragging_) return;
  const float dt = static_cast<float>(FrameLoop::Main().DeltaTime());
  if (snapping_) {
    const Vec2 n = NormalizedPosition();
    // Covers a share of the remaining way on each update, at most all of it, so a long frame
    // cannot overshoot. Such steps would only creep towards the target, so the last 0.009 is
    // jumped.
    Vec2 next = glm::mix(n, snapTarget_, std::min(1.0f, snapSmooth * dt));
    if (glm::length(next - snapTarget_) < 0.009f) {
      next = snapTarget_;
      snapping_ = false;
    }
    SetNormalizedPosition(next);
    return;
  }
  if (glm::length(velocity_) > 1.0f) {
    MoveContent(velocity_ * dt);
    // decelerationRate is the share of speed left after one second, whatever the frame rate: 0.25
    // over half a second leaves half. Coasting ends at one unit per second or less.
    velocity_ *= std::pow(decelerationRate, dt);
    const Vec2 n = NormalizedPosition();
    // Speed into an end is dropped per axis, so the other axis can coast on. An axis without range
    // reads 0 and stops here too.
    if (n.x <= 0 || n.x >= 1) velocity_.x = 0;
    if (n.y <= 0 || n.y >= 1) velocity_.y = 0;
  } else {
    velocity_ = {0, 0};
  }
}

// ---------------------------------------------------------------- Animation

Vec3 AnimationTrack::Sample(float t) const {
  // Before the first key and after the last their values hold; in between the value runs in a
  // straight line. Keys 0 at time 1 and 10 at time 3 give 2.5 at time 1.5. The keys must be in
  // order of time, as the first one not before t is taken as the end of the span.
  if (keys.empty()) return Vec3(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      const AnimationKey& a = keys[i - 1];
      const AnimationKey& b = keys[i];
      const float span = b.time - a.time;
      const float f = span > 0 ? (t - a.time) / span : 1.0f;
      return glm::mix(a.value, b.value, f);
    }
  return keys.back().value;
}

float AnimationClip::Length() const {
  // A length set by hand wins, so a clip can hold its last pose for a while or stop early.
  // Otherwise the latest last key of the tracks counts; without keys it is 0.
  if (length > 0) return length;
  float l = 0;
  for (auto& t : tracks)
    if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
  return l;
}

namespace {
// Built on first use, so clips can be registered while other static objects are still being set
// up. std::less<> lets a string_view be looked up without making a string.
std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& Clips() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
  return clips;
}
}  // namespace

// A clip of the same name is replaced. Players already running the old one keep it alive through
// their own pointer and finish it.
void RegisterAnimationClip(std::string name, std::shared_ptr<const AnimationClip> clip) {
  Clips()[std::move(name)] = std::move(clip);
}

std::shared_ptr<const AnimationClip> FindAnimationClip(std::string_view name) {
  auto it = Clips().find(name);
  return it == Clips().end() ? nullptr : it->second;
}

void AnimationPlayer::AddClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  for (auto& c : clips)
    if (c->name == clip->name) {
      c = clip;
      return;
    }
  clips.push_back(std::move(clip));
}

// The player's own clips come before the registered ones of the same name. An unknown name leaves
// whatever is playing untouched.
bool AnimationPlayer::Play(std::string_view name) {
  for (auto& c : clips)
    if (c->name == name) {
      Play(c);
      return true;
    }
  if (auto c = FindAnimationClip(name)) {
    Play(c);
    return true;
  }
  Log("unknown animation: {}", name);
  return false;
}

// Sampling at once puts the first pose in place without waiting for the next Update. A null clip
// ends the playing and leaves the nodes as they are.
void AnimationPlayer::Play(std::shared_ptr<const AnimationClip> clip) {
  current_ = std::move(clip);
  time_ = 0;
  playing_ = static_cast<bool>(current_);
  Sample();
}

void AnimationPlayer::Stop() { playing_ = false; }

void AnimationPlayer::Sample() {
  if (!current_) return;
  for (const AnimationTrack& tr : current_->tracks) {
    // Paths are looked up on every sample, so nodes may come and go while a clip runs; a track
    // whose node is not found is skipped. An empty path means the player's own node.
    Node* target = tr.path.empty() ? NodePtr() : GetNode().Find(tr.path);
    if (!target) continue;
    const Vec3 v = tr.Sample(time_);
    switch (tr.property) {
      case AnimProperty::Scale:
        target->SetLocalScale(v);
        break;
      case AnimProperty::Alpha:
        // Alpha uses only the x of the value. It goes to a CanvasGroup, added if the node has
        // none, and not to a single graphic's colour.
        target->GetOrAddComponent<CanvasGroup>()->alpha = std::clamp(v.x, 0.0f, 1.0f);
        break;
      case AnimProperty::Position:
        target->SetLocalPosition(v);
        break;
      case AnimProperty::Rotation:
        target->SetLocalEulerAngles(v);
        break;
    }
  }
}

void AnimationPlayer::Update() {
  if (!playing_ || !current_) return;
  time_ += static_cast<float>(FrameLoop::Main().DeltaTime()) * speed;
  const float len = current_->Length();
  // A loop keeps the time it ran over: 2.3 in a clip of 2 goes on at 0.3. A clip that ends is set
  // to its exact end, and the Sample below still runs, so the last pose is reached whatever the
  // frame length. A looping clip of length 0 ends too, since fmod by 0 gives no number.
  if (time_ >= len) {
    if (current_->loop && len > 0) {
      time_ = std::fmod(time_, len);
    } else {
      time_ = len;
      playing_ = false;
    }
  }
  Sample();
}

// ---------------------------------------------------------------- Draw list

std::vector<UiQuad> BuildUiDrawList(Scene& scene, float pixelsPerUnit) {
  std::vector<UiQuad> out;
  WalkUi(scene, [&](Node& n, const UiWalkState& st) {
    // What the clip hides is neither laid out nor drawn.
    if (st.alpha <= 0.0f || st.culled) return;
    UiDrawContext ctx;
    ctx.pixelsPerUnit = pixelsPerUnit;
    ctx.alpha = st.alpha;
    ctx.clip = st.clip;
    ctx.placed = true;
    ctx.world = st.world;
    ctx.rectMin = st.rectMin;
    ctx.rectSize = st.rectSize;
    if (!n.MayHave(TraitGraphic)) return;
    // The quads come in the order of the walk and, within a node, in the order of its components.
    for (auto& c : n.Components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled()) g->Populate(out, ctx);
  });
  return out;
}

// ---------------------------------------------------------------- Layout helpers

Node* MakeFraction(Scene& s, Node* parent, std::string name, Vec2 min, Vec2 max) {
  // min and max are shares of the parent: {0, 0.5} to {1, 1} is its upper half and stays so when
  // the parent changes size, as no fixed size is added.
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Rect().anchorMin = min;
  n->Rect().anchorMax = max;
  n->Rect().sizeDelta = {0, 0};
  n->Rect().anchoredPosition = {0, 0};
  return n;
}

Image* AddFill(Node* n, Color c, bool hit) {
  auto* img = n->AddComponent<Image>();
  img->color = c;
  img->raycastTarget = hit;
  return img;
}

Node* MakePanel(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, Color c, int radius) {
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Place(pos, size);
  auto* img = n->AddComponent<Image>();
  img->color = c;
  if (radius > 0) {
    // Drawn sliced, so the corners keep their shape at whatever size the panel takes.
    img->sprite = Sprite::RoundedRect(radius);
    img->type = Image::Type::Sliced;
  }
  return n;
}

Text* MakeText(Scene& s, Node* parent, std::string name, std::string text, Vec2 pos, Vec2 size, float fontSize,
               Color c) {
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Place(pos, size);
  auto* t = n->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = c;
  return t;
}

Node* MakeButton(Scene& s, Node* parent, std::string name, std::string label, Vec2 pos, Vec2 size, Color bg,
                 Color fg, int radius) {
  Node* n = MakePanel(s, parent, std::move(name), pos, size, bg, radius);
  n->AddComponent<Button>();
  if (!label.empty()) {
    // Half the button's height, up to 40: a button 60 high starts at 30. bestFit shrinks a long
    // label from there, inside a margin of 8. Without a label no text node is made.
    Text* t = MakeText(s, n, "Text", std::move(label), {0, 0}, size, std::min(40.0f, size.y * 0.5f), fg);
    t->GetNode().Stretch(8);
    t->bestFit = true;
  }
  return n;
}

Toggle* MakeToggle(Scene& s, Node* parent, std::string name, std::string label, Vec2 pos, Vec2 size,
                   ToggleGroup* group) {
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Place(pos, size);
  // A clear picture over the whole row, so that the label and the gap can be hit as well as the
  // box.
  auto* hit = n->AddComponent<Image>();
  hit->color = Color::Clear();
  const float box = std::min(size.y, 56.0f);
  // Positions count from the row's centre. In a row of 300 by 60 the box is 56 wide with its
  // centre at -122, so it ends at -94; the label runs from -78 to 150, which leaves a gap of 16.
  Node* bg = MakePanel(s, n, "Background", {-size.x / 2 + box / 2, 0}, {box, box}, Color::White(), 10);
  Node* check = MakePanel(s, bg, "Checkmark", {0, 0}, {box * 0.6f, box * 0.6f}, Color::Rgb(40, 120, 220), 6);
  auto* t = n->AddComponent<Toggle>();
  // Named outright, because Selectable::Awake would otherwise take the node's own graphic, the
  // clear one, and no tint would show.
  t->targetGraphic = bg->GetComponent<Image>();
  t->graphic = check;
  check->SetActive(false);
  if (!label.empty()) {
    Text* lt = MakeText(s, n, "Label", std::move(label), {box / 2 + 8, 0}, {size.x - box - 16, size.y},
                        std::min(34.0f, size.y * 0.6f));
    lt->alignment = TextAnchor::MiddleLeft;
  }
  if (group) t->SetGroup(group);
  return t;
}

Dropdown* MakeDropdown(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size,
                       std::vector<std::string> options) {
  Node* n = MakePanel(s, parent, std::move(name), pos, size, Color::White(), 12);
  Text* cap = MakeText(s, n, "Label", "", {0, 0}, size, std::min(32.0f, size.y * 0.5f));
  cap->GetNode().Stretch(14);
  cap->alignment = TextAnchor::MiddleLeft;
  cap->bestFit = true;
  cap->wrap = false;
  Text* arrow = MakeText(s, n, "Arrow", "▼", {size.x / 2 - 24, 0}, {32, size.y}, 24);
  arrow->alignment = TextAnchor::MiddleCenter;
  auto* d = n->AddComponent<Dropdown>();
  d->captionText = cap;
  d->fontSize = cap->fontSize;
  d->options = std::move(options);
  // The options were set directly and not through AddOptions, so the caption has to be filled
  // here.
  d->RefreshShownValue();
  return d;
}

InputField* MakeInputField(Scene& s, Node* parent, std::string name, std::string placeholder, Vec2 pos,
                           Vec2 size) {
  Node* n = MakePanel(s, parent, std::move(name), pos, size, Color::White(), 10);
  // A grey that keeps 4.5:1 on the white field; one line, shrunk to fit (a long example address).
  Text* ph = MakeText(s, n, "Placeholder", std::move(placeholder), {0, 0}, size,
                      std::min(32.0f, size.y * 0.5f), Color::Rgb(112, 112, 112));
  ph->GetNode().Stretch(12);
  ph->alignment = TextAnchor::MiddleLeft;
  ph->wrap = false;
  ph->bestFit = true;
  // The min matters in low fields: one 40 high starts at 20, and its least size must not lie above
  // that.
  ph->minFontSize = std::min(24.0f, ph->fontSize);  // 12 px on a 360 px wide phone
  ph->wrapWhenTooLong = true;
  Text* tx = MakeText(s, n, "Text", "", {0, 0}, size, std::min(32.0f, size.y * 0.5f));
  tx->GetNode().Stretch(12);
  tx->alignment = TextAnchor::MiddleLeft;
  auto* f = n->AddComponent<InputField>();
  f->textComponent = tx;
  f->placeholder = ph;
  return f;
}

ScrollRect* MakeScrollView(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, Vec2 contentSize) {
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Place(pos, size);
  auto* hit = n->AddComponent<Image>();
  hit->color = Color::Clear();
  n->AddComponent<RectMask>();
  Node* content = s.CreateUiNode("Content", n);
  // Anchor and pivot are both the top left corner, so the view opens at the start of the content,
  // and content made larger grows to the right and downwards. It is a direct child of the view, as
  // ContentMin requires.
  content->Rect().anchorMin = content->Rect().anchorMax = {0, 1};
  content->Rect().pivot = {0, 1};
  content->Rect().sizeDelta = contentSize;
  content->Rect().anchoredPosition = {0, 0};
  auto* sr = n->AddComponent<ScrollRect>();
  sr->content = content;
  return sr;
}

}  // namespace platform
