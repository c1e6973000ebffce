/*
 * Checks decoding, encoding, validation and removal of the last character on well-formed and
 * broken UTF-8. One table drives three functions, so their answers about the same text have to
 * agree.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What cannot be a character never becomes one: an overlong NUL (C0 80) is no NUL in a title.
TEST(Utf8Test, BrokenSequencesAreNoCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string decoded;  // a U+FFFD per broken byte
    std::string whole;       // only the whole characters
  };
  // The overlong NUL is written as two literals because a hex escape would otherwise take the
  // following b as another digit.
  const Case cases[] = {
      {"ascii", "ab", U"ab", "ab"},
      {"two three four bytes", "é対♞\xF0\x9F\x98\x80", U"é対♞\U0001F600", "é対♞\xF0\x9F\x98\x80"},
      {"overlong nul", "a\xC0\x80" "b", U"a\uFFFD\uFFFDb", "ab"},
      {"overlong slash", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", ""},
      {"overlong four", "\xF0\x80\x80\x80!", U"\uFFFD\uFFFD\uFFFD\uFFFD!", "!"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", ""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", ""},
      {"stray continuation", "\x80x", U"\uFFFDx", "x"},
      {"cut short", "x\xE5\xAF", U"x\uFFFD\uFFFD", "x"},
      {"latin-1", "caf\xE9", U"caf\uFFFD", "caf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DecodeUtf8(c.text), c.decoded) << c.name;
    EXPECT_EQ(platform::WholeCharacters(c.text), c.whole) << c.name;
    // Text is valid exactly when dropping the broken bytes changes nothing.
    EXPECT_EQ(platform::IsValidUtf8(c.text), c.text == c.whole) << c.name;
  }
  EXPECT_EQ(platform::EncodeUtf8(U"é\U0001F600"), "é\xF0\x9F\x98\x80");
  // A surrogate and a number past U+10FFFF have no encoding; each becomes one U+FFFD.
  EXPECT_EQ(platform::EncodeUtf8(std::u32string{char32_t{0xD800}, char32_t{0x110000}}), "\uFFFD\uFFFD");
}

TEST(Utf8Test, PopDropsOneCharacterOrOneBrokenByte) {
  struct Case {
    std::string text, popped;
  };
  // Four continuation bytes after "a" form no character, so only the last goes. Empty text stays
  // empty.
  for (const Case& c : {Case{"ab", "a"}, Case{"a対", "a"}, Case{"\xF0\x9F\x98\x80", ""}, Case{"a\xC0\x80", "a\xC0"},
                        Case{"a\x80\x80\x80\x80", "a\x80\x80\x80"}, Case{"", ""}}) {
    std::string s = c.text;
    platform::PopUtf8(s);
    EXPECT_EQ(s, c.popped) << c.text;
  }
}

}  // namespace
