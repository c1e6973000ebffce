/*
 * Finds line ends without a library, from two character tables and a test for wide characters.
 * BasicLineBreaks looks at each character together with the next one and settles the place between
 * them as forced, forbidden or allowed, in that order.
 */
#include <algorithm>
#include <iterator>

#include "platform/ui/line_breaks.h"
#include "platform/ui/text_engine.h"

namespace platform {
namespace {

// Closing brackets and punctuation, Japanese and Latin, that may not begin a line.
constexpr std::u32string_view kNoStart =
    U"、。，．・：；？！゛゜ヽヾゝゞ々〻）」』】〕〉》］｝〙〗〟’”｠»"
    U"､｡｣)]},.!?:;%";
// Opening brackets, which may not end a line.
constexpr std::u32string_view kNoEnd = U"（「『【〔〈《［｛〘〖〝‘“｟«｢([{";

bool NoStart(char32_t cp) {
  return kNoStart.find(cp) != std::u32string_view::npos || IsConditionalJapaneseStarter(cp);
}
bool NoEnd(char32_t cp) { return kNoEnd.find(cp) != std::u32string_view::npos; }

}  // namespace

bool IsConditionalJapaneseStarter(char32_t cp) {
  static constexpr char32_t kSmall[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
                                        0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
                                        0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6};
  return std::find(std::begin(kSmall), std::end(kSmall), cp) != std::end(kSmall) || cp == 0x30FC ||
         (cp >= 0x31F0 && cp <= 0x31FF) || (cp >= 0xFF67 && cp <= 0xFF70);
}

std::vector<LineBreak> BasicLineBreaks(std::u32string_view text) {
  std::vector<LineBreak> out(text.size(), LineBreak::No);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\n' || i + 1 == text.size()) {
      out[i] = LineBreak::Must;
      continue;
    }
    const char32_t next = text[i + 1];
    // Forbidden places come before allowed ones. A break waits for the last space of a run: in "a
    // b" only the second space allows one.
    if (next == U' ' || next == U'\n' || c == U'\r' || NoStart(next) || NoEnd(c)) continue;
    // Latin beside a wide character may part there, while two Latin letters stay together.
    if (c == U' ' || IsWideChar(c) || IsWideChar(next)) out[i] = LineBreak::Allow;
  }
  return out;
}

}  // namespace platform
