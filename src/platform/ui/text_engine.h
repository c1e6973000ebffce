#pragma once
// Fonts: measuring and drawing lines of text. The SDL backend installs one over SDL2_ttf with
// fonts found through fontconfig (DejaVu Sans for Latin and chess glyphs, Noto Sans CJK for
// Japanese); without one (headless) an approximate measure is used and nothing is drawn.
//
//   TextLayout l = LayoutText(CurrentTextEngine(), "こんにちは world", 32, 300);
//   for (auto& line : l.lines) ...
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/world.h"
#include "platform/utf8.h"

namespace platform {

class TextEngine {
 public:
  virtual ~TextEngine() = default;
  // Width of one character at a font size (canvas units).
  virtual float Advance(char32_t cp, float size) = 0;
  // Distance between baselines.
  virtual float LineHeight(float size) = 0;
  // A white-on-transparent picture of one line at `pixelSize` pixels per em; null when this
  // engine draws nothing. `bold` is a hint.
  virtual std::shared_ptr<Texture> RenderLine(std::string_view utf8, float pixelSize, bool bold) = 0;
  // Whether some font can draw this character.
  virtual bool HasGlyph(char32_t cp) = 0;
};

// Measures only: Latin about half an em, East Asian characters one em.
class ApproxTextEngine : public TextEngine {
 public:
  float Advance(char32_t cp, float size) override;
  float LineHeight(float size) override { return size * 1.2f; }
  std::shared_ptr<Texture> RenderLine(std::string_view, float, bool) override { return nullptr; }
  bool HasGlyph(char32_t) override { return true; }
};

// Service<TextEngine> when installed, else a process-wide ApproxTextEngine.
TextEngine& CurrentTextEngine();

struct TextLine {
  std::string text;
  float width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  float width = 0;   // of the widest line
  float height = 0;  // lines * lineHeight
  bool truncated = false;  // stopped at maxLines with text left over
};

// Splits at "\n" and, with wrapWidth > 0, wraps where the line-breaking rules allow
// (platform/ui/line_breaks.h: after spaces, between East Asian characters, never with 。 or a
// small kana at a line start); a word longer than the width is broken where it must be. With maxLines > 0 it stops after
// that many lines (so a huge text costs no more than what is shown).
TextLayout LayoutText(TextEngine& engine, std::string_view utf8, float size, float wrapWidth,
                      float lineSpacing = 1.0f, int maxLines = 0);
// The line cut to fit `width` with "…" at its end (just "…" when nothing else fits).
TextLine EllipsizeLine(TextEngine& engine, std::string_view utf8, float size, float width);

bool IsWideChar(char32_t cp);

}  // namespace platform
