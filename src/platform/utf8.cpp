/*
 * Converts between UTF-8 and code points and trims strings by character. Decoding and filtering
 * share one loop: take the valid run, step over the broken byte, scan on.
 */
#include "platform/utf8.h"

#include <utf8cpp/utf8.h>

#include <iterator>

namespace platform {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  auto at = s.begin();
  for (;;) {
    const auto bad = utf8::find_invalid(at, s.end());
    // Unchecked decoding does no validation of its own, so it must stay within the run
    // find_invalid has just passed.
    utf8::unchecked::utf8to32(at, bad, std::back_inserter(out));
    if (bad == s.end()) return out;
    out.push_back(0xFFFD);
    // E2 82 41 thus gives two U+FFFD, then A.
    at = bad + 1;
  }
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t cp : s) {
    const bool fits = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    utf8::unchecked::append(fits ? cp : char32_t{0xFFFD}, std::back_inserter(out));
  }
  return out;
}

bool IsValidUtf8(std::string_view s) { return utf8::is_valid(s.begin(), s.end()); }

std::string WholeCharacters(std::string_view s) {
  std::string out;
  auto at = s.begin();
  for (;;) {
    const auto bad = utf8::find_invalid(at, s.end());
    out.append(at, bad);
    if (bad == s.end()) return out;
    at = bad + 1;
  }
}

void PopUtf8(std::string& s) {
  if (s.empty()) return;
  // The last character starts at most three continuation bytes back.
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const std::string_view last = std::string_view(s).substr(start);
  // After 61 80 the walk back stops at 61; the pair is invalid, so only 80 goes.
  s.erase(IsValidUtf8(last) ? start : s.size() - 1);
}

// Each broken byte counts as one.
size_t Utf8Length(std::string_view s) { return DecodeUtf8(s).size(); }

}  // namespace platform
