// Line breaks by libunibreak. Desktop only (the browser build takes BasicLineBreaks).
#include "platform/ui/line_breaks.h"

#include <linebreak.h>

namespace platform {

std::vector<LineBreak> LineBreaks(std::u32string_view text) {
  static const bool ready = (init_linebreak(), true);
  (void)ready;
  std::vector<char> raw(text.size());
  static_assert(sizeof(utf32_t) == sizeof(char32_t));
  if (!text.empty()) set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(), nullptr, raw.data());
  std::vector<LineBreak> out(text.size(), LineBreak::No);
  for (size_t i = 0; i < text.size(); ++i) {
    if (raw[i] == LINEBREAK_MUSTBREAK) out[i] = LineBreak::Must;
    else if (raw[i] == LINEBREAK_ALLOWBREAK) out[i] = LineBreak::Allow;
  }
  // libunibreak resolves the conditional starters the normal way (as ideographs); Japanese text
  // wants the strict way, where they stay on the line before.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (out[i] == LineBreak::Allow && IsConditionalJapaneseStarter(text[i + 1])) out[i] = LineBreak::No;
  return out;
}

}  // namespace platform
