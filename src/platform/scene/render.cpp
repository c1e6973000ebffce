/*
 * Fits the canvas into a window of another shape and saves finished pictures as PNG. Fit centres
 * the largest canvas-shaped rectangle, and ToCanvas and Contains then read its offset, size and
 * scale. WritePng stands apart and shares no state with them.
 */
#include "platform/render.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/scene/scene.h"

namespace platform {

Letterbox Letterbox::Fit(int w, int h) {
  Letterbox lb;
  // A zero or negative window counts as one pixel, which keeps scale above zero for the division
  // in ToCanvas.
  w = std::max(1, w);
  h = std::max(1, h);
  lb.scale = std::min(static_cast<float>(w) / CanvasWidth, static_cast<float>(h) / CanvasHeight);
  lb.width = std::max(1, static_cast<int>(std::lround(CanvasWidth * lb.scale)));
  lb.height = std::max(1, static_cast<int>(std::lround(CanvasHeight * lb.scale)));
  lb.x = (w - lb.width) / 2;
  lb.y = (h - lb.height) / 2;
  return lb;
}

Vec2 Letterbox::ToCanvas(Vec2 p) const {
  // Window y runs down and canvas y runs up, hence the subtraction. With a 720 x 1280 canvas in a
  // 1440 x 1280 window, x is 360, so window point (360, 0) becomes (0, 1280).
  return {(p.x - static_cast<float>(x)) / scale, CanvasHeight - (p.y - static_cast<float>(y)) / scale};
}

bool Letterbox::Contains(Vec2 p) const {
  return p.x >= static_cast<float>(x) && p.y >= static_cast<float>(y) &&
         p.x < static_cast<float>(x + width) && p.y < static_cast<float>(y + height);
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "no picture to write";
    return false;
  }
  // The picture is written beside its place and then takes its name, so whoever waits for the
  // file (a test, a script's reader) never sees half a picture.
  const std::string part = path + ".part";
  // Cleared so that an old errno is not reported as this write's reason.
  errno = 0;
  if (!stbi_write_png(part.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = errno ? std::strerror(errno) : "write failed";
    std::remove(part.c_str());
    return false;
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    if (error) *error = std::strerror(errno);
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
