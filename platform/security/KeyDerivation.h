#pragma once
// Secrets: secure random bytes, PBKDF2-HMAC-SHA256 for stored forms of
// passwords, and a comparison whose time does not depend on where two digests
// differ.

#include "platform/security/Bytes.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// `count` bytes from the system's secure generator; none if it fails.
std::optional<Bytes> secureRandomBytes(std::size_t count);

// PBKDF2 with HMAC-SHA256: `length` bytes derived from the password and salt.
// None when iterations or length is not positive or the library fails.
std::optional<Bytes> pbkdf2HmacSha256(std::string_view password, const Bytes& salt, int iterations,
                                      std::size_t length);

// True when both hold the same bytes; the time taken depends only on the sizes.
bool constantTimeEquals(const Bytes& a, const Bytes& b);
// The same for secrets held as text (states, tokens).
bool constantTimeTextEquals(std::string_view a, std::string_view b);

} // namespace platform
