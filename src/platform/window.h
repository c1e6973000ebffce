#pragma once
// The program's window on a desktop: where it stands, its size, and full screen.
//
//   if (auto* w = platform::Service<platform::WindowControl>::TryGet()) w->SetFullscreen(true);
//
// Backends without such a window (the browser, tests) install none; callers then hide what would
// switch it. The placement helpers below are plain arithmetic, so they are tested headless.
#include <optional>
#include <vector>

namespace platform {

// In the desktop's coordinates (points, not drawable pixels).
struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// A display's usable area (without panels and docks).
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual bool Fullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  // Where the window stands when not full screen (also while it is), and whether it is.
  virtual WindowPlacement Placement() const = 0;
};

// The share of a display's usable height a window takes when it is sized from the display.
inline constexpr double DisplayShare = 0.8;

// A window sized from the display: about 80 % of its usable height, upright 9:16 or wide 16:9
// (narrowed to the display's width), centred in it.
WindowPlacement WindowFromDisplay(const DisplayArea& usable, bool landscape);

// A remembered placement made fit for the displays there are now: a window larger than the
// display it is on shrinks to it, and a window of which too little would show on every display
// (less than a grip of its top edge) is put back, centred, on the first one. Without displays it
// is returned as it is.
WindowPlacement OntoDisplays(WindowPlacement p, const std::vector<DisplayArea>& displays);

}  // namespace platform
