#include "platform/security/Digest.h"

#include <openssl/evp.h>

namespace platform {

namespace {

Bytes digest(const EVP_MD* type, const std::uint8_t* data, std::size_t size) {
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(type)));
    unsigned int length = 0;
    // Only an allocation failure inside OpenSSL can make this fail.
    if (EVP_Digest(data, size, out.data(), &length, type, nullptr) != 1) {
        return {};
    }
    out.resize(length);
    return out;
}

} // namespace

Bytes md5(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_md5(), data, size);
}

Bytes sha1(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_sha1(), data, size);
}

Bytes sha256(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_sha256(), data, size);
}

} // namespace platform
