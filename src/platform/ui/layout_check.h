#pragma once
// A look over the shown UI as the player sees it, widget by widget: every shown widget lies on
// the canvas and no control touches its edge, no text runs out of its rect or off the panel it is
// written on, no two widgets of one layer overlap, no text is drawn smaller and no control is
// smaller (either way) than given numbers of pixels, and grey text stands out from what is drawn
// under it.
//
// A layer is a canvas, or an overlay over it: a node with a "Back Filter" child (dialogs, panels,
// the legend). Widgets are compared only with widgets of their own layer, so an open dialog may
// cover the screen under it. A widget is a text with something to show, or a control (button,
// toggle, ...) with its picture; the parts of one control are one widget, and so are glyphs laid
// exactly over each other under one parent (a drawn piece's body and outline). Clipped rows of a
// scroll view count only where they are shown.
//
// Used by the layout tests (headless, with the desktop fonts) and by the script line
// `check layout` in the real window.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace platform {

// Something drawn outside the UI (a board in the scene) that the UI must leave clear: it lies on
// the canvas, and nothing drawn on its layer covers it but what `mayCover` lets.
struct LayoutRegion {
  std::string name;
  Vec4 box;  // left, bottom, right, top, canvas units
  const Node* layer = nullptr;
  std::function<bool(const Node&)> mayCover;
};

struct LayoutCheckOptions {
  // CSS pixels per canvas unit; texts whose drawn size falls below minTextPixels, and controls
  // narrower or lower than minTargetPixels (a fingertip: 44), are reported. 0 leaves a size
  // unchecked.
  float pixelsPerUnit = 0;
  float minTextPixels = 12;
  float minTargetPixels = 0;
  // Grey text (little colour of its own) against the colour drawn under its middle.
  float minGreyContrast = 4.5f;
  // Overlaps of less than this many canvas units are let pass (rounded corners that touch).
  float slack = 1;
  // Buttons and other controls keep at least this many canvas units from the canvas's edges.
  float edgeMargin = 4;
  // Subtrees left out.
  std::function<bool(const Node&)> skip;
  // Subtrees looked at for their place only (a developer panel): on the canvas and clear of the
  // rest, with no rule for their text's size or colour.
  std::function<bool(const Node&)> placeOnly;
  std::vector<LayoutRegion> regions;
};

std::vector<std::string> CheckLayout(Scene& scene, const LayoutCheckOptions& options = {});

// WCAG contrast ratio of two opaque colours, 1 to 21.
float ContrastRatio(Color a, Color b);

}  // namespace platform
