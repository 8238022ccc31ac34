/*
 * Computes MD5, SHA-1 and SHA-256 through OpenSSL's EVP interface: data in memory goes through one
 * EVP_Digest call, while a file is streamed in 64 KiB pieces through init, update and final on one
 * context.
 */
#include "platform/security/Digest.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>

namespace platform {

namespace {

Bytes digest(const EVP_MD* type, const std::uint8_t* data, std::size_t size) {
    // Sized from the algorithm, then trimmed to the length OpenSSL reports.
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(type)));
    unsigned int length = 0;
    // Only an allocation failure inside OpenSSL can make this fail.
    if (EVP_Digest(data, size, out.data(), &length, type, nullptr) != 1) {
        // Failure gives an empty buffer, not none.
        return {};
    }
    out.resize(length);
    return out;
}

} // namespace

Bytes md5(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_md5(), data, size);
}

std::optional<Bytes> md5OfFile(const std::string& path) {
    // Both handles are freed by their deleters on every return path.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    std::uint8_t buffer[64 * 1024];
    // fread gives 0 at end of file and on error alike; ferror below tells them apart. An empty
    // file gives the MD5 of no bytes.
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get())) {
        if (EVP_DigestUpdate(context.get(), buffer, read) != 1) {
            return std::nullopt;
        }
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(EVP_md5())));
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out.data(), &length) != 1) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

Bytes sha1(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_sha1(), data, size);
}

Bytes sha256(const std::uint8_t* data, std::size_t size) {
    return digest(EVP_sha256(), data, size);
}

} // namespace platform
