#pragma once
// HMAC-SHA-256 (libcrypto), for identifiers that must not give away what they were made from.
// Desktop only: the browser build makes its identifiers otherwise.
//
//   std::optional<HmacSha256Digest> mac = HmacSha256(machineId, kPackageId);
//   if (mac) id = ToHex(*mac, 16);
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using HmacSha256Digest = std::array<uint8_t, 32>;

// None only when libcrypto itself fails.
std::optional<HmacSha256Digest> HmacSha256(std::string_view key, std::string_view message);
// Lower-case hex of the first `bytes` bytes of a digest.
std::string ToHex(const HmacSha256Digest& digest, size_t bytes = 32);

}  // namespace platform
