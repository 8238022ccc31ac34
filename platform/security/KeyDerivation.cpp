/*
 * Thin wrappers over OpenSSL for secret material: random bytes, PBKDF2-HMAC-SHA256 key derivation,
 * and equality checks through CRYPTO_memcmp. The generator and the derivation refuse sizes above
 * INT_MAX, because OpenSSL takes int lengths, and they report any failure as an empty optional.
 */
#include "platform/security/KeyDerivation.h"

#include <climits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace platform {

std::optional<Bytes> secureRandomBytes(std::size_t count) {
    Bytes out(count);
    // A zero count never calls RAND_bytes and returns a present, empty Bytes.
    if (count > INT_MAX || (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)) {
        return std::nullopt;
    }
    return out;
}

std::optional<Bytes> pbkdf2HmacSha256(std::string_view password, const Bytes& salt, int iterations,
                                      std::size_t length) {
    // Every size is checked before its int cast, so a value above INT_MAX fails here and is not
    // silently truncated.
    if (iterations <= 0 || length == 0 || length > INT_MAX || password.size() > INT_MAX ||
        salt.size() > INT_MAX) {
        return std::nullopt;
    }
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

bool constantTimeEquals(const Bytes& a, const Bytes& b) {
    // Different sizes return false at once. CRYPTO_memcmp is skipped for empty inputs, whose
    // data() may be null.
    return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

bool constantTimeTextEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

} // namespace platform
