/*
 * Wraps OpenSSL's EVP cipher calls for AES-128-ECB in one helper that does both directions, and
 * builds the 16-byte key from text.
 */
#include "platform/security/Aes128.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>

namespace platform {

namespace {

constexpr std::size_t kKeySize = 16;
constexpr std::size_t kBlockSize = 16;

std::optional<Bytes> run(const Bytes& input, const Bytes& key, bool encrypt) {
    if (key.size() != kKeySize) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // The last argument picks encrypt (1) or decrypt (0); ECB takes no IV, hence the null.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding is on by default: PKCS#7, as the server expects.
    Bytes out(input.size() + kBlockSize);
    int written = 0;
    int finalWritten = 0;
    // Update writes the whole blocks and Final the padded last one, or checks and strips the
    // padding on decryption: 20 bytes in give 16 then 16, within the input-plus-one-block buffer.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
        return std::nullopt;
    }
    // Trimmed to what was written, so decryption returns no padding bytes.
    out.resize(static_cast<std::size_t>(written + finalWritten));
    return out;
}

} // namespace

std::optional<Bytes> aes128KeyFromText(std::string_view keyText) {
    if (keyText.size() > kKeySize) {
        return std::nullopt;
    }
    // Shorter text is zero-filled to 16 bytes.
    Bytes key(kKeySize, 0);
    std::copy(keyText.begin(), keyText.end(), key.begin());
    return key;
}

std::optional<Bytes> aes128EcbEncrypt(const Bytes& plain, const Bytes& key) {
    return run(plain, key, true);
}

std::optional<Bytes> aes128EcbDecrypt(const Bytes& cipher, const Bytes& key) {
    return run(cipher, key, false);
}

} // namespace platform
