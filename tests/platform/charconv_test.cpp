/*
 * Pins down what platform::WholeNumber accepts: the text converts only if all of it is the number,
 * and anything else gives nullopt, not a partial value.
 */
#include "platform/charconv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

TEST(WholeNumberTest, TheWholeTextIsOneDecimalNumberOrNothing) {
  struct Case {
    std::string_view text;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"0", 0},           {"42", 42},          {"-7", -7},           {"007", 7},
      {"", std::nullopt}, {"+3", std::nullopt}, {" 3", std::nullopt}, {"3 ", std::nullopt},
      {"3a", std::nullopt}, {"-", std::nullopt}, {"0x10", std::nullopt}, {"2147483648", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::WholeNumber<int>(c.text), c.value) << '"' << c.text << '"';
  // 2147483648 is 2^31, one past the largest 32-bit int: the table above expects nullopt for it as
  // int, while int64_t has room.
  EXPECT_EQ(platform::WholeNumber<int64_t>("2147483648"), int64_t{2147483648});
  EXPECT_EQ(platform::WholeNumber<uint64_t>("-1"), std::nullopt);
  // Other bases: the digits of that base only, without a prefix.
  EXPECT_EQ(platform::WholeNumber<uint32_t>("ff8000", 16), 0xff8000u);
  // Leading zeros are no overflow, and upper-case digits count like lower-case ones.
  EXPECT_EQ(platform::WholeNumber<uint64_t>("00000000DEADBEEF", 16), 0xdeadbeefu);
  EXPECT_EQ(platform::WholeNumber<uint32_t>("0xff", 16), std::nullopt);
  EXPECT_EQ(platform::WholeNumber<uint32_t>("fg", 16), std::nullopt);
}

}  // namespace
