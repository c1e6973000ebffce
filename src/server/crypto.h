#pragma once
// Identities, passwords and session tokens, all from libsodium.
#include <string>
#include <string_view>

namespace server {

// Fails (false) only when libsodium cannot start; call once before anything below.
bool CryptoInit();
// `bytes` random bytes as lower-case hex.
std::string RandomHex(size_t bytes);
// The player's public id: ten characters of an alphabet without look-alikes (no 0/O, 1/I/L).
std::string RandomPublicId();
// An Argon2id hash in libsodium's text form (salt and parameters included); empty on failure.
std::string HashPassword(std::string_view password);
bool VerifyPassword(const std::string& hash, std::string_view password);
// What is stored of a session token: its BLAKE2b hash, so that a copy of the database opens no
// console.
std::string TokenHash(std::string_view token);
// Compares two texts in time that depends only on their length.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace server
