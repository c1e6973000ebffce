#include "platform/ui/layout_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"

namespace platform {

namespace {

// Turns an sRGB channel into linear light, because the luminance weights only hold for linear
// values: 0.5 becomes about 0.214.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

bool IsOverlayRoot(const Node& n) { return n.FindInChildren("Back Filter") != nullptr; }

// The layer a node belongs to: its nearest overlay, else its canvas.
const Node* LayerOf(const Node& n) {
  const Node* last = &n;
  for (const Node* p = &n; p; p = p->Parent()) {
    // The start node itself is passed over, so an overlay's root belongs to the layer around it
    // while the nodes below it belong to the overlay.
    if (p != &n && IsOverlayRoot(*p)) return p;
    last = p;
  }
  return last;
}

// The control a part belongs to (a button and its label), or null.
const Node* ControlOf(const Node& n) {
  for (const Node* p = &n; p; p = p->Parent())
    if (p->GetComponent<Selectable>()) return p;
  return nullptr;
}

// Intersection of two boxes kept as left, bottom, right, top. Boxes that do not meet come out with
// a negative width or height, which the size test in CheckLayout drops.
Vec4 Clipped(const Vec4& box, const Vec4& clip) {
  return {std::max(box.x, clip.x), std::max(box.y, clip.y), std::min(box.z, clip.z), std::min(box.w, clip.w)};
}

std::string Where(const Node& n, const Vec4& b) {
  return fmt::format("{} at ({:.0f},{:.0f})-({:.0f},{:.0f})", n.Path(), b.x, b.y, b.z, b.w);
}

// Grey: the channels differ little, and it is neither near black (ink) nor near white (labels on
// coloured buttons), the tones that fade into a light or a dark background.
bool IsGrey(Color c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  const float l = Luminance(c);
  // With all channels at 0.5 the spread is 0 and the luminance 0.214, so that is grey; all at 0.1
  // gives about 0.01 and counts as ink.
  return hi - lo <= 0.13f && l > 0.04f && l < 0.6f;
}

struct Paint {
  Vec4 box;
  Color color;
};

struct Widget {
  Node* node;
  Vec4 box;
  const Node* layer;
};

}  // namespace

// The lighter colour goes on top whichever argument it is, so the order does not matter: black and
// white give 1.05 / 0.05 = 21. Alpha is not looked at.
float ContrastRatio(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<std::string> CheckLayout(Scene& scene, const LayoutCheckOptions& o) {
  std::vector<std::string> problems;
  std::vector<Widget> widgets;
  std::vector<Paint> painted;  // plain-coloured rects drawn so far, in draw order
  std::vector<const Node*> skipped, placeOnly;
  auto inSkipped = [&](const Node& n) {
    for (const Node* s : skipped)
      if (&n == s || n.IsDescendantOf(s)) return true;
    return false;
  };
  auto inPlaceOnly = [&](const Node& n) {
    for (const Node* s : placeOnly)
      if (&n == s || n.IsDescendantOf(s)) return true;
    return false;
  };
  for (const LayoutRegion& r : o.regions)
    if (r.box.x < -1 || r.box.y < -1 || r.box.z > CanvasWidth + 1 || r.box.w > CanvasHeight + 1)
      problems.push_back(fmt::format("{} at ({:.0f},{:.0f})-({:.0f},{:.0f}) leaves the {:.0f}x{:.0f} canvas", r.name,
                                     r.box.x, r.box.y, r.box.z, r.box.w, CanvasWidth, CanvasHeight));
  WalkUi(scene, [&](Node& n, const UiWalkState& st) {
    if (st.culled || st.alpha <= 0.01f) return;
    if (o.skip && o.skip(n)) skipped.push_back(&n);
    if (inSkipped(n)) return;
    if (o.placeOnly && o.placeOnly(n)) placeOnly.push_back(&n);
    const bool loose = inPlaceOnly(n);
    const Vec4 box = Clipped(st.box, st.clip);
    if (box.z - box.x < 1 || box.w - box.y < 1) return;
    auto* image = n.GetComponent<Image>();
    auto* text = n.GetComponent<Text>();
    const bool hasText = text && text->Enabled() && !text->text.empty();
    // Anything drawn (a picture, a panel, a text) over a region it may not cover.
    const bool draws = hasText || (image && image->Enabled() && image->color.a * st.alpha > 0.01f);
    if (draws && n.Name() != "Back Filter")
      for (const LayoutRegion& r : o.regions) {
        if (LayerOf(n) != r.layer || (r.mayCover && r.mayCover(n))) continue;
        bool allowed = false;
        for (const Node* p = n.Parent(); p && !allowed; p = p->Parent()) allowed = r.mayCover && r.mayCover(*p);
        const Vec4 x = r.box;
        if (!allowed && x.x + o.slack < box.z && box.x + o.slack < x.z && x.y + o.slack < box.w && box.y + o.slack < x.w)
          problems.push_back(fmt::format("{} covers {} at ({:.0f},{:.0f})-({:.0f},{:.0f})", Where(n, box), r.name, x.x,
                                         x.y, x.z, x.w));
      }
    const size_t under0 = painted.size();  // what was drawn before this node
    if (image && image->Enabled() && (!image->sprite || image->type == Image::Type::Sliced))
      painted.push_back({box, image->color.WithAlpha(image->color.a * st.alpha)});
    const bool control = n.GetComponent<Selectable>() && image;
    if (!hasText && !control) return;
    if (n.Name() == "Back Filter") return;  // an overlay's backdrop covers all by design
    if (box.x < -1 || box.y < -1 || box.z > CanvasWidth + 1 || box.w > CanvasHeight + 1)
      problems.push_back(fmt::format("{} leaves the {:.0f}x{:.0f} canvas", Where(n, box), CanvasWidth, CanvasHeight));
    else if (control && (box.x < o.edgeMargin || box.y < o.edgeMargin || box.z > CanvasWidth - o.edgeMargin ||
                         box.w > CanvasHeight - o.edgeMargin))
      problems.push_back(fmt::format("{} touches the window's edge", Where(n, box)));
    if (control && !loose && o.pixelsPerUnit > 0 && o.minTargetPixels > 0) {
      // The control's own rect is what a touch hits; a row half scrolled out counts whole.
      const float w = (st.box.z - st.box.x) * o.pixelsPerUnit, h = (st.box.w - st.box.y) * o.pixelsPerUnit;
      if (std::min(w, h) < o.minTargetPixels - 0.01f)
        problems.push_back(fmt::format("{} is a {:.0f}x{:.0f} px target, under {:.0f} px", Where(n, box), w, h,
                                       o.minTargetPixels));
    }
    if (hasText && !loose) {
      const TextLayout l = text->Layout();
      // A text written on a panel (a plate, a tile, a chip) stays on it: its lines' box, placed
      // in its rect by its alignment, lies within the panel's.
      if (const Node* p = n.Parent(); p && p->IsRect() && st.rectSize.x > 0 && st.rectSize.y > 0) {
        const auto* panel = p->GetComponent<Image>();
        if (panel && panel->Enabled() && (!panel->sprite || panel->type == Image::Type::Sliced) && panel->color.a > 0.01f) {
          Vec2 c[4];
          p->WorldCorners(c);
          const Vec4 pb{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
          const float sx = (st.box.z - st.box.x) / st.rectSize.x, sy = (st.box.w - st.box.y) / st.rectSize.y;
          const float w = std::min(l.width, st.rectSize.x) * sx, h = std::min(l.height, st.rectSize.y) * sy;
          const int col = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
          const float x0 = st.box.x + (col == 0 ? 0 : col == 1 ? (st.box.z - st.box.x - w) / 2 : st.box.z - st.box.x - w);
          const float y1 = st.box.w - (row == 0 ? 0 : row == 1 ? (st.box.w - st.box.y - h) / 2 : st.box.w - st.box.y - h);
          const Vec4 tb{x0, y1 - h, x0 + w, y1};
          if (tb.x < pb.x - o.slack - 1 || tb.y < pb.y - o.slack - 1 || tb.z > pb.z + o.slack + 1 || tb.w > pb.w + o.slack + 1)
            problems.push_back(fmt::format("{}: \"{}\" runs off the panel it is written on ({})", Where(n, box), text->text, p->Name()));
        }
      }
      const Vec2 size = st.rectSize;
      if (l.width > size.x + 2 || l.truncated)
        problems.push_back(fmt::format("{}: \"{}\" is cut off at the side", Where(n, box), text->text));
      if (l.height > size.y * 1.25f + 2)
        problems.push_back(fmt::format("{}: \"{}\" is cut off below", Where(n, box), text->text));
      // Scaled nodes draw their text scaled too.
      const float scale = std::sqrt(std::abs(st.world[0][0] * st.world[1][1] - st.world[0][1] * st.world[1][0]));
      const float px = text->UsedFontSize() * scale * o.pixelsPerUnit;
      if (o.pixelsPerUnit > 0 && px < o.minTextPixels - 0.01f)
        problems.push_back(fmt::format("{}: \"{}\" is drawn {:.1f} px tall, under {:.0f} px", Where(n, box), text->text,
                                       px, o.minTextPixels));
      if (IsGrey(text->color) && text->color.a * st.alpha > 0.5f) {
        // What lies under the text's middle: the plain rects drawn before it, blended in order.
        const Vec2 mid{(box.x + box.z) / 2, (box.y + box.w) / 2};
        Color under{0, 0, 0, 0};
        bool opaque = false;
        for (size_t i = 0; i < under0; ++i) {
          const Paint& p = painted[i];
          if (!InsideClip(p.box, mid)) continue;
          const float a = std::clamp(p.color.a, 0.0f, 1.0f);
          if (a >= 0.99f) opaque = true;
          under = {under.r * (1 - a) + p.color.r * a, under.g * (1 - a) + p.color.g * a,
                   under.b * (1 - a) + p.color.b * a, 1};
        }
        const float ratio = ContrastRatio(text->color, under);
        if (opaque && ratio < o.minGreyContrast)
          problems.push_back(fmt::format("{}: grey \"{}\" has a contrast of {:.2f}:1 on its background, under {:.1f}:1",
                                         Where(n, box), text->text, ratio, o.minGreyContrast));
      }
    }
    widgets.push_back({&n, box, LayerOf(n)});
  });
  for (size_t i = 0; i < widgets.size(); ++i)
    for (size_t k = i + 1; k < widgets.size(); ++k) {
      const Widget& a = widgets[i];
      const Widget& b = widgets[k];
      if (a.layer != b.layer) continue;
      if (a.node->IsDescendantOf(b.node) || b.node->IsDescendantOf(a.node)) continue;
      const Node* ca = ControlOf(*a.node);
      if (ca && ca == ControlOf(*b.node)) continue;
      const Vec4 x = a.box, y = b.box;
      // Glyphs laid exactly over each other under one parent are one picture (a piece's body
      // and its outline).
      if (a.node->Parent() == b.node->Parent() && x == y) continue;
      if (x.x + o.slack < y.z && y.x + o.slack < x.z && x.y + o.slack < y.w && y.y + o.slack < x.w)
        problems.push_back(Where(*a.node, x) + " overlaps " + Where(*b.node, y));
    }
  return problems;
}

}  // namespace platform
