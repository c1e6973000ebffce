#pragma once
// Drawing a frame of the scene and reading it back.
//
// The canvas (720x1280 or longer, of the window's shape) is fitted into the window: Letterbox
// says where it lands in window pixels (a band is left only where a screen keeps the bare
// upright canvas in a wide window). Cameras draw the world into their viewport of that area, then
// the UI is drawn over it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace platform {

class Scene;

struct Letterbox {
  int x = 0, y = 0;            // from the window's top-left, pixels
  int width = 0, height = 0;   // of the canvas area, pixels
  float scale = 1.0f;          // pixels per canvas unit

  static Letterbox Fit(int windowWidth, int windowHeight);
  // Window pixel (origin top-left) to canvas units (origin bottom-left).
  Vec2 ToCanvas(Vec2 windowPixel) const;
  // Whether a window pixel lies inside the canvas area.
  bool Contains(Vec2 windowPixel) const;
};

struct FrameStats {
  int drawCalls = 0;
  int meshes = 0;
  int sprites = 0;
  int uiQuads = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(Scene& scene, int pixelWidth, int pixelHeight) = 0;
  // The last drawn frame as RGBA rows from the top.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
  virtual FrameStats LastFrame() const = 0;
};

// Writes RGBA rows (from the top) as a PNG; false with a reason when it cannot.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace platform
