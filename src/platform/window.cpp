#include "platform/window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How much of the top edge must show on a display for the window to be grabbed and moved.
constexpr int GripHeight = 32;
constexpr int GripWidth = 96;

long Overlap(int ax, int aw, int bx, int bw) {
  return std::max(0L, static_cast<long>(std::min(ax + aw, bx + bw)) - static_cast<long>(std::max(ax, bx)));
}

WindowPlacement Centred(WindowPlacement p, const DisplayArea& d) {
  p.x = d.x + (d.width - p.width) / 2;
  p.y = d.y + (d.height - p.height) / 2;
  return p;
}

}  // namespace

WindowPlacement WindowFromDisplay(const DisplayArea& usable, bool landscape) {
  WindowPlacement p;
  int h = static_cast<int>(std::lround(usable.height * DisplayShare));
  int w = landscape ? h * 16 / 9 : h * 9 / 16;
  const int maxW = static_cast<int>(std::lround(usable.width * (landscape ? 0.9 : DisplayShare)));
  if (w > maxW) {
    // A narrow display: keep the shape, shorter.
    w = maxW;
    h = landscape ? w * 9 / 16 : w * 16 / 9;
  }
  p.width = std::max(1, w);
  p.height = std::max(1, h);
  return Centred(p, usable);
}

WindowPlacement OntoDisplays(WindowPlacement p, const std::vector<DisplayArea>& displays) {
  if (displays.empty()) return p;
  // The display the window lies on most; the first when it lies on none.
  size_t best = 0;
  long bestArea = -1;
  bool gripShows = false;
  for (size_t i = 0; i < displays.size(); ++i) {
    const DisplayArea& d = displays[i];
    const long area = Overlap(p.x, p.width, d.x, d.width) * Overlap(p.y, p.height, d.y, d.height);
    if (area > bestArea) bestArea = area, best = i;
    const long gripW = Overlap(p.x, p.width, d.x, d.width);
    const long gripH = Overlap(p.y, std::min(GripHeight, p.height), d.y, d.height);
    if (gripW >= std::min(GripWidth, p.width) && gripH >= std::min(GripHeight, p.height) / 2) gripShows = true;
  }
  const DisplayArea& d = gripShows && bestArea > 0 ? displays[best] : displays.front();
  const bool shrinks = p.width > d.width || p.height > d.height;
  p.width = std::clamp(p.width, 1, std::max(1, d.width));
  p.height = std::clamp(p.height, 1, std::max(1, d.height));
  if (!gripShows || bestArea <= 0) return Centred(p, d);
  if (shrinks) {
    // As large as the display: then wholly on it.
    p.x = std::clamp(p.x, d.x, d.x + d.width - p.width);
    p.y = std::clamp(p.y, d.y, d.y + d.height - p.height);
  }
  return p;
}

}  // namespace platform
