#pragma once
// Text drawn by the browser's own canvas: the system's fonts, Japanese included, with nothing to
// download. Lines come back as white-on-transparent pictures like the desktop's.
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/ui/text_engine.h"

namespace platform {

class WebTextEngine : public TextEngine {
 public:
  float Advance(char32_t cp, float size) override;
  float LineHeight(float size) override;
  std::shared_ptr<Texture> RenderLine(std::string_view utf8, float pixelSize, bool bold) override;
  bool HasGlyph(char32_t cp) override;

 private:
  static constexpr int RefSize = 64;
  std::unordered_map<char32_t, float> advance_;  // at RefSize
  float lineHeight_ = 0;                          // at RefSize
};

}  // namespace platform
