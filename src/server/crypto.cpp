/*
 * Wraps libsodium's random bytes, password hashing and token hashing in strings that can be stored
 * or sent. HashPassword and VerifyPassword share one process-wide semaphore, so at most four of
 * them work at once and the others wait.
 */
#include "server/crypto.h"

#include <sodium.h>

#include <semaphore>
#include <vector>

namespace server {

bool CryptoInit() { return sodium_init() >= 0; }

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // One byte more than the digits, for the NUL that sodium_bin2hex writes: 16 bytes need 33, and
  // pop_back leaves 32.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string RandomPublicId() {
  static constexpr char kAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
  constexpr uint32_t n = sizeof(kAlphabet) - 1;
  std::string id;
  // randombytes_uniform picks each of the 31 characters equally often, which a plain remainder
  // would not.
  for (int i = 0; i < 10; ++i) id += kAlphabet[randombytes_uniform(n)];
  return id;
}

namespace {
// Each hash takes 64 MiB for a moment: a few at a time, however many sign-ins arrive together.
std::counting_semaphore<4>& Hashing() {
  static std::counting_semaphore<4> s(4);
  return s;
}
// Holds one slot for a scope, so that an early return gives it back too.
struct HashSlot {
  HashSlot() { Hashing().acquire(); }
  ~HashSlot() { Hashing().release(); }
};
}  // namespace

std::string HashPassword(std::string_view password) {
  HashSlot slot;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};
  return out;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  // HashPassword's failure value matches no password and takes no slot.
  if (hash.empty()) return false;
  HashSlot slot;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string TokenHash(std::string_view token) {
  unsigned char h[crypto_generichash_BYTES];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[sizeof h * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

bool SameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
