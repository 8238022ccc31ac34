#pragma once
// AES with a 128-bit key in ECB mode with PKCS#7 padding and no
// initialisation vector (OpenSSL EVP), as the message server expects its
// request bodies. Failures give none, never a partial result.

#include "platform/security/Bytes.h"

#include <optional>
#include <string_view>

namespace platform {

// The 16-byte key made from a key text: its UTF-8 bytes, then zeros. A text
// longer than 16 bytes gives none rather than a silently shortened key.
std::optional<Bytes> aes128KeyFromText(std::string_view keyText);

// The ciphertext: the input padded to the next multiple of 16 (a whole block
// of padding when it already is one). None when the key is not 16 bytes.
std::optional<Bytes> aes128EcbEncrypt(const Bytes& plain, const Bytes& key);
// None when the key is not 16 bytes, or the input or its padding is damaged.
std::optional<Bytes> aes128EcbDecrypt(const Bytes& cipher, const Bytes& key);

} // namespace platform
