#pragma once
// Text forms of bytes: lower-case hexadecimal and standard base64 (with
// padding). Decoders give none for text that is not well formed.

#include "platform/security/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string hexString(const Bytes& bytes);
std::optional<Bytes> bytesFromHex(std::string_view hex); // either case

std::string base64Encode(const Bytes& bytes);
std::optional<Bytes> base64Decode(std::string_view text);
// The URL-safe alphabet ("-" and "_") without padding, as PKCE and JWTs use.
std::string base64UrlEncode(const Bytes& bytes);

} // namespace platform
