#pragma once
// Keyed digests (OpenSSL): HMAC-SHA1 for the note service's OAuth 1.0a
// request signatures.

#include "platform/security/Bytes.h"

#include <string_view>

namespace platform {

// 20 bytes; empty only when OpenSSL fails.
Bytes hmacSha1(std::string_view key, std::string_view data);

} // namespace platform
