#pragma once
// SHA-256 and HMAC-SHA-256, for identifiers that must not give away what they were made from.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
// Lower-case hex of the first `bytes` bytes of a digest.
std::string ToHex(const Sha256Digest& digest, size_t bytes = 32);

}  // namespace platform
