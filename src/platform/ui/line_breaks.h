#pragma once
// Where a line of text may end: the Unicode line-breaking rules (UAX #14, through libunibreak),
// with Japanese line starts as strict typesetting has them: 。、 closing brackets, small kana and
// the prolonged sound mark never begin a line, an opening bracket never ends one.
//
//   std::vector<LineBreak> b = LineBreaks(U"ちょっと待って。");  // b[i]: may a line end after text[i]?
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

enum class LineBreak : uint8_t {
  Must,   // after a line feed, and after the last character
  Allow,  // a line may end here
  No,
};

// One entry per character of `text`. The browser build has no libunibreak: there this is
// BasicLineBreaks.
std::vector<LineBreak> LineBreaks(std::u32string_view text);

// A smaller rule set that needs no library: after spaces and around East Asian characters, but
// never before a character that may not start a line nor after one that may not end it.
std::vector<LineBreak> BasicLineBreaks(std::u32string_view text);

// Small kana and the prolonged sound mark (the "conditional Japanese starters"): the normal rules
// let a line start with them, strict Japanese typesetting does not.
bool IsConditionalJapaneseStarter(char32_t cp);

}  // namespace platform
