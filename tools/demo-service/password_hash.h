#pragma once
// Passwords as the service keeps them: a random salt per password and a slow salted hash
// (PBKDF2 with HMAC-SHA-256, OpenSSL), both as hexadecimal text.

#include <string>
#include <string_view>

namespace demo {

struct PasswordHash {
    std::string salt;
    std::string hash;
};

// A fresh salt and the hash of `password` with it.
PasswordHash hashPassword(std::string_view password);
// Whether `password` hashes to `kept` with its salt.
bool matches(const PasswordHash& kept, std::string_view password);

}  // namespace demo
