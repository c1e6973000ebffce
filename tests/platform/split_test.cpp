/*
 * Checks that Split gives one part more than there are separators, empty parts included, so that
 * even an empty text gives one empty part.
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

}  // namespace
