/*
 * Checks base64 encoding both ways, the URL-safe form and hex text. Malformed input must give an
 * empty optional rather than partial bytes.
 */
#include "platform/security/Encoding.h"

#include "platform/security/Digest.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(EncodingTest, Base64RoundTripsTheStandardVectors) {
    // RFC 4648 section 10
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
    }
    const Bytes binary = {0x00, 0xff, 0xfe, 0x10, 0x80};
    // Zero bytes and bytes above 0x7f must survive a round trip, and the text vectors contain
    // neither.
    EXPECT_EQ(base64Decode(base64Encode(binary)), binary);
}

TEST(EncodingTest, MalformedTextDecodesToNone) {
    // Refused are a wrong padding length, data after padding, newlines, spaces and characters
    // outside the alphabet.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "====", "Zm9v\n", "Zm 9v", "Zg==Zm9v", "Zm9*"}) {
        EXPECT_FALSE(base64Decode(bad)) << bad;
    }
    // Odd length, non-hex letters, a 0x prefix and spaces are all refused.
    for (const char* bad : {"abc", "zz", "0x12", "12 3"}) {
        EXPECT_FALSE(bytesFromHex(bad)) << bad;
    }
}

TEST(EncodingTest, HexIsLowerCaseAndReadsEitherCase) {
    const Bytes bytes = {0x00, 0x9a, 0xff, 0x10};
    EXPECT_EQ(hexString(bytes), "009aff10");
    EXPECT_EQ(bytesFromHex("009AFF10"), bytes);
    EXPECT_EQ(bytesFromHex(""), Bytes{});
}

TEST(EncodingTest, UrlSafeBase64GivesThePkceChallengeOfThePublishedExample) {
    EXPECT_EQ(platform::base64UrlEncode(platform::sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // These two bytes encode as "+/8=" in standard base64. The expected "-_8" checks both
    // character swaps and that padding is dropped.
    EXPECT_EQ(platform::base64UrlEncode({0xfb, 0xff}), "-_8");
}
