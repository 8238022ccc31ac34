/*
 * Checks an AES-128 ECB helper that pads every input to whole 16-byte blocks. It covers known
 * vectors, the padding length, the key-from-text helper, and the cases where encryption or
 * decryption gives an empty optional.
 */
#include "platform/security/Aes128.h"
#include "platform/security/Encoding.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Dereferences without a check, so every literal passed here must be valid hex.
Bytes hex(const char* text) {
    return *bytesFromHex(text);
}
} // namespace

TEST(Aes128Test, PublishedVectorsInTheFirstBlock) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        // FIPS-197 appendix C.1
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        // SP 800-38A F.1.1, ECB-AES128, first block
        {"2b7e151628aed2a6abf7158809cf4f3c", "6bc1bee22e409f96e93d7e117393172a",
         "3ad77bb40d7a3660a89ecaf32466ef97"},
    };
    for (const auto& c : cases) {
        auto cipher = aes128EcbEncrypt(hex(c.plain), hex(c.key));
        ASSERT_TRUE(cipher);
        // A full block of input gains a whole block of padding.
        ASSERT_EQ(cipher->size(), 32u);
        EXPECT_EQ(hexString(Bytes(cipher->begin(), cipher->begin() + 16)), c.cipher);
        // The padding block is sixteen 0x10 bytes under the same key, as ECB.
        auto padding = aes128EcbEncrypt(Bytes(16, 0x10), hex(c.key));
        // ECB encrypts each block on its own, so the second cipher block equals the first block
        // from encrypting a bare padding block.
        EXPECT_EQ(Bytes(cipher->begin() + 16, cipher->end()), Bytes(padding->begin(), padding->begin() + 16));
        EXPECT_EQ(aes128EcbDecrypt(*cipher, hex(c.key)), hex(c.plain));
    }
}

TEST(Aes128Test, LengthRoundsUpToTheNextBlockAndRoundTrips) {
    auto key = *aes128KeyFromText("0123456789abcdef");
    // Each pair is a plain length and its cipher length: the next multiple of 16 strictly above
    // the input. For example 15 gives 16, 16 gives 32 and 100 gives 112.
    const std::pair<std::size_t, std::size_t> lengths[] = {{0, 16},  {1, 16},  {15, 16},
                                                           {16, 32}, {17, 32}, {100, 112}};
    for (auto [in, out] : lengths) {
        Bytes plain(in);
        for (std::size_t i = 0; i < in; ++i) {
            // i * 37 wraps modulo 256 in the cast, giving varied bytes so a round trip cannot pass
            // by echoing one repeated value.
            plain[i] = static_cast<std::uint8_t>(i * 37);
        }
        auto cipher = aes128EcbEncrypt(plain, key);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), out) << in;
        EXPECT_EQ(aes128EcbDecrypt(*cipher, key), plain) << in;
    }
}

TEST(Aes128Test, KeyFromTextIsZeroPaddedAndRefusesLongTexts) {
    EXPECT_EQ(aes128KeyFromText("abc"), (Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(aes128KeyFromText(""), Bytes(16, 0));
    EXPECT_EQ(aes128KeyFromText("0123456789abcdef")->size(), 16u);
    // Seventeen characters is longer than a 16-byte key, so it gives none rather than a truncated
    // key.
    EXPECT_FALSE(aes128KeyFromText("0123456789abcdefX"));
}

TEST(Aes128Test, BadKeysAndDamagedCiphertextGiveNone) {
    auto key = *aes128KeyFromText("secret");
    auto cipher = *aes128EcbEncrypt(bytesOf("a request body"), key);
    // Keys of 15 and 32 bytes are both refused; only exactly 16 bytes is taken.
    EXPECT_FALSE(aes128EcbEncrypt(bytesOf("x"), Bytes(15, 1)));
    EXPECT_FALSE(aes128EcbEncrypt(bytesOf("x"), Bytes(32, 1)));
    EXPECT_FALSE(aes128EcbDecrypt(cipher, Bytes(8, 1)));
    EXPECT_FALSE(aes128EcbDecrypt(Bytes(cipher.begin(), cipher.end() - 1), key)); // not whole blocks
    EXPECT_FALSE(aes128EcbDecrypt(cipher, *aes128KeyFromText("other")));          // padding does not check
}
