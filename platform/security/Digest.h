#pragma once
// One-way digests (OpenSSL EVP): MD5 for the note service's resource hashes,
// SHA-1 for the ODIN-1 identifier, SHA-256 for general use.

#include "platform/security/Bytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

Bytes md5(const std::uint8_t* data, std::size_t size);    // 16 bytes
Bytes sha1(const std::uint8_t* data, std::size_t size);   // 20 bytes
Bytes sha256(const std::uint8_t* data, std::size_t size); // 32 bytes
// The MD5 of a file's contents, read a piece at a time; none when it cannot be read.
std::optional<Bytes> md5OfFile(const std::string& path);

inline Bytes md5(const Bytes& data) {
    return md5(data.data(), data.size());
}
inline Bytes sha1(const Bytes& data) {
    return sha1(data.data(), data.size());
}
inline Bytes sha256(const Bytes& data) {
    return sha256(data.data(), data.size());
}
inline Bytes md5(std::string_view text) {
    return md5(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
inline Bytes sha1(std::string_view text) {
    return sha1(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
inline Bytes sha256(std::string_view text) {
    return sha256(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace platform
