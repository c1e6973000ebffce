#pragma once
// UTF-8, read by utfcpp. An overlong form (C0 80 for a NUL), a surrogate, a code point past
// U+10FFFF, a stray or missing continuation byte: each is a broken sequence, never a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Broken sequences decode as U+FFFD, one byte at a time.
std::u32string DecodeUtf8(std::string_view s);
// Code points that UTF-8 cannot hold (surrogates, past U+10FFFF) are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view s);
bool IsValidUtf8(std::string_view s);
// Only the whole characters of `s`: the bytes of broken sequences are left out.
std::string WholeCharacters(std::string_view s);
// Drops the last character (not byte) of a UTF-8 string; of a broken end, its last byte.
void PopUtf8(std::string& s);
size_t Utf8Length(std::string_view s);

}  // namespace platform
