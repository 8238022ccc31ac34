/*
 * Computes an HMAC-SHA1 digest of data under key through OpenSSL's one-shot HMAC call, returning
 * the digest bytes, or empty Bytes when that call fails.
 */
#include "platform/security/Hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {

Bytes hmacSha1(std::string_view key, std::string_view data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &length)) {
        return {};
    }
    // The buffer is sized for OpenSSL's largest digest and then cut to the length HMAC reports,
    // which is 20 bytes for SHA1.
    out.resize(length);
    return out;
}

} // namespace platform
