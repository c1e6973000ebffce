/*
 * Checks how platform::Split cuts: n separators give n + 1 parts, empty ones included, unless
 * Parts::NonEmpty drops those.
 */
#include "platform/split.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(SplitTest, EverySeparatorCutsAndEmptyPartsStay) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> parts;
  };
  const Case cases[] = {
      {"a_b__c", {"a", "b", "", "c"}},
      {"", {""}},
      {"_", {"", ""}},
      {"abc", {"abc"}},
      {"a_", {"a", ""}},
      {"_a", {"", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Split(c.text, '_'), c.parts) << c.text;
}

TEST(SplitTest, ASeparatorOfSeveralBytesAndWordsWithoutEmptyParts) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(platform::Split("J1●J2●", "●"), (V{"J1", "J2", ""}));
  EXPECT_EQ(platform::Split("a\xE2\x97b", "●"), (V{"a\xE2\x97b"})) << "only the whole separator cuts";
  // Five spaces would give six parts, four of them empty; only the two words remain.
  EXPECT_EQ(platform::Split("  e4  e5 ", ' ', platform::Parts::NonEmpty), (V{"e4", "e5"}));
  EXPECT_EQ(platform::Split("   ", ' ', platform::Parts::NonEmpty), V{});
  // Empty text is still one empty part by default, whereas NonEmpty can return no parts.
  EXPECT_EQ(platform::Split("", "●"), V{""});
}

}  // namespace
