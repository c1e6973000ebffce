#include "platform/hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace platform {

std::optional<HmacSha256Digest> HmacSha256(std::string_view key, std::string_view message) {
  HmacSha256Digest out{};
  unsigned int length = 0;
  // HMAC takes a null key pointer as "no key"; an empty key must still be a key.
  static const unsigned char kEmpty = 0;
  const void* keyData = key.empty() ? &kEmpty : static_cast<const void*>(key.data());
  if (!HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), out.data(), &length) ||
      length != out.size())
    return std::nullopt;
  return out;
}

std::string ToHex(const HmacSha256Digest& digest, size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < std::min(bytes, digest.size()); ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace platform
