/*
 * Measures text and breaks it into lines; nothing here draws. LayoutText decodes the UTF-8 into
 * characters, asks LineBreaks where a line may end only when there is a width to wrap at, and
 * fills lines greedily with the engine's advances, while EllipsizeLine shortens a single line from
 * its end. CurrentTextEngine looks the engine up on each call, so two calls may measure with
 * different engines.
 */
#include "platform/ui/text_engine.h"

#include <cstdint>

#include "platform/service.h"
#include "platform/ui/line_breaks.h"

namespace platform {

bool IsWideChar(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

float ApproxTextEngine::Advance(char32_t cp, float size) {
  if (cp == '\n') return 0;
  return IsWideChar(cp) ? size : size * 0.55f;
}

TextEngine& CurrentTextEngine() {
  if (TextEngine* e = Service<TextEngine>::TryGet()) return *e;
  static ApproxTextEngine approx;
  return approx;
}

TextLayout LayoutText(TextEngine& engine, std::string_view utf8, float size, float wrapWidth,
                      float lineSpacing, int maxLines) {
  TextLayout out;
  out.lineHeight = engine.LineHeight(size) * lineSpacing;
  const std::u32string text = DecodeUtf8(utf8);
  const std::vector<LineBreak> breaks = wrapWidth > 0 ? LineBreaks(text) : std::vector<LineBreak>{};
  std::u32string line;
  float width = 0;
  // Last place the line may break: the length of `line` there.
  size_t breakAt = std::u32string::npos;
  const size_t most = maxLines > 0 ? static_cast<size_t>(maxLines) : SIZE_MAX;
  auto push = [&](std::u32string l) {
    // Only a line beyond the limit sets truncated; a text of exactly maxLines lines comes out
    // whole.
    if (out.lines.size() >= most) {
      out.truncated = true;
      return;
    }
    while (!l.empty() && l.back() == U' ') l.pop_back();
    float w = 0;
    for (char32_t c : l) w += engine.Advance(c, size);
    out.lines.push_back({EncodeUtf8(l), w});
    out.width = std::max(out.width, w);
  };
  for (size_t i = 0; i < text.size() && !out.truncated; ++i) {
    const char32_t cp = text[i];
    if (cp == U'\r') continue;
    if (cp == U'\n') {
      push(line);
      line.clear();
      width = 0;
      breakAt = std::u32string::npos;
      continue;
    }
    const float adv = engine.Advance(cp, size);
    // A space may hang past the width, since push strips it and measures again. "ab cd" at size 10
    // and width 20 with the approximate engine: c would reach 22, so "ab" is pushed and c starts
    // the next line.
    if (wrapWidth > 0 && width + adv > wrapWidth && !line.empty() && cp != U' ') {
      if (breakAt != std::u32string::npos && breakAt > 0) {
        std::u32string rest = line.substr(breakAt);
        push(line.substr(0, breakAt));
        while (!rest.empty() && rest.front() == U' ') rest.erase(rest.begin());
        line = rest;
      } else {
        // No break is allowed in this line, so it is cut before the character that does not fit.
        push(line);
        line.clear();
      }
      width = 0;
      for (char32_t c : line) width += engine.Advance(c, size);
      breakAt = std::u32string::npos;
    }
    // When wrapping, spaces are dropped at the start of later lines, also after a line feed.
    if (cp == U' ' && line.empty() && !out.lines.empty() && wrapWidth > 0) continue;
    line.push_back(cp);
    width += adv;
    if (wrapWidth > 0 && breaks[i] == LineBreak::Allow) breakAt = line.size();
  }
  // A text that ends with its last line break has nothing more to show.
  if (!out.truncated && !(line.empty() && out.lines.size() >= most)) push(line);
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  return out;
}

TextLine EllipsizeLine(TextEngine& engine, std::string_view utf8, float size, float width) {
  std::u32string u = DecodeUtf8(utf8);
  const float dots = engine.Advance(U'…', size);
  float w = 0;
  for (char32_t c : u) w += engine.Advance(c, size);
  // Trailing spaces go too, so the dots follow a visible character.
  while (!u.empty() && (w + dots > width || u.back() == U' ')) {
    w -= engine.Advance(u.back(), size);
    u.pop_back();
  }
  return {EncodeUtf8(u) + "…", std::max(0.0f, w) + dots};
}

}  // namespace platform
