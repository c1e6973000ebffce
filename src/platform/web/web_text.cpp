#include "platform/web/web_text.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace {

// DejaVu Sans first where the system has it (the desktop's face, with the chess glyphs), then the
// system's own faces: every phone has a Japanese one.
EM_JS(void, tavelon_text_setup, (), {
  if (Module.tavelonText) return;
  var c = document.createElement('canvas');
  c.width = 64;
  c.height = 64;
  var g = c.getContext('2d', {willReadFrequently: true});
  Module.tavelonText = {
    canvas: c,
    g: g,
    font: function(px, bold) {
      return (bold ? 'bold ' : '') + px + 'px "DejaVu Sans", "Noto Sans CJK JP", "Hiragino Sans", ' +
             '"Yu Gothic", "Noto Sans JP", "Droid Sans Fallback", sans-serif';
    }
  };
});

EM_JS(double, tavelon_text_advance, (int cp, int px), {
  var t = Module.tavelonText;
  t.g.font = t.font(px, false);
  return t.g.measureText(String.fromCodePoint(cp)).width;
});

EM_JS(double, tavelon_text_line_height, (int px), {
  var t = Module.tavelonText;
  t.g.font = t.font(px, false);
  var m = t.g.measureText('Hg国');
  var a = m.fontBoundingBoxAscent || px * 0.93;
  var d = m.fontBoundingBoxDescent || px * 0.24;
  return a + d;
});

// Draws one line into the shared canvas; returns its width and height through `size` and leaves
// the alpha of its pixels in `*out` (malloc'ed, width * height bytes) for the caller to free.
EM_JS(int, tavelon_text_render, (const char* utf8, int px, int bold, int* size, unsigned char** out), {
  var t = Module.tavelonText;
  var s = UTF8ToString(utf8);
  t.g.font = t.font(px, bold);
  var m = t.g.measureText(s);
  var asc = Math.ceil(m.fontBoundingBoxAscent || px * 0.93);
  var desc = Math.ceil(m.fontBoundingBoxDescent || px * 0.24);
  var w = Math.max(1, Math.ceil(Math.max(m.width, (m.actualBoundingBoxRight || 0))));
  var h = Math.max(1, asc + desc);
  if (w > 8192 || h > 2048) return 0;
  if (t.canvas.width < w || t.canvas.height < h) {
    t.canvas.width = Math.max(t.canvas.width, w);
    t.canvas.height = Math.max(t.canvas.height, h);
  }
  t.g.clearRect(0, 0, w, h);
  t.g.font = t.font(px, bold);
  t.g.fillStyle = '#fff';
  t.g.textBaseline = 'alphabetic';
  t.g.fillText(s, 0, asc);
  var img = t.g.getImageData(0, 0, w, h).data;
  var p = _malloc(w * h);
  if (!p) return 0;
  for (var i = 0, n = w * h; i < n; ++i) HEAPU8[p + i] = img[i * 4 + 3];
  HEAP32[size >> 2] = w;
  HEAP32[(size >> 2) + 1] = h;
  HEAPU32[out >> 2] = p;
  return 1;
});

}  // namespace

namespace platform {

float WebTextEngine::Advance(char32_t cp, float size) {
  if (cp == U'\n') return 0;
  auto it = advance_.find(cp);
  if (it == advance_.end()) {
    tavelon_text_setup();
    it = advance_.emplace(cp, static_cast<float>(tavelon_text_advance(static_cast<int>(cp), RefSize))).first;
  }
  return it->second * size / RefSize;
}

float WebTextEngine::LineHeight(float size) {
  if (lineHeight_ <= 0) {
    tavelon_text_setup();
    lineHeight_ = static_cast<float>(tavelon_text_line_height(RefSize));
  }
  return lineHeight_ * size / RefSize;
}

bool WebTextEngine::HasGlyph(char32_t) {
  // The browser falls back through every face the system has; there is no asking it.
  return true;
}

std::shared_ptr<Texture> WebTextEngine::RenderLine(std::string_view utf8, float pixelSize, bool bold) {
  if (utf8.empty()) return nullptr;
  tavelon_text_setup();
  const int px = std::clamp(static_cast<int>(pixelSize + 0.5f), 1, 512);
  const std::string s(utf8);
  int size[2] = {0, 0};
  unsigned char* alpha = nullptr;
  if (!tavelon_text_render(s.c_str(), px, bold ? 1 : 0, size, &alpha) || !alpha) return nullptr;
  auto tex = std::make_shared<Texture>(size[0], size[1]);
  auto& dst = tex->Pixels();
  const size_t n = static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]);
  for (size_t i = 0; i < n; ++i) {
    dst[i * 4] = dst[i * 4 + 1] = dst[i * 4 + 2] = 255;
    dst[i * 4 + 3] = alpha[i];
  }
  free(alpha);
  tex->Touch();
  return tex;
}

}  // namespace platform
