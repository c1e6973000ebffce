#pragma once
// Whole-text integers, and std::from_chars for floating-point numbers also where the standard library lacks it (the
// browser toolchain's libc++ predates it): the same contract, whole text or nothing, no locale.
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A whole text as an integer: an optional leading '-' (signed types only) and digits of `base`,
// nothing else; none for anything else (an empty text, spaces, a '+', trailing letters, a value
// out of range). An unsigned type reads digits only.
template <class Int>
std::optional<Int> WholeNumber(std::string_view text, int base = 10) {
  Int value{};
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value, base);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

template <class Float>
std::from_chars_result FromChars(const char* first, const char* last, Float& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  // strtod reads the "C" locale's numbers (the program never changes its locale) and needs a
  // terminated string; from_chars takes no leading space or '+', so neither does this.
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
    return {first, std::errc::invalid_argument};
  const std::string text(first, last);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  out = static_cast<Float>(v);
  return {first + (end - text.c_str()), std::errc()};
#else
  return std::from_chars(first, last, out);
#endif
}

}  // namespace platform
