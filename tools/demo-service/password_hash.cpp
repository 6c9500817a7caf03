/*
 * Creates and checks stored password hashes with OpenSSL. hashPassword draws 16 random salt bytes.
 * Both it and matches run PBKDF2-HMAC-SHA-256 for 10,000 rounds over the password with that salt,
 * and the salt and the 32-byte result are kept as lowercase hex.
 */
#include "tools/demo-service/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace demo {
namespace {

constexpr int kIterations = 10'000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The salt goes in as its hex text, not its raw bytes, so matches must pass kept.salt exactly as
// hashPassword stored it.
std::string hashWith(std::string_view salt, std::string_view password) {
    std::array<unsigned char, kHashBytes> hash{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), kIterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1)
        throw std::runtime_error("cannot hash a password");
    return hex(hash.data(), hash.size());
}

}  // namespace

PasswordHash hashPassword(std::string_view password) {
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for a salt");
    PasswordHash kept{hex(salt.data(), salt.size()), ""};
    kept.hash = hashWith(kept.salt, password);
    return kept;
}

// Hashes again with the stored salt and compares the hex texts with CRYPTO_memcmp, whose time does
// not depend on where they differ. A hash of another length is refused before comparing.
bool matches(const PasswordHash& kept, std::string_view password) {
    const std::string hash = hashWith(kept.salt, password);
    return hash.size() == kept.hash.size() &&
           CRYPTO_memcmp(hash.data(), kept.hash.data(), hash.size()) == 0;
}

}  // namespace demo
