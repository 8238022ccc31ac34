/*
 * Checks PBKDF2 with HMAC-SHA256 against known vectors, including its refusal of zero iterations
 * or zero length. It also checks that secureRandomBytes gives fresh bytes of the asked size, and
 * that the constant-time comparisons need equal length and equal content.
 */
#include "platform/security/KeyDerivation.h"
#include "platform/security/Encoding.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

TEST(KeyDerivationTest, Pbkdf2HmacSha256PublishedVectors) {
    using namespace std::string_literals;
    struct Case {
        std::string password;
        std::string salt;
        int iterations;
        std::size_t length;
        const char* expected;
    };
    // Lengths of 40 and 64 exceed one 32-byte SHA-256 output, so the key is built from more than
    // one block; the 16-byte case checks truncation.
    const Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "89b69d0516f829893c696226650a8687"},
        // RFC 7914 section 11
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const auto& c : cases) {
        auto key = pbkdf2HmacSha256(c.password, bytesOf(c.salt), c.iterations, c.length);
        ASSERT_TRUE(key) << c.password;
        EXPECT_EQ(hexString(*key), c.expected) << c.password << " " << c.iterations;
    }
    // Zero iterations or a zero-length key both give none.
    EXPECT_FALSE(pbkdf2HmacSha256("1234", bytesOf("salt"), 0, 32));
    EXPECT_FALSE(pbkdf2HmacSha256("1234", bytesOf("salt"), 1000, 0));
}

TEST(KeyDerivationTest, RandomBytesAreFreshEachTime) {
    auto a = secureRandomBytes(32);
    auto b = secureRandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    // Two 32-byte draws match only by negligible chance, so inequality is a real check of
    // freshness.
    EXPECT_NE(*a, *b);
    EXPECT_NE(*a, Bytes(32, 0));
    // Asking for zero bytes gives an empty buffer, not none.
    EXPECT_EQ(secureRandomBytes(0), Bytes{});
}

TEST(KeyDerivationTest, ConstantTimeEqualsComparesWholeBuffers) {
    const Bytes digest = bytesOf("0123456789abcdef");
    Bytes lastDiffers = digest;
    lastDiffers.back() ^= 1;
    EXPECT_TRUE(constantTimeEquals(digest, digest));
    EXPECT_TRUE(constantTimeEquals({}, {}));
    EXPECT_FALSE(constantTimeEquals(digest, lastDiffers));
    // A prefix of the other buffer compares unequal, so a length difference counts, not only the
    // bytes both share.
    EXPECT_FALSE(constantTimeEquals(digest, Bytes(digest.begin(), digest.end() - 1)));
    EXPECT_FALSE(constantTimeEquals(digest, {}));

    EXPECT_TRUE(constantTimeTextEquals("state-1", "state-1"));
    EXPECT_TRUE(constantTimeTextEquals("", ""));
    EXPECT_FALSE(constantTimeTextEquals("state-1", "state-2"));
    EXPECT_FALSE(constantTimeTextEquals("state-1", "state-"));
    // Empty text against one character is unequal, so empty input does not match everything.
    EXPECT_FALSE(constantTimeTextEquals("", "x"));
}
